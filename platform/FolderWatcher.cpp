/*
 * The backend is asked for a watch once, at construction, so a folder created later stays
 * unwatched; Change relays its reports to OnChange.
 */
#include "FolderWatcher.h"

#include "Backend.h"
#include "SysUtils.h"

namespace orvane {

TFolderWatcher::TFolderWatcher(const std::string& Folder, const std::string& FileName)
    : FFolder(Folder), FFileName(FileName) {
  if (HasBackend() && DirectoryExists(Folder)) FPeer = Backend().WatchFolder(*this);
}

TFolderWatcher::~TFolderWatcher() { FPeer.reset(); }

void TFolderWatcher::Change() {
  if (OnChange) OnChange(this);
}

}  // namespace orvane
