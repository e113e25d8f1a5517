#include <QApplication>
#include <QFileSystemWatcher>
#include <QTimer>

#include "FolderWatcher.h"
#include "Progress.h"
#include "QtPeers.h"
#include "SysUtils.h"

namespace orvane {

namespace {

// A rename, a write and a flush come as several signals: tell once they settle.
constexpr int SettleMs = 100;
// How often to look again while a menu or a modal window is open.
constexpr int WaitMs = 250;

class TQtFolderWatch : public TPeer {
 public:
  explicit TQtFolderWatch(TFolderWatcher& Watcher)
      : FWatcher(Watcher), FWatch(new QFileSystemWatcher), FDelay(new QTimer(FWatch)) {
    FWatch->addPath(InterfaceToQString(Watcher.Folder()));
    WatchFile();
    FDelay->setSingleShot(true);
    const auto Changed = [this] {
      WatchFile();
      FDelay->start(SettleMs);
    };
    QObject::connect(FWatch, &QFileSystemWatcher::directoryChanged, FDelay, Changed);
    QObject::connect(FWatch, &QFileSystemWatcher::fileChanged, FDelay, Changed);
    QObject::connect(FDelay, &QTimer::timeout, FDelay, [this] { Deliver(); });
  }

  ~TQtFolderWatch() override {
    FDelay->stop();
    FDelay->disconnect();
    FWatch->disconnect();
    DeleteQtObject(FWatch);
  }

 private:
  // The folder's watch sees files come and go, not a write in place; the
  // file's own watch ends when the file is replaced, so it is taken again.
  void WatchFile() {
    if (FWatcher.FileName().empty() || !FileExists(FWatcher.FileName())) return;
    const QString File = InterfaceToQString(FWatcher.FileName());
    if (!FWatch->files().contains(File)) FWatch->addPath(File);
  }

  // Entries shown in an open menu, or counted by a dialog's caller, must not
  // move under the user: wait until the program has nothing open and no
  // load or save running.
  void Deliver() {
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget() || SlicedWorkRunning()) {
      FDelay->start(WaitMs);
      return;
    }
    DispatchFromQt([this] { FWatcher.Change(); });
  }

  TFolderWatcher& FWatcher;
  QFileSystemWatcher* FWatch;  // owned; deleted later when freed from inside its own signal
  QTimer* FDelay;              // owned by FWatch
};

}  // namespace

std::unique_ptr<TPeer> CreateQtFolderWatch(TFolderWatcher& Watcher) {
  return std::make_unique<TQtFolderWatch>(Watcher);
}

}  // namespace orvane
