#pragma once

// Internal to the Qt backend.

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend.h"
#include "Forms.h"
#include "Menus.h"

class QMenu;
class QAction;
class QWidget;

namespace orvane {

class TControl;
class TFolderWatcher;
class TSlicedWork;

// Text of the interface (captions, messages, hints, typed names), which is
// UTF-8, as Qt decodes it. A document's bytes go through DocumentToQString.
inline QString InterfaceToQString(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}
inline std::string FromQString(const QString& S) { return S.toUtf8().toStdString(); }

// Calls from Qt into our objects go through Dispatch; while one runs, a Qt
// object that the handler frees must outlive the signal that is delivering
// the call, so it is deleted later instead of at once.
void DispatchFromQt(const std::function<void()>& Handler);
void DeleteQtObject(QObject* Object);

// Runs Work in slices inside a modal loop of its own, with a progress
// dialog over Parent once it takes a while (Progress.h).
void RunSlicedWithDialog(TSlicedWork& Work, const std::string& Caption, const std::string& FileName, QWidget* Parent);
// How long the work runs before its dialog shows; no value for the usual
// delay. A test that must see the dialog on a machine of any speed sets 0.
void SetProgressDialogDelay(std::optional<std::chrono::milliseconds> Delay);
// Runs Action, from an event of its own, once the sliced work that runs now
// has ended; dropped when Context goes first. Only while SlicedWorkRunning().
void AfterSlicedWork(QObject* Context, std::function<void()> Action);

// A peer that watches a folder with QFileSystemWatcher.
std::unique_ptr<TPeer> CreateQtFolderWatch(TFolderWatcher& Watcher);

// Pixels at 120 pixels per inch to the screen's pixels.
double ScaleFor(const QWidget* Widget);

class TQtFormWindow : public QMainWindow, public TFormPeer {
 public:
  explicit TQtFormWindow(TForm& AForm);
  ~TQtFormWindow() override;

  void Changed() override;
  void RequestClose() override;
  TForm& Form() const { return FForm; }
  // Runs the menu item whose shortcut the key is; true when there was one.
  bool TriggerShortCut(TShortCut Key);

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildMenu();
  void BuildControls();
  void LayoutControls();
  void FocusFirstControl();
  bool FilterDrop(QEvent* Event);
  void ReportActivation();
  void DeliverDrop(const std::vector<std::string>& FileNames);

  TForm& FForm;
  QWidget* FClient;
  double FScale = 1.0;
  bool FAskingFocus = false;  // while the focused widget is asked for a key
};

// Gives every control of the form a peer widget on Client.
void CreateControlPeer(TControl& Control, QWidget* Client);
// Places a control's widget by its bounds and anchors, for a client area of
// the given size in screen pixels.
void PlaceControl(TControl& Control, const TForm& Form, double Scale, QSize ClientSize);

// A menu item's peer: its action, and for an item with children a menu.
class TQtMenuItemPeer : public TMenuItemPeer {
 public:
  // Top-level titles go into the bar; other items into their parent's menu,
  // before the action of the next sibling that has one, else before
  // LastBefore (an action of the container's own), else at the end.
  TQtMenuItemPeer(TMenuItem& AItem, QWidget* Container, QAction* LastBefore = nullptr);
  ~TQtMenuItemPeer() override;

  void Changed() override;
  void ChildAdded(TMenuItem& Child) override;
  QMenu* Menu();
  QAction* Action() const { return FAction; }

 private:
  TMenuItem& FItem;
  QPointer<QWidget> FContainer;
  QPointer<QMenu> FMenu;  // owned when the item has children
  QPointer<QAction> FAction;
};

// Converts a key event to our shortcut value; scNone for keys we don't map.
TShortCut ShortCutOf(int QtKey, Qt::KeyboardModifiers Modifiers);
// The Qt key of a shortcut's key, without its modifiers; 0 where Qt has none.
int QtKeyOf(TShortCut Value);

}  // namespace orvane
