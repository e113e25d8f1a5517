/*
 * Works the main window by keyboard shortcuts and by a simulated file drop, and checks menu texts,
 * dialog titles, the memo and the changed flag. A shortcut's dialog blocks the key click that
 * raised it, so its answer is registered with a TModalAnswerer beforehand. The drop's question
 * comes later from the event loop, so that test waits for it with qWaitFor.
 */
#include <QFileDialog>
#include <QMimeData>
#include "QtTextView.h"
#include <QUrl>

#include "ModalAnswerer.h"
#include "WindowFixture.h"

using namespace orvane;

namespace {

void CancelDialog(QWidget* Dialog) { static_cast<QDialog*>(Dialog)->reject(); }

TEST_F(TWindowTest, CommandShortcutsStandBesideTheirItemsAndRunThem) {
  ShowWindow();
  const QStringList Texts = VisibleFileMenuTexts();
  EXPECT_EQ(Texts.mid(0, 4), (QStringList{"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S",
                                          "Save &As...\tCtrl+Shift+S"}));
  EXPECT_EQ(Texts[5], "E&xit\tCtrl+Q");

  auto* Memo = WidgetOf<TQtTextView>(Form->Memo1);
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Dialog;
  } Cases[] = {
      {Qt::Key_O, Qt::ControlModifier, "Open"},
      {Qt::Key_S, Qt::ControlModifier, "Save As"},
      {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "Save As"},
  };
  // The new document has no file name yet, so plain Ctrl+S asks for one just as Ctrl+Shift+S does.
  // Each dialog is cancelled, which leaves the document as it was for the next case.
  for (const auto& Case : Cases) {
    QString Title;
    {
      TModalAnswerer Answers;
      Answers.Expect([&](QWidget* Dialog) {
        Title = Dialog->windowTitle();
        CancelDialog(Dialog);
      });
      QTest::keyClick(Memo, Case.Key, Case.Modifiers);
    }
    EXPECT_EQ(Title, Case.Dialog);
  }

  QTest::keyClicks(Memo, "words");
  {
    TModalAnswerer Answers;
    Answers.Expect([](QWidget* Box) { PressButton(Box, QMessageBox::No); });
    QTest::keyClick(Memo, Qt::Key_N, Qt::ControlModifier);
  }
  EXPECT_EQ(Memo->Text(), "");
  EXPECT_FALSE(Form->Orvane->FileChanged);

  // The document is unchanged after Ctrl+N, so the window closes without a question; none could be
  // answered here.
  QTest::keyClick(Memo, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(Window()->isVisible());
}

TEST_F(TWindowTest, AFileDroppedOnTheMemoOpensAfterTheQuestionAndIsNotTakenAsText) {
  const auto Dropped = MakeFile("dropped.txt", "from the drop");
  ShowWindow();
  auto* Memo = WidgetOf<TQtTextView>(Form->Memo1);
  QTest::keyClicks(Memo, "mine");

  // The drag events hold only a pointer to Data, so it must outlive both of them.
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Dropped))});
  const QPoint At = Memo->viewport()->rect().center();
  QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Memo->viewport(), &Enter);
  EXPECT_TRUE(Enter.isAccepted());
  QDropEvent Drop(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Memo->viewport(), &Drop);
  EXPECT_TRUE(Drop.isAccepted());
  // The question comes only once the drop's event has returned.
  EXPECT_EQ(Memo->Text(), "mine");
  EXPECT_TRUE(Form->Orvane->FileChanged);

  {
    TModalAnswerer Answers;
    Answers.Expect([](QWidget* Box) { PressButton(Box, QMessageBox::No); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Answers.Answered() == 1; }, 3000));
  }
  // Answered() counts an answer when it is queued, not when it has run, so the opened file needs a
  // wait of its own.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Window()->windowTitle() == "TOrvane - dropped"; }, 3000));
  EXPECT_EQ(Memo->Text(), "from the drop");
  EXPECT_FALSE(Form->Orvane->FileChanged);
  EXPECT_EQ(Form->Orvane->RecentFiles()[0], Dropped);
}

}  // namespace
