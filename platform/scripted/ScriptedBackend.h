#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Backend.h"
#include "Dialogs.h"
#include "FolderWatcher.h"

// A backend without a screen, for tests. Questions are answered from a
// queue filled by the test; boxes with a lone OK button need no answer.
// Everything shown is recorded. A question with no answer queued, or one of
// the wrong kind, is recorded as unexpected and answered as Cancel.
class TScriptedBackend : public TBackend {
 public:
  struct TBoxShown {
    std::string Text;
    std::optional<std::string> Title;
    int Flags;
  };
  struct TDialogShown {
    TFileDialogKind Kind;
    std::string FileNameOffered;
  };

  // Queue the answer to the next message box that asks a question.
  void AnswerBox(int ButtonId);
  // Queue the answer to the next file dialog: a name, or nullopt to cancel.
  void AnswerDialog(std::optional<std::string> FileName);

  // The file FileName stands on disk as Identity, or is gone (nullopt),
  // whatever the disk says; ForgetFile hands it back to the disk.
  void SetFileIdentity(const std::string& FileName, std::optional<TFileIdentity> Identity);
  void ForgetFile(const std::string& FileName) { FFiles.erase(FileName); }
  // Another program wrote FileName: a new modification time, the rest kept.
  void TouchFile(const std::string& FileName);

  const std::vector<TBoxShown>& Boxes() const { return FBoxes; }
  const std::vector<TDialogShown>& Dialogs() const { return FDialogs; }
  const std::vector<std::string>& Unexpected() const { return FUnexpected; }
  // Answers queued but never asked for.
  size_t PendingAnswers() const { return FAnswers.size(); }
  void ClearRecords();

  int MessageBox(const std::string& Text, const std::optional<std::string>& Title, int Flags) override;
  bool ExecuteFileDialog(TFileDialog& Dialog) override;
  std::optional<TFileIdentity> FileIdentity(const std::string& FileName) override;
  void ShowForm(TForm& Form) override;
  void Run() override {}
  void Terminate() override { FTerminated = true; }
  bool Terminated() const { return FTerminated; }

  // Folders are watched by hand: ChangeFolder tells every watcher of Folder
  // that something in it changed, as a file watcher would.
  std::unique_ptr<TPeer> WatchFolder(TFolderWatcher& Watcher) override;
  void ChangeFolder(const std::string& Folder);
  std::vector<std::string> WatchedFolders() const;

 private:
  struct TAnswer {
    bool IsDialog;
    int ButtonId;
    std::optional<std::string> FileName;
  };

  std::deque<TAnswer> FAnswers;
  std::vector<TBoxShown> FBoxes;
  std::vector<TDialogShown> FDialogs;
  std::vector<std::string> FUnexpected;
  std::map<std::string, std::optional<TFileIdentity>> FFiles;
  bool FTerminated = false;
  std::vector<TFolderWatcher*> FWatchers;  // not owned; each leaves with its peer
  friend class TScriptedWatch;
};
