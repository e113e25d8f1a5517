#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "FileIO.h"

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

  // Shows a modal message box; returns the identifier of the button pressed.
  virtual int MessageBox(const std::string& Text, const std::optional<std::string>& Title, int Flags) = 0;
  // Shows a modal file dialog; true when the user confirmed a file, whose
  // name is then in Dialog.FileName().
  virtual bool ExecuteFileDialog(TFileDialog& Dialog) = 0;

  // The identity of a file on disk now (FileIO.h); a test's backend may
  // stand in for the disk.
  virtual std::optional<TFileIdentity> FileIdentity(const std::string& FileName) { return ReadFileIdentity(FileName); }
  // Whether the file still holds what it held as Known, found now as Now
  // (FileIO.h's SameFileState); a test's backend answers for its own files.
  virtual bool SameFileState(const std::string& FileName, const std::optional<TFileIdentity>& Known,
                             const std::optional<TFileIdentity>& Now) {
    return ::SameFileState(FileName, Known, Now);
  }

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

// A peer follows the state of one object. The object owns its peer and
// destroys it first when it goes, so a peer never outlives its object.
class TPeer {
 public:
  virtual ~TPeer() = default;
  // The object's state changed; show it.
  virtual void Changed() {}
};

// A menu item's peer: an action in its parent's menu, or a title in the bar.
class TMenuItemPeer : public TPeer {
 public:
  // Child was appended to the item; give it a peer.
  virtual void ChildAdded(TMenuItem& Child) = 0;
};

// A form's peer: its window.
class TFormPeer : public TPeer {
 public:
  // Ask the window to close through its usual close request.
  virtual void RequestClose() = 0;
  // The keys that Alt opens the titles of a menu bar with, where the window
  // has one the form does not know (an adopted window's own).
  virtual std::string MenuBarMnemonics() const { return {}; }
};

// A memo's peer: the text view that shows and edits its buffer.
class TMemoPeer : public TPeer {
 public:
  // The program replaced the memo's whole text; show the new one.
  virtual void TextSet() = 0;
  // The line the caret stands in, from 0; a move to the start of a line
  // (the last one, when there are fewer).
  virtual size_t CaretLine() const = 0;
  virtual void SetCaretLine(size_t Line) = 0;
};
