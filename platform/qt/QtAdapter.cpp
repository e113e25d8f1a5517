#include "QtAdapter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

#include "Backend.h"
#include "Progress.h"
#include "QtBackend.h"
#include "QtPeers.h"
#include "SysUtils.h"

namespace orvane {

namespace {

// The adopted window's side of a form: the window's events reach the form,
// and the form's caption and show reach the window. Not a child of the
// window: the form owns it, and the window's end frees the form.
class TQtAdoptedWindow : public QObject, public TFormPeer {
 public:
  TQtAdoptedWindow(TForm& AForm, QWidget* Window) : FForm(AForm), FWindow(Window) {
    // On the application, so that keys meant for any widget of the window
    // pass here before Qt's own shortcuts see them.
    qApp->installEventFilter(this);
    TForm* Form = &FForm;
    FWindowGone = QObject::connect(Window, &QObject::destroyed, [Form] { delete Form; });
  }
  ~TQtAdoptedWindow() override {
    QObject::disconnect(FWindowGone);
    if (qApp) qApp->removeEventFilter(this);
  }

  QWidget* Window() const { return FWindow; }

  // The title follows only a caption the form was given: the window's own
  // title stays until then.
  void Changed() override {
    if (!FWindow) return;
    if (FForm.Caption() != FShownCaption) {
      FShownCaption = FForm.Caption();
      FWindow->setWindowTitle(InterfaceToQString(FShownCaption));
    }
    // Form::Show before the window's own show; a window closed since stays
    // closed whatever the form is told.
    if (FForm.Visible() && !FWindowShown) FWindow->show();
  }

  void RequestClose() override {
    if (FWindow) FWindow->close();
  }

  std::string MenuBarMnemonics() const override {
    std::string Keys;
    const auto* Bar = FWindow ? FWindow->findChild<QMenuBar*>() : nullptr;
    if (!Bar) return Keys;
    for (const QAction* Title : Bar->actions()) {
      if (!Title->isVisible()) continue;
      const QKeySequence Mnemonic = QKeySequence::mnemonic(Title->text());
      if (Mnemonic.isEmpty()) continue;
      const int Key = Mnemonic[0].key();
      if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9))
        Keys += static_cast<char>(Key);
    }
    return Keys;
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const auto Type = Event->type();
    if (Watched == FWindow) {
      // Only the window's first show makes the form visible and runs its
      // handlers; a restore from the taskbar is a show too.
      if (Type == QEvent::Show) {
        FWindowShown = true;
        if (!FForm.Visible()) DispatchFromQt([this] { FForm.Show(); });
      }
      if (Type == QEvent::Close) return FilterClose(static_cast<QCloseEvent*>(Event));
      if (Type == QEvent::ActivationChange) ReportActivation();
      return false;
    }
    if (Type == QEvent::ShortcutOverride || Type == QEvent::KeyPress)
      return FilterKey(Watched, static_cast<QKeyEvent*>(Event));
    return false;
  }

 private:
  // The question alone: the form stays shown for the window's whole life,
  // so that a window its own closeEvent keeps open asks again at the next
  // close, and a window shown again never runs the show handlers twice (a
  // second start would open the command line's file over unsaved work).
  // An error in the question keeps the window: nothing is lost by staying.
  bool FilterClose(QCloseEvent* Event) {
    if (!FForm.Visible()) return false;
    bool Allowed = false;
    DispatchFromQt([&] { Allowed = FForm.CloseQuery(); });
    if (Allowed) return false;  // on to the window's own closeEvent
    Event->ignore();
    return true;
  }

  // As for the backend's own windows: once the activation's event has
  // returned, and only with nothing of ours open over the window.
  void ReportActivation() {
    QTimer::singleShot(0, this, [this] { CheckActivation(); });
  }

  // A load or a save that runs now holds the check until it has ended.
  void CheckActivation() {
    if (SlicedWorkRunning()) {
      AfterSlicedWork(this, [this] { CheckActivation(); });
      return;
    }
    if (!FWindow || !FWindow->isActiveWindow() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
      return;
    DispatchFromQt([this] { FForm.Activated(); });
  }

  // The Alt shortcuts of the adopted menus' items, matched before Qt's
  // shortcut map so that an entry's Alt+F is not ambiguous with a title's.
  bool FilterKey(QObject* Watched, QKeyEvent* Key) {
    auto* Widget = qobject_cast<QWidget*>(Watched);
    if (!Widget || !FWindow || Widget->window() != FWindow || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget() || SlicedWorkRunning())
      return false;
    TMenuItem* Item = FindShortCutItem(ShortCutOf(Key->key(), Key->modifiers()));
    if (!Item) return false;
    if (Key->type() == QEvent::ShortcutOverride) {
      Key->accept();
      return true;
    }
    if (!Key->isAutoRepeat()) DispatchFromQt([Item] { Item->Click(); });
    return true;
  }

  TMenuItem* FindShortCutItem(TShortCut Key) const {
    for (int i = 0; i < FForm.ComponentCount(); ++i) {
      auto* Root = dynamic_cast<TMenuItem*>(FForm.Components(i));
      if (!Root || Root->Parent()) continue;
      if (TMenuItem* Item = orvane::FindShortCutItem(Root, Key)) return Item;
    }
    return nullptr;
  }

  TForm& FForm;
  QPointer<QWidget> FWindow;
  QMetaObject::Connection FWindowGone;
  std::string FShownCaption;
  bool FWindowShown = false;
};

// An existing QMenu: the item's children become actions before the one the
// program named, or at its end.
class TQtAdoptedMenuPeer : public TMenuItemPeer {
 public:
  TQtAdoptedMenuPeer(QMenu* Menu, QAction* Before) : FMenu(Menu), FBefore(Before) {}
  void ChildAdded(TMenuItem& Child) override {
    if (FMenu) Child.SetPeer(std::make_unique<TQtMenuItemPeer>(Child, FMenu.data(), FBefore.data()));
  }

