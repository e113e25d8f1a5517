#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Backend.h"
#include "Dialogs.h"
#include "FolderWatcher.h"

namespace orvane {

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
  // A run of sliced work (Progress.h), as its progress dialog would show it.
  struct TSlicedRun {
    std::string Caption;
    std::string FileName;
    int Steps;  // the steps that ran
    bool Cancelled;
  };

  // Queue the answer to the next message box that asks a question.
  void AnswerBox(int ButtonId);
  // Queue the answer to the next file dialog: a name, or nullopt to cancel.
  void AnswerDialog(std::optional<std::string> FileName);
  // Queue what the user does during the next run of sliced work: press
  // Cancel once CancelAfterSteps steps have run, or nothing (nullopt). A run
  // with nothing queued runs to its end. A press while the work can't be
  // cancelled does nothing, as on a disabled button; work that ends before
  // the press was due is recorded as unexpected.
  void AnswerProgress(std::optional<int> CancelAfterSteps);


  const std::vector<TBoxShown>& Boxes() const { return FBoxes; }
  const std::vector<TDialogShown>& Dialogs() const { return FDialogs; }
  const std::vector<TSlicedRun>& SlicedRuns() const { return FSlicedRuns; }
  const std::vector<std::string>& Unexpected() const { return FUnexpected; }
  // Answers queued but never asked for.
  size_t PendingAnswers() const { return FAnswers.size() + FProgressAnswers.size(); }
  void ClearRecords();

  int MessageBox(const std::string& Text, const std::optional<std::string>& Title, int Flags) override;
  bool ExecuteFileDialog(TFileDialog& Dialog) override;
  void ShowForm(TForm& Form) override;
  void Run() override {}
  void Terminate() override { FTerminated = true; }
  void RunSliced(TSlicedWork& Work, const std::string& Caption, const std::string& FileName) override;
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
  std::deque<std::optional<int>> FProgressAnswers;
  std::vector<TBoxShown> FBoxes;
  std::vector<TDialogShown> FDialogs;
  std::vector<TSlicedRun> FSlicedRuns;
  std::vector<std::string> FUnexpected;
  bool FTerminated = false;
  std::vector<TFolderWatcher*> FWatchers;  // not owned; each leaves with its peer
  friend class TScriptedWatch;
};

}  // namespace orvane
