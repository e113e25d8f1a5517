#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "Progress.h"
#include "QtPeers.h"
#include "SysUtils.h"

namespace orvane {

namespace {

// Work done sooner shows no dialog: a flash of one would only distract.
constexpr std::chrono::milliseconds DefaultDialogDelay{300};
std::chrono::milliseconds DialogDelay = DefaultDialogDelay;
// The steps of one event-loop turn stop by this, so that the window repaints
// and answers the Cancel button well within a tenth of a second.
constexpr qint64 TurnBudgetNs = 25'000'000;
// How wide the file's name may be, in average characters, before its
// folders are shortened in the middle.
constexpr int NameLimitInChars = 60;

// Actions that waited for the running work to end.
std::vector<std::pair<QPointer<QObject>, std::function<void()>>>& Deferred() {
  static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> Actions;
  return Actions;
}

class TProgressDialog : public QDialog {
 public:
  TProgressDialog(QWidget* Parent, const QString& Caption, const QString& FileName) : QDialog(Parent) {
    setWindowTitle(Caption);
    // Over the window that started the work; before the main window is up
    // (a file named on the command line) over the whole program.
    setWindowModality(Parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto* Name = new QLabel(this);
    Name->setTextFormat(Qt::PlainText);
    const QFontMetrics Metrics(Name->font());
    Name->setText(Metrics.elidedText(FileName, Qt::ElideMiddle, NameLimitInChars * Metrics.averageCharWidth()));
    Name->setToolTip(FileName);
    FBar = new QProgressBar(this);
    FBar->setRange(0, 100);
    FBar->setValue(0);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    QObject::connect(FCancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(FCancel);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Name);
    Layout->addWidget(FBar);
    Layout->addLayout(Buttons);
    setMinimumWidth(Metrics.averageCharWidth() * 40);
  }

  void ShowState(double Done, bool CanCancel) {
    const double Clamped = std::isfinite(Done) ? std::clamp(Done, 0.0, 1.0) : 0.0;
    FBar->setValue(static_cast<int>(Clamped * 100));
    FCancel->setEnabled(CanCancel);
  }
  // The user asked to stop since the last call.
  bool TakeCancel() { return std::exchange(FCancelRequested, false); }

 protected:
  // Cancel, Escape and the close box all come here; the dialog itself goes
  // only when the work has stopped.
  void reject() override {
    if (FCancel->isEnabled()) FCancelRequested = true;
  }

 private:
  QProgressBar* FBar;
  QPushButton* FCancel;
  bool FCancelRequested = false;
};

// While the work runs the window keeps painting, but no input reaches it
// or any other window of the program but the progress dialog: no command
// can start, before the dialog shows as after. Closing is refused too.
class TInputBlocker : public QObject {
 public:
  TInputBlocker() { qApp->installEventFilter(this); }
  ~TInputBlocker() override { qApp->removeEventFilter(this); }
  TInputBlocker(const TInputBlocker&) = delete;
  TInputBlocker& operator=(const TInputBlocker&) = delete;

  QPointer<QWidget> Dialog;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type Type = Event->type();
    if (!Watched->isWidgetType()) {
      // A menu's action, triggered by its shortcut.
      if (Type != QEvent::Shortcut) return false;
      Event->accept();
      return true;
    }
    auto* Widget = static_cast<QWidget*>(Watched);
    if (Dialog && Widget->window() == Dialog) return false;
    switch (Type) {
      case QEvent::Close:
        if (!Widget->isWindow()) return false;
        Event->ignore();
        return true;
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        Event->ignore();  // the drag is refused
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:  // claimed, so that Qt's shortcut map lets it be
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::InputMethod:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease: Event->accept(); return true;
      default: return false;
    }
  }
};

// One run of sliced work on the user-interface thread: a first turn at
// once, and only when that doesn't finish it, the rest inside an event
// loop of its own, one turn per pass, with the dialog once it has taken a
// while. Nothing of the work's raises escapes into that loop.
class TSlicedRun {
 public:
  TSlicedRun(TSlicedWork& Work, const std::string& Caption, const std::string& FileName, QWidget* Parent)
      : FWork(Work),
        FCaption(InterfaceToQString(Caption)),
        FFileName(QDir::toNativeSeparators(InterfaceToQString(FileName))),
        FParent(Parent) {
    FClock.start();
  }
  ~TSlicedRun() { delete FDialog.data(); }
  TSlicedRun(const TSlicedRun&) = delete;
  TSlicedRun& operator=(const TSlicedRun&) = delete;

