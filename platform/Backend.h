#pragma once

#include <memory>
#include <optional>
#include <string>

namespace orvane {

class TForm;
class TFileDialog;
class TFolderWatcher;
class TMenuItem;
class TPeer;
class TSlicedWork;

// What shows the platform's objects. The objects keep their own state; a
// backend gives them peers (widgets) that follow it, and answers the modal
// questions: message boxes and file dialogs.
class TBackend {
 public:
  virtual ~TBackend() = default;

  // Text of Context in the user's language (Translate.h); as written
  // unless the backend has translations.
  virtual std::string Translate(const char* /*Context*/, const char* Text) const { return Text; }
  // The program's catalog Name for the user's language; false without one.
  virtual bool LoadTranslation(const std::string& Name) {
    (void)Name;
    return false;
  }
  // Shows a modal message box; returns the identifier of the button pressed.
  virtual int MessageBox(const std::string& Text, const std::optional<std::string>& Title, int Flags) = 0;
  // Shows a modal file dialog; true when the user confirmed a file, whose
  // name is then in Dialog.FileName().
  virtual bool ExecuteFileDialog(TFileDialog& Dialog) = 0;

  // Makes the form visible, giving it and its parts peers first if needed.
  virtual void ShowForm(TForm& Form) = 0;
  // Runs the event loop until Terminate.
  virtual void Run() = 0;
  virtual void Terminate() = 0;
  // A peer that calls Watcher.Change when its folder changes; none where
  // the backend can't watch.
  virtual std::unique_ptr<TPeer> WatchFolder(TFolderWatcher& Watcher);
  // Runs Work to its end (Progress.h); raises EAbort when the user cancelled.
  // This one runs it without a dialog and can't be cancelled.
  virtual void RunSliced(TSlicedWork& Work, const std::string& Caption, const std::string& FileName);
};

// The backend in use. Tests install a scripted one; the program a Qt one.
TBackend& Backend();
void SetBackend(std::unique_ptr<TBackend> NewBackend);
bool HasBackend();

}  // namespace orvane
