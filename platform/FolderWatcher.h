#pragma once

#include <memory>
#include <string>

#include "Classes.h"
#include "Peers.h"

namespace orvane {

// Tells when the entries of a folder change: a file in it made, removed or
// replaced by rename; and when FileName (a file of that folder) is given,
// when that file is written in place too. A watch on the folder, unlike one
// on a file, outlives a file replaced by rename. The backend decides when to tell:
// the Qt one waits until no menu or modal window of the program is open, the
// scripted one tells when a test says so. Where nothing can watch (no
// backend, a missing folder), Watching is false and OnChange never runs.
class TFolderWatcher : public TObject {
 public:
  explicit TFolderWatcher(const std::string& Folder, const std::string& FileName = {});
  ~TFolderWatcher() override;
  TFolderWatcher(const TFolderWatcher&) = delete;
  TFolderWatcher& operator=(const TFolderWatcher&) = delete;

  const std::string& Folder() const { return FFolder; }
  const std::string& FileName() const { return FFileName; }
  bool Watching() const { return FPeer != nullptr; }

  TNotifyEvent OnChange;
  // For the backend: something in the folder changed.
  void Change();

 private:
  std::string FFolder;
  std::string FFileName;
  std::unique_ptr<TPeer> FPeer;
};

}  // namespace orvane