 private:
  QPointer<QMenu> FMenu;
  QPointer<QAction> FBefore;
};

}  // namespace

TQtAdoptedApplication::TChecked TQtAdoptedApplication::CheckNoneYet() {
  if (HasBackend() || Application) throw EInvalidOperation("An application object exists already");
  return {};
}

TQtAdoptedApplication::TQtAdoptedApplication(TChecked, int Argc, char** Argv) {
  SetBackend(CreateQtBackend());
  std::string Program = ExecutablePath();
  if (Program.empty() && Argc > 0) Program = Argv[0];
  std::vector<std::string> Args{Program};
  for (int i = 1; i < Argc; ++i) Args.emplace_back(Argv[i]);
  SetCommandLine(std::move(Args));
  SetTitle(FromQString(QGuiApplication::applicationDisplayName()));
  FCommitData = QObject::connect(qApp, &QGuiApplication::commitDataRequest, [this](QSessionManager& Manager) {
    if (!Manager.allowsInteraction()) return;
    if (!SessionEndAllowed()) Manager.cancel();
    Manager.release();
  });
}

bool TQtAdoptedApplication::SessionEndAllowed() {
  // A load or a save under way can neither be asked about now nor cut short.
  if (SlicedWorkRunning()) return false;
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* Form = dynamic_cast<TQtAdoptedForm*>(Components(i));
    if (!Form || !Form->Visible()) continue;
    bool Allowed = false;
    DispatchFromQt([&] { Allowed = Form->CloseQuery(); });
    if (!Allowed) return false;
  }
  return true;
}

TQtAdoptedApplication::~TQtAdoptedApplication() {
  QObject::disconnect(FCommitData);
  // The forms go while the backend still answers their message boxes.
  DestroyComponents();
  SetBackend(nullptr);
}

TQtAdoptedForm::TQtAdoptedForm(QWidget* Window) : TForm(Application) {
  if (!Window) throw EInvalidOperation("An adopted form needs its window");
  SetPeer(std::make_unique<TQtAdoptedWindow>(*this, Window));
}

QWidget* TQtAdoptedForm::Window() const {
  auto* Adopted = dynamic_cast<TQtAdoptedWindow*>(Peer());
  return Adopted ? Adopted->Window() : nullptr;
}

TQtAdoptedMenu::TQtAdoptedMenu(TQtAdoptedForm* Owner, QMenu* Menu, QAction* Before) : TMenuItem(Owner) {
  if (!Menu) throw EInvalidOperation("An adopted menu needs its QMenu");
  SetPeer(std::make_unique<TQtAdoptedMenuPeer>(Menu, Before));
}

QMetaObject::Connection ConnectCommand(QAction* Action, std::function<void()> Handler) {
  return QObject::connect(Action, &QAction::triggered, Action,
                          [Handler = std::move(Handler)] { DispatchFromQt(Handler); });
}

// Frees the signals when the component goes, as a part of it.
class TQtDocumentSignals::TLink : public TComponent {
 public:
  TLink(TComponent* Document, TQtDocumentSignals* Signals) : TComponent(Document), FSignals(Signals) {}
  ~TLink() override {
    if (FSignals) {
      FSignals->FLink = nullptr;
      delete FSignals.data();
    }
  }
  QPointer<TQtDocumentSignals> FSignals;
};

TQtDocumentSignals::TQtDocumentSignals(TComponent* Document, TAccess Access)
    : FLink(nullptr), FAccess(std::move(Access)) {
  if (!Document) throw EInvalidOperation("Document signals need their component");
  FLink = new TLink(Document, this);
}

TQtDocumentSignals::~TQtDocumentSignals() {
  if (FLink) {
    FLink->FSignals = nullptr;
    delete FLink;
  }
}

bool TQtDocumentSignals::isModified() const { return FAccess.Modified(); }

QString TQtDocumentSignals::fileName() const { return FileNameToQString(FAccess.FileName()); }

QStringList TQtDocumentSignals::recentFiles() const {
  QStringList Files;
  for (const std::string& File : FAccess.RecentFiles()) Files << FileNameToQString(File);
  return Files;
}

void TQtDocumentSignals::ReportModified(bool Modified) { Q_EMIT modifiedChanged(Modified); }

void TQtDocumentSignals::ReportFileName(const std::string& FileName) {
  Q_EMIT fileNameChanged(FileNameToQString(FileName));
}

void TQtDocumentSignals::ReportRecentFiles() { Q_EMIT recentFilesChanged(recentFiles()); }

void TQtDocumentSignals::setModified(bool Modified) {
  if (FAccess.Modified() == Modified) return;
  FAccess.SetModified(Modified);
  Q_EMIT modifiedChanged(Modified);
}

}  // namespace orvane
