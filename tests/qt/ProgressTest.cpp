/*
 * Runs RunSliced over work that sleeps through its steps, and checks what the user meets
 * meanwhile: no dialog for short work, a progress dialog for long work, cancelling, errors, and
 * events that have to wait for the end. RunSliced returns only when the work is over, so user
 * input is queued beforehand with QTimer::singleShot or started from the OnStep hook. TSleepyWork
 * looks for the dialog from inside Step and keeps what it saw in its public fields, which the
 * tests read afterwards.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <thread>

#include "FolderWatcher.h"
#include "Progress.h"
#include "QtTextView.h"
#include "WindowFixture.h"

using namespace orvane;

namespace {

using namespace std::chrono_literals;

// The progress dialog, when one is up.
QDialog* ProgressDialog() {
  // The dialog is recognised by its progress bar, so other visible dialogs, such as a message box,
  // don't match.
  for (QWidget* Widget : QApplication::topLevelWidgets()) {
    auto* Dialog = qobject_cast<QDialog*>(Widget);
    if (Dialog && Dialog->isVisible() && Dialog->findChild<QProgressBar*>()) return Dialog;
  }
  return nullptr;
}

// Takes the first push button found, which relies on Cancel being the dialog's only one.
QPushButton* CancelButton(QDialog* Dialog) { return Dialog ? Dialog->findChild<QPushButton*>() : nullptr; }

// Work that sleeps through each step, and watches from inside its steps
// what the user would see meanwhile.
class TSleepyWork : public TSlicedWork {
 public:
  // The clock starts here and not at the first step, so DialogAfterMs is measured from
  // construction; create the work right before RunSliced.
  TSleepyWork(int Steps, std::chrono::milliseconds PerStep) : FSteps(Steps), FPerStep(PerStep) { FClock.start(); }

  // Done is raised before OnStep is called, so the hook sees 1 in the first step. The result says
  // whether more steps follow: with ten steps, the tenth returns false. An exception thrown by the
  // hook leaves Step as an error of the work itself.
  bool Step() override {
    std::this_thread::sleep_for(FPerStep);
    ++Done;
    if (QDialog* Dialog = ProgressDialog()) {
      // Title, parent and texts are taken at the first sighting only, while CancelEnabled and
      // Percent are refreshed in each step that sees the dialog and end up with the last values
      // shown.
      if (DialogAfterMs < 0) {
        DialogAfterMs = FClock.elapsed();
        DialogTitle = Dialog->windowTitle();
        DialogParent = Dialog->parentWidget();
        for (QLabel* Label : Dialog->findChildren<QLabel*>()) DialogTexts << Label->text();
      }
      CancelEnabled = CancelButton(Dialog)->isEnabled();
      Percent = Dialog->findChild<QProgressBar*>()->value();
    }
    if (OnStep) OnStep(Done);
    return Done < FSteps;
  }
  double Progress() const override { return static_cast<double>(Done) / FSteps; }
  // With CancelableUntil at 10, cancelling is allowed while Done is 0 to 9 and refused from 10 on.
  bool CanCancel() const override { return CancelableUntil < 0 || Done < CancelableUntil; }

  int Done = 0;
  int CancelableUntil = -1;  // the step from which on Cancel is refused; -1: never
  std::function<void(int Done)> OnStep;
  qint64 DialogAfterMs = -1;
  QString DialogTitle;
  QWidget* DialogParent = nullptr;
  QStringList DialogTexts;
  bool CancelEnabled = false;
  int Percent = -1;

 private:
  int FSteps;
  std::chrono::milliseconds FPerStep;
  QElapsedTimer FClock;
};

// Counts the paint events of a widget.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* Widget) { Widget->installEventFilter(this); }
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    // False lets the event go on to the widget, which still paints itself.
    return false;
  }
};

// A question of the program's that the test didn't expect fails it instead
// of waiting for an answer forever.
class TNoQuestions {
 public:
  TNoQuestions() {
    QObject::connect(&FTimer, &QTimer::timeout, [] {
      // Only message boxes are caught, so the progress dialog, which may be the active modal
      // widget too, is left alone.
      if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "unexpected question: " << Box->text().toStdString();
        // The box is closed from a later event and is the timer's context, so the call is dropped
        // if the box is destroyed first.
        QTimer::singleShot(0, Box, [Box] { Box->reject(); });
      }
    });
    FTimer.start(50);
  }

 private:
  QTimer FTimer;
};

class TProgressTest : public TWindowTest {
 protected:
  // A menu entry of the test's own, so that its shortcut runs a known command.
  int* AddCountingItem(TShortCut Key) {
    auto* Item = new TMenuItem(Form);
    Item->SetCaption("Count");
    Item->SetShortCut(Key);
    Item->OnClick = [this](TObject*) { ++Clicks; };
    Form->FileMenu->Add(Item);
    return &Clicks;
  }
  int Clicks = 0;
};

TEST_F(TProgressTest, ShortWorkShowsNoDialog) {
  ShowWindow();
  // Ten steps of 20 ms stay under the 300 ms that the tests below take as the earliest time for
  // the dialog.
  TSleepyWork Work(10, 20ms);  // a fifth of a second
  RunSliced(Work, "Opening", "short.txt");
  EXPECT_EQ(Work.Done, 10);
  EXPECT_EQ(Work.DialogAfterMs, -1);
}

TEST_F(TProgressTest, LongWorkShowsItsDialogOverTheWindowWhichKeepsPaintingAndTakesNoCommand) {
  ShowWindow();
  int* Count = AddCountingItem(ShortCut('T', scCtrl));
  auto* Memo = WidgetOf<TQtTextView>(Form->Memo1);
  const std::string Text = Memo->Text();
  const TNoQuestions NoQuestions;
  TPaintCounter Painted(Window());
  int PaintsBefore = -1;
  // At least 1.2 seconds of work. The inputs queued for 100 to 200 ms come before the earliest
  // dialog time accepted below, 300 ms; the key at 700 ms and the close at 750 ms are meant for
  // the time under it.
  TSleepyWork Work(60, 20ms);
  Work.OnStep = [&](int Done) {
    // Something uncovered the window, once before the dialog and once under it.
    if (Done == 5 || Done == 40) {
      // Step 40 overwrites the count taken at step 5, so the final comparison is about the repaint
      // under the dialog. That step ends no earlier than 800 ms, the latest dialog time accepted.
      PaintsBefore = Painted.Paints;
      Window()->update();
    }
  };
  // The user tries a command's key, a click on the menu bar and typing, before the dialog and under it.
  QTimer::singleShot(100, Memo, [Memo] { QTest::keyClick(Memo, Qt::Key_T, Qt::ControlModifier); });
  QTimer::singleShot(150, Memo, [Memo] { QTest::keyClicks(Memo, "typed"); });
  QTimer::singleShot(200, Window(), [this] {
    QTest::mouseClick(Window()->menuBar(), Qt::LeftButton, Qt::NoModifier,
                      Window()->menuBar()->actionGeometry(Window()->menuBar()->actions().at(0)).center());
  });
  bool MenuOpened = false;
  QTimer::singleShot(300, Window(), [&] { MenuOpened = QApplication::activePopupWidget() != nullptr; });
  QTimer::singleShot(700, Memo, [Memo] { QTest::keyClick(Memo, Qt::Key_T, Qt::ControlModifier); });
  QTimer::singleShot(750, Window(), [this] { Window()->close(); });

  RunSliced(Work, "Opening", "/home/user/big file.txt");

  EXPECT_EQ(Work.Done, 60);
  EXPECT_GE(Work.DialogAfterMs, 300);
  EXPECT_LE(Work.DialogAfterMs, 800);
  EXPECT_EQ(Work.DialogTitle, "Opening");
  EXPECT_EQ(Work.DialogParent, Window());
  EXPECT_TRUE(Work.DialogTexts.contains("/home/user/big file.txt")) << Work.DialogTexts.join("|").toStdString();
  EXPECT_TRUE(Work.CancelEnabled);
  // The bar is read in mid-step, before this step's own progress can reach it, so the last reading
  // falls short of 100.
  EXPECT_GE(Work.Percent, 90);
  EXPECT_GT(Painted.Paints, PaintsBefore);
  EXPECT_EQ(ProgressDialog(), nullptr);
  EXPECT_FALSE(MenuOpened);
  EXPECT_TRUE(Window()->isVisible());
  // Delivers whatever is still queued, so a count of 0 shows that the input was dropped and not
  // merely postponed.
  QApplication::processEvents();
  EXPECT_EQ(*Count, 0);  // nor once it is over
  EXPECT_EQ(Memo->Text(), Text);

  // The same key works again afterwards.
  QTest::keyClick(Memo, Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(*Count, 1);
}

TEST_F(TProgressTest, CancelStopsTheWorkAndRaisesEAbortOnceTheDialogIsGone) {
  ShowWindow();
  // The button, Escape and closing the dialog must all end the work the same way.
  const std::function<void(QDialog*)> Ways[] = {
      [](QDialog* Dialog) { QTest::mouseClick(CancelButton(Dialog), Qt::LeftButton); },
      [](QDialog* Dialog) { QTest::keyClick(Dialog, Qt::Key_Escape); },
      [](QDialog* Dialog) { Dialog->close(); },
  };
  for (const auto& Cancel : Ways) {
    TSleepyWork Work(200, 10ms);
    bool Asked = false;
    Work.OnStep = [&](int) {
      // Asked keeps later steps from queuing a second cancel while the first is on its way.
      if (QDialog* Dialog = ProgressDialog(); Dialog && !Asked) {
        Asked = true;
        // Queued rather than called, so that the cancel arrives between steps, as a real click
        // would, and not from inside Step.
        QTimer::singleShot(0, Dialog, [Dialog, Cancel] { Cancel(Dialog); });
      }
    };
    bool Aborted = false;
    try {
      RunSliced(Work, "Saving", "a.txt");
    } catch (const EAbort&) {
      Aborted = true;
      // Checked inside the handler: the dialog has to be gone by the time the exception reaches
      // the caller, not some time later.
      EXPECT_EQ(ProgressDialog(), nullptr);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(Aborted);
    // All 200 steps would take two seconds. A dialog that comes at about 300 ms is cancelled near
    // step 30, so 100 leaves room for a slow machine.
    EXPECT_LT(Work.Done, 100);
  }
}

TEST_F(TProgressTest, CancelIsDisabledOnceTheWorkCantBeUndone) {
  ShowWindow();
  TSleepyWork Work(60, 15ms);
  // Ten steps take about 150 ms, so cancelling is already refused when the dialog first appears.
  Work.CancelableUntil = 10;
  Work.OnStep = [&](int Done) {
    if (Done == 40) {
      QDialog* Dialog = ProgressDialog();
      ASSERT_NE(Dialog, nullptr);
      // Both a click on the disabled button and Escape must leave the work running to its last
      // step.
      QTimer::singleShot(0, Dialog, [Dialog] {
        QTest::mouseClick(CancelButton(Dialog), Qt::LeftButton);
        QTest::keyClick(Dialog, Qt::Key_Escape);
      });
    }
  };
  EXPECT_NO_THROW(RunSliced(Work, "Saving", "a.txt"));
  EXPECT_EQ(Work.Done, 60);
  EXPECT_FALSE(Work.CancelEnabled);
}

TEST_F(TProgressTest, AnErrorOfAStepReachesTheCallerWithTheDialogGone) {
  ShowWindow();
  int* Count = AddCountingItem(ShortCut('T', scCtrl));
  TSleepyWork Work(100, 10ms);
  Work.OnStep = [](int Done) {
    // Step 50 ends after at least 500 ms, late enough for the dialog to be up when the error is
    // thrown.
    if (Done == 50) throw EFCreateError("Cannot create file \"a.txt\". No space left on device");
  };
  try {
    RunSliced(Work, "Saving", "a.txt");
    // Reached only if RunSliced returns normally and the step's error was lost.
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& E) {
    EXPECT_STREQ(E.what(), "Cannot create file \"a.txt\". No space left on device");
    EXPECT_EQ(ProgressDialog(), nullptr);
  }
  // The window takes commands again.
  QTest::keyClick(WidgetOf<TQtTextView>(Form->Memo1), Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(*Count, 1);
}

TEST_F(TProgressTest, ASecondRunWhileOneRunsIsRefused) {
  ShowWindow();
  TSleepyWork Work(30, 10ms);
  std::string Refused;
  // The timer fires inside the first run, which handles events between its steps, so the second
  // RunSliced is a nested call. Its refusal must not disturb the first run, which still does all
  // 30 steps.
  QTimer::singleShot(100, Window(), [&] {
    TSleepyWork Other(1, 0ms);
    try {
      RunSliced(Other, "Opening", "b.txt");
    } catch (const EInvalidOperation& E) {
      Refused = E.what();
    }
  });
  RunSliced(Work, "Opening", "a.txt");
  EXPECT_EQ(Refused, "Another file operation is still running");
  EXPECT_EQ(Work.Done, 30);
}

TEST_F(TProgressTest, BeforeTheWindowIsUpTheDialogStandsAlone) {
  TSleepyWork Work(40, 15ms);
  // Starts as true so that the check at the end fails if step 30 never ran. ShowWindow isn't
  // called in this test, and the hook allows for a null Window().
  bool WindowShown = true;
  Work.OnStep = [&](int Done) {
    if (Done == 30) WindowShown = Window() && Window()->isVisible();
  };
  RunSliced(Work, "Opening", "a.txt");
  EXPECT_GE(Work.DialogAfterMs, 300);
  EXPECT_EQ(Work.DialogParent, nullptr);
  EXPECT_FALSE(WindowShown);
}

TEST_F(TProgressTest, AListChangeADropAndAnActivationThatCameMeanwhileWaitForTheEnd) {
  const auto Dropped = MakeFile("dropped.txt", "from the drop");
  ShowWindow();
  auto* Memo = WidgetOf<TQtTextView>(Form->Memo1);
  TFolderWatcher Watcher(Folder.string() + "/");
  ASSERT_TRUE(Watcher.Watching());
  int Changes = 0;
  Watcher.OnChange = [&](TObject*) { ++Changes; };

  // A drop taken just before the work starts.
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Dropped))});
  const QPoint At = Memo->viewport()->rect().center();
  QDragEnterEvent Before(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Memo->viewport(), &Before);
  QDropEvent Drop(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Memo->viewport(), &Drop);
  ASSERT_TRUE(Drop.isAccepted());

  int Activations = 0;
  // Chained copies the form's own handler before the assignment replaces it, so activation still
  // does its usual work besides being counted.
  Form->OnActivate = [&, Chained = Form->OnActivate](TObject* Sender) {
    ++Activations;
    if (Chained) Chained(Sender);
  };

  TSleepyWork Work(50, 20ms);
  // Starts as true, so a false afterwards proves that the drag at step 45 was sent and refused.
  bool EnterAccepted = true;
  Work.OnStep = [&](int Done) {
    if (Done == 2) {
      // A new file in the watched folder gives the watcher a change to report while the work runs.
      MakeFile("other.txt", "x");
      // The user turns to another program and back.
      QApplication::setActiveWindow(nullptr);
      QApplication::setActiveWindow(Window());
    }
    if (Done == 45) {
      QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(Memo->viewport(), &Enter);
      EnterAccepted = Enter.isAccepted();
    }
  };
  const std::string Text = Memo->Text();
  RunSliced(Work, "Saving", "a.txt");
  // All three events have happened by now, but none may have had its effect before RunSliced
  // returned.
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Memo->Text(), Text);
  EXPECT_FALSE(EnterAccepted);
  EXPECT_EQ(Activations, 0);

  (void)QTest::qWaitFor([&] { return Changes > 0 && Memo->Text() == "from the drop" && Activations > 0; }, 3000);
  // The result of the wait is ignored on purpose: these checks tell which of the three never
  // arrived.
  EXPECT_GT(Changes, 0);
  EXPECT_EQ(Memo->Text(), "from the drop");
  EXPECT_GT(Activations, 0);
  EXPECT_TRUE(Window()->isActiveWindow());
}

}  // namespace
