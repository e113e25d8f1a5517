#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "Controls.h"
#include "Progress.h"
#include "QtPeers.h"

namespace orvane {

TQtFormWindow::TQtFormWindow(TForm& AForm) : FForm(AForm), FClient(new QWidget(this)) {
  setCentralWidget(FClient);
  setAcceptDrops(true);
  FScale = ScaleFor(this);
  if (FForm.FontHeight > 0) {
    // The desktop's own font is its sans-serif: only the size changes.
    QFont Font = font();
    Font.setPixelSize(std::max(1, static_cast<int>(std::lround(FForm.FontHeight * FScale))));
    setFont(Font);
  }
  BuildMenu();
  BuildControls();
  auto Scaled = [this](int V) { return static_cast<int>(std::lround(V * FScale)); };
  move(Scaled(FForm.Left()), Scaled(FForm.Top()));
  resize(Scaled(FForm.ClientWidth()), Scaled(FForm.ClientHeight()) + menuBar()->sizeHint().height());
  // Our menu shortcuts are matched before Qt's own, so that an entry's Alt+F
  // wins over the File title's mnemonic instead of being ambiguous with it.
  qApp->installEventFilter(this);
}

TQtFormWindow::~TQtFormWindow() {
  qApp->removeEventFilter(this);
  // The controls own their widgets: they go now, before the client widget
  // would free them a second time.
  for (int i = 0; i < FForm.ComponentCount(); ++i)
    if (auto* Control = dynamic_cast<TControl*>(FForm.Components(i))) Control->SetPeer(nullptr);
}

void TQtFormWindow::BuildMenu() {
  TMainMenu* Menu = FForm.Menu();
  if (!Menu) return;
  TMenuItem* Root = Menu->Items();
  Root->SetPeer(nullptr);
  for (int i = 0; i < Root->Count(); ++i) {
    TMenuItem* Title = Root->Items(i);
    Title->SetPeer(std::make_unique<TQtMenuItemPeer>(*Title, menuBar()));
  }
}

void TQtFormWindow::BuildControls() {
  std::vector<TControl*> Controls;
  for (int i = 0; i < FForm.ComponentCount(); ++i)
    if (auto* Control = dynamic_cast<TControl*>(FForm.Components(i))) Controls.push_back(Control);
  for (TControl* Control : Controls) CreateControlPeer(*Control, FClient);
  // Once every control has its widget: a control that refers to another
  // (an up-down's edit) may have been given its widget before the other.
  for (TControl* Control : Controls)
    if (Control->Peer()) Control->Peer()->Changed();
  // Tab order follows TabOrder, controls without one after the rest.
  std::stable_sort(Controls.begin(), Controls.end(), [](const TControl* A, const TControl* B) {
    return static_cast<unsigned>(A->TabOrder()) < static_cast<unsigned>(B->TabOrder());
  });
  QWidget* Previous = nullptr;
  for (TControl* Control : Controls) {
    auto* Widget = dynamic_cast<QWidget*>(Control->Peer());
    if (!Widget || Control->TabOrder() < 0) continue;
    if (Previous) QWidget::setTabOrder(Previous, Widget);
    Previous = Widget;
  }
}

void TQtFormWindow::LayoutControls() {
  for (int i = 0; i < FForm.ComponentCount(); ++i)
    if (auto* Control = dynamic_cast<TControl*>(FForm.Components(i)))
      PlaceControl(*Control, FForm, FScale, FClient->size());
}

void TQtFormWindow::FocusFirstControl() {
  TControl* First = nullptr;
  for (int i = 0; i < FForm.ComponentCount(); ++i) {
    auto* Control = dynamic_cast<TControl*>(FForm.Components(i));
    if (Control && Control->TabOrder() >= 0 && (!First || Control->TabOrder() < First->TabOrder())) First = Control;
  }
  if (auto* Widget = First ? dynamic_cast<QWidget*>(First->Peer()) : nullptr) Widget->setFocus(Qt::OtherFocusReason);
}

void TQtFormWindow::Changed() {
  setWindowTitle(InterfaceToQString(FForm.Caption()));
  if (FForm.Visible() && !isVisible()) {
    show();
    raise();
    // Without a window manager nothing else gives the window the keyboard.
    activateWindow();
    FocusFirstControl();
  } else if (!FForm.Visible() && isVisible()) {
    hide();
  }
}

void TQtFormWindow::RequestClose() { close(); }

void TQtFormWindow::closeEvent(QCloseEvent* Event) {
  if (!FForm.Visible()) {
    Event->accept();
    return;
  }
  // An error in the question keeps the window: nothing is lost by staying.
  bool Closed = false;
  DispatchFromQt([&] { Closed = FForm.CloseRequested(); });
  if (Closed)
    Event->accept();
  else
    Event->ignore();
}

// Activation is reported once its event has returned, and only while the
// window is still active with nothing of ours over it: a dialog or message
// box that just closed gives the window back before the command that showed
// it has ended, and an open menu or dialog means the user is busy elsewhere.
void TQtFormWindow::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  if (Event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  QTimer::singleShot(0, this, [this] { ReportActivation(); });
}

// A load or a save that runs now holds the check until it has ended: the
// document is not the owner's to reload meanwhile.
void TQtFormWindow::ReportActivation() {
  if (SlicedWorkRunning()) {
    AfterSlicedWork(this, [this] { ReportActivation(); });
    return;
  }
  if (!isActiveWindow() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  DispatchFromQt([this] { FForm.Activated(); });
}

void TQtFormWindow::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  LayoutControls();
}

bool TQtFormWindow::TriggerShortCut(TShortCut Key) {
  TMenuItem* Item = FForm.Menu() ? FindShortCutItem(FForm.Menu()->Items(), Key) : nullptr;
  if (!Item) return false;
  DispatchFromQt([Item] { Item->Click(); });
  return true;
}

// Local files dragged over the window, the memo included, are the form's to
// open, never text to insert.
bool TQtFormWindow::FilterDrop(QEvent* Event) {
  auto* Drop = static_cast<QDropEvent*>(Event);
  std::vector<std::string> FileNames;
  if (Drop->mimeData())
    for (const QUrl& Url : Drop->mimeData()->urls())
      if (Url.isLocalFile()) FileNames.push_back(QFile::encodeName(Url.toLocalFile()).toStdString());
  if (FileNames.empty() || !FForm.OnDropFiles || SlicedWorkRunning()) return false;
  Drop->setDropAction(Qt::CopyAction);
  Drop->accept();
  if (Event->type() == QEvent::Drop) {
    // After the drop's event has returned: the program the file came from
    // is not held up by a question we may ask.
    QTimer::singleShot(0, this, [this, FileNames] { DeliverDrop(FileNames); });
  }
  return true;
}

// A drop taken just before a load or a save started waits for its end.
void TQtFormWindow::DeliverDrop(const std::vector<std::string>& FileNames) {
  if (SlicedWorkRunning()) {
    AfterSlicedWork(this, [this, FileNames] { DeliverDrop(FileNames); });
    return;
  }
  DispatchFromQt([&] {
    if (FForm.OnDropFiles) FForm.OnDropFiles(&FForm, FileNames);
  });
}

bool TQtFormWindow::eventFilter(QObject* Watched, QEvent* Event) {
  const auto Type = Event->type();
  if (Type == QEvent::DragEnter || Type == QEvent::DragMove || Type == QEvent::Drop) {
    auto* Target = qobject_cast<QWidget*>(Watched);
    if (Target && Target->window() == this && FilterDrop(Event)) return true;
    return QMainWindow::eventFilter(Watched, Event);
  }
  if (Type != QEvent::ShortcutOverride && Type != QEvent::KeyPress) return QMainWindow::eventFilter(Watched, Event);
  auto* Widget = qobject_cast<QWidget*>(Watched);
  // Only keys for this window, with no menu dropped down, no dialog up and
  // no load or save running.
  if (!Widget || Widget->window() != this || QApplication::activePopupWidget() || QApplication::activeModalWidget() ||
      SlicedWorkRunning())
    return QMainWindow::eventFilter(Watched, Event);
  auto* Key = static_cast<QKeyEvent*>(Event);
  const TShortCut Value = ShortCutOf(Key->key(), Key->modifiers());
  if (FForm.Menu() && Value != scNone && !FAskingFocus)
    DispatchFromQt([&] { PrepareShortCut(FForm.Menu()->Items(), Value); });
  TMenuItem* Item = FForm.Menu() ? FindShortCutItem(FForm.Menu()->Items(), Value) : nullptr;
  if (!Item) return QMainWindow::eventFilter(Watched, Event);
  // A key the focused widget edits with (Ctrl+C in a find field, Delete in
  // a line edit) stays its own, as Qt would have it: it is asked first.
  if (FAskingFocus) return false;
  QKeyEvent Asked(QEvent::ShortcutOverride, Key->key(), Key->modifiers(), Key->nativeScanCode(),
                  Key->nativeVirtualKey(), Key->nativeModifiers(), Key->text(), Key->isAutoRepeat(),
                  static_cast<quint16>(Key->count()));
  Asked.ignore();
  FAskingFocus = true;
  QCoreApplication::sendEvent(Widget, &Asked);
  FAskingFocus = false;
  if (Asked.isAccepted()) return false;
  if (Type == QEvent::ShortcutOverride) {
    // Claimed here, the key skips Qt's shortcut map and comes back as a press.
    Event->accept();
    return true;
  }
  if (Key->isAutoRepeat()) return true;
  TriggerShortCut(Value);
  return true;
}

TShortCut ShortCutOf(int QtKey, Qt::KeyboardModifiers Modifiers) {
  uint16_t Code = 0;
  if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) Code = static_cast<uint16_t>('0' + (QtKey - Qt::Key_0));
  if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) Code = static_cast<uint16_t>('A' + (QtKey - Qt::Key_A));
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F12) Code = static_cast<uint16_t>(vkF1 + (QtKey - Qt::Key_F1));
  if (QtKey == Qt::Key_Insert) Code = vkInsert;
  if (QtKey == Qt::Key_Delete) Code = vkDelete;
  // "+" is Shift+= on many keyboards and a key of its own on the keypad:
  // Ctrl++ is the same command however it is typed.
  const bool Plus = QtKey == Qt::Key_Plus || QtKey == Qt::Key_Equal;
  if (Plus) Code = vkPlus;
  if (QtKey == Qt::Key_Minus || QtKey == Qt::Key_Underscore) Code = vkMinus;
  if (Code == 0) return scNone;
  TShortCut Mods = scNone;
  if (Modifiers & Qt::AltModifier) Mods |= scAlt;
  if (Modifiers & Qt::ControlModifier) Mods |= scCtrl;
  if ((Modifiers & Qt::ShiftModifier) && !Plus && Code != vkMinus) Mods |= scShift;
  return ShortCut(Code, Mods);
}

int QtKeyOf(TShortCut Value) {
  const uint16_t Key = Value & KeyMask;
  int Code = 0;
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) Code = Key;
  if (Key >= vkF1 && Key < vkF1 + 12) Code = Qt::Key_F1 + (Key - vkF1);
  if (Key == vkInsert) Code = Qt::Key_Insert;
  if (Key == vkDelete) Code = Qt::Key_Delete;
  if (Key == vkPlus) Code = Qt::Key_Plus;
  if (Key == vkMinus) Code = Qt::Key_Minus;
  return Code;
}

}  // namespace orvane