  void Run() {
    if (Turn()) RunLoop();
    if (FDialog) {
      const bool HadKeyboard = FDialog->isActiveWindow();
      FDialog->hide();
      delete FDialog.data();
      // The keyboard goes back to the window, as a window manager would
      // give it; without one it would go nowhere.
      if (HadKeyboard && FParent) FParent->activateWindow();
    }
    if (FError) std::rethrow_exception(FError);
    if (FCancelled) throw EAbort();
  }

 private:
  void RunLoop() {
    TInputBlocker Blocker;
    FBlocker = &Blocker;
    QEventLoop Loop;
    QTimer Slicer;
    QObject::connect(&Slicer, &QTimer::timeout, &Loop, [this, &Loop] {
      if (!Turn()) Loop.quit();
    });
    Slicer.start(0);
    Loop.exec();
    // The program was asked to quit meanwhile, which ends every loop and
    // lets no new one run: the work can't be left half-way, so it goes on
    // to its end without one.
    while (FRunning && Turn()) {
    }
    FBlocker = nullptr;
  }

  // Steps for one turn of the event loop; false once the work has ended.
  // A step's length is measured, and the next runs only when it would
  // still end within the turn's budget.
  bool Turn() {
    try {
      QElapsedTimer Clock;
      Clock.start();
      qint64 LastStep = 0;
      do {
        if (FDialog && FDialog->TakeCancel() && FWork.CanCancel()) {
          FCancelled = true;
          return FRunning = false;
        }
        const qint64 Start = Clock.nsecsElapsed();
        if (!FWork.Step()) return FRunning = false;
        LastStep = Clock.nsecsElapsed() - Start;
      } while (Clock.nsecsElapsed() + LastStep <= TurnBudgetNs);
      ShowProgress();
      return true;
    } catch (...) {
      FError = std::current_exception();
      return FRunning = false;
    }
  }

  void ShowProgress() {
    if (!FDialog && FBlocker && FClock.elapsed() >= DialogDelay.count()) {
      FDialog = new TProgressDialog(FParent, FCaption, FFileName);
      FBlocker->Dialog = FDialog.data();
      FDialog->show();
      // Without a window manager nothing else gives it the keyboard.
      FDialog->activateWindow();
    }
    if (FDialog) FDialog->ShowState(FWork.Progress(), FWork.CanCancel());
  }

  TSlicedWork& FWork;
  QString FCaption;
  QString FFileName;
  QPointer<QWidget> FParent;
  QElapsedTimer FClock;
  QPointer<TProgressDialog> FDialog;  // owned; its parent window may take it along
  TInputBlocker* FBlocker = nullptr;  // while the loop runs
  bool FRunning = true;
  bool FCancelled = false;
  std::exception_ptr FError;
};

// What waited for the work runs after it, each from an event of its own.
void RunDeferred() {
  auto Actions = std::exchange(Deferred(), {});
  for (auto& [Context, Action] : Actions)
    if (Context) QTimer::singleShot(0, Context.data(), std::move(Action));
}

}  // namespace

void RunSlicedWithDialog(TSlicedWork& Work, const std::string& Caption, const std::string& FileName, QWidget* Parent) {
  struct TAfter {
    ~TAfter() { RunDeferred(); }
  } After;
  TSlicedRun(Work, Caption, FileName, Parent).Run();
}

void SetProgressDialogDelay(std::optional<std::chrono::milliseconds> Delay) {
  DialogDelay = Delay.value_or(DefaultDialogDelay);
}

void AfterSlicedWork(QObject* Context, std::function<void()> Action) {
  Deferred().emplace_back(Context, std::move(Action));
}

}  // namespace orvane
