/*
 * Rewrites an open document on disk, then turns the window away and back: an unmodified text is
 * reloaded, while one with unsaved edits is replaced only if the user agrees.
 */
#include <QWindow>

#include "ModalAnswerer.h"
#include "QtTextView.h"
#include "WindowFixture.h"

using namespace orvane;

namespace {

std::string Lines(const char* Word, int Count) {
  std::string Text;
  for (int i = 0; i < Count; ++i) Text += Word + std::to_string(i) + "\n";
  return Text;
}

TEST_F(TWindowTest, AFileChangedElsewhereIsReloadedOnActivationWithTheCaretOnItsLine) {
  const auto Doc = MakeFile("doc.txt", Lines("old", 20));
  SetCommandLine({(Folder / "quillmere").string(), Doc});
  ShowWindow();
  auto* Memo = WidgetOf<TQtTextView>(Form->Memo1);
  for (int i = 0; i < 7; ++i) QTest::keyClick(Memo, Qt::Key_Down);
  ASSERT_EQ(Form->Memo1->CaretLine(), 7u);

  MakeFile("doc.txt", Lines("new", 30));
  TurnAwayAndBack(Window());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Memo->Text() == Lines("new", 30); }));
  EXPECT_EQ(Form->Memo1->CaretLine(), 7u);
  EXPECT_FALSE(Form->Orvane->FileChanged);
  EXPECT_EQ(Window()->windowTitle(), "TOrvane - doc");

  // With unsaved changes it asks; No keeps the text.
  QTest::keyClicks(Memo, "mine ");
  MakeFile("doc.txt", Lines("newer", 5));
  QString Question;
  {
    // Queued before the window turns back, and kept in scope until the question has been answered.
    TModalAnswerer Answers;
    Answers.Expect([&](QWidget* Box) {
      Question = qobject_cast<QMessageBox*>(Box)->text();
      PressButton(Box, QMessageBox::No);
    });
    TurnAwayAndBack(Window());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Answers.Answered() == 1; }));
  }
  EXPECT_EQ(Question.toStdString(), "File " + Doc + " was changed by another program. Reload it and lose your changes?");
  EXPECT_TRUE(Memo->Text().starts_with("new0\n"));
  EXPECT_TRUE(Form->Orvane->FileChanged);
}

}  // namespace
