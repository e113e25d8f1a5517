/*
 * Plays the user's part from queues and keeps a record of each request. Message boxes and file
 * dialogs draw on one shared queue, so a test must queue their answers in the order the questions
 * will come; sliced work has a queue of its own. Folder watchers are listed for as long as their
 * peer lives, and ChangeFolder notifies them from that list.
 */
#include "ScriptedBackend.h"

#include <algorithm>

#include "Forms.h"
#include "Progress.h"
#include "SysUtils.h"

namespace orvane {

class TScriptedWatch : public TPeer {
 public:
  TScriptedWatch(TScriptedBackend& Backend, TFolderWatcher& Watcher) : FBackend(Backend), FWatcher(Watcher) {
    FBackend.FWatchers.push_back(&FWatcher);
  }
  // Ends the registration made by the constructor. The backend must outlive this peer, because its
  // list is changed here.
  ~TScriptedWatch() override { std::erase(FBackend.FWatchers, &FWatcher); }

 private:
  TScriptedBackend& FBackend;
  TFolderWatcher& FWatcher;
};

void TScriptedBackend::AnswerBox(int ButtonId) { FAnswers.push_back({false, ButtonId, std::nullopt}); }

void TScriptedBackend::AnswerDialog(std::optional<std::string> FileName) {
  FAnswers.push_back({true, 0, std::move(FileName)});
}

void TScriptedBackend::AnswerProgress(std::optional<int> CancelAfterSteps) {
  FProgressAnswers.push_back(CancelAfterSteps);
}

// Queued answers, watchers and the terminated flag are kept.
void TScriptedBackend::ClearRecords() {
  FBoxes.clear();
  FDialogs.clear();
  FSlicedRuns.clear();
  FUnexpected.clear();
}

int TScriptedBackend::MessageBox(const std::string& Text, const std::optional<std::string>& Title, int Flags) {
  FBoxes.push_back({Text, Title, Flags});
  // Returns before the queue is looked at, so a plain notice does not use up an answer.
  if ((Flags & MB_BUTTONMASK) == MB_OK) return IDOK;
  // An answer of the wrong kind stays at the front, still waiting for a question of its own kind.
  if (FAnswers.empty() || FAnswers.front().IsDialog) {
    FUnexpected.push_back("message box: " + Text);
    return IDCANCEL;
  }
  const int Answer = FAnswers.front().ButtonId;
  FAnswers.pop_front();
  return Answer;
}

bool TScriptedBackend::ExecuteFileDialog(TFileDialog& Dialog) {
  FDialogs.push_back({Dialog.Kind(), Dialog.FileName});
  if (FAnswers.empty() || !FAnswers.front().IsDialog) {
    FUnexpected.push_back(Dialog.Kind() == TFileDialogKind::Open ? "open dialog" : "save dialog");
    return false;
  }
  std::optional<std::string> Answer = FAnswers.front().FileName;
  FAnswers.pop_front();
  if (!Answer) return false;
  Dialog.FileName = *Answer;
  return true;
}

void TScriptedBackend::ShowForm(TForm&) {}

void TScriptedBackend::RunSliced(TSlicedWork& Work, const std::string& Caption, const std::string& FileName) {
  std::optional<int> CancelAt;
  if (!FProgressAnswers.empty()) {
    CancelAt = FProgressAnswers.front();
    FProgressAnswers.pop_front();
  }
  FSlicedRuns.push_back({Caption, FileName, 0, false});
  // By index: the work's own steps may start another run that is recorded.
  const size_t Run = FSlicedRuns.size() - 1;
  for (;;) {
    // Checked before each step: with 2 queued, two steps run and the third does not; with 0, none
    // runs. If the work can't be cancelled at that count, the press is lost, as Steps then moves
    // past it.
    if (CancelAt && FSlicedRuns[Run].Steps == *CancelAt && Work.CanCancel()) {
      FSlicedRuns[Run].Cancelled = true;
      throw EAbort();
    }
    // The call that returns false ends the run and is not counted.
    if (!Work.Step()) break;
    ++FSlicedRuns[Run].Steps;
  }
  if (CancelAt && FSlicedRuns[Run].Steps < *CancelAt)
    FUnexpected.push_back("sliced work of " + FileName + " ended before its cancel");
}

std::unique_ptr<TPeer> TScriptedBackend::WatchFolder(TFolderWatcher& Watcher) {
  return std::make_unique<TScriptedWatch>(*this, Watcher);
}

void TScriptedBackend::ChangeFolder(const std::string& Folder) {
  // Iterates over a copy because a handler may add or free watchers, which changes FWatchers. One
  // added meanwhile is not told this time.
  const std::vector<TFolderWatcher*> Watchers = FWatchers;
  for (TFolderWatcher* Watcher : Watchers) {
    // A watcher that an earlier one's handler freed is not told.
    if (std::find(FWatchers.begin(), FWatchers.end(), Watcher) == FWatchers.end()) continue;
    if (Watcher->Folder() == Folder) Watcher->Change();
  }
}

std::vector<std::string> TScriptedBackend::WatchedFolders() const {
  std::vector<std::string> Folders;
  for (const TFolderWatcher* Watcher : FWatchers) Folders.push_back(Watcher->Folder());
  return Folders;
}

}  // namespace orvane
