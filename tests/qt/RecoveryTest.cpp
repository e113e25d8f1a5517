// The demonstration window's journal with real widgets: every way the view
// edits the text reaches it, and it reaches the disk a second after typing
// or as soon as the window is left, without the user waiting for either.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>

#include <filesystem>

#include "QtTextView.h"
#include "RecoveryJournal.h"
#include "WindowFixture.h"

using namespace orvane;

namespace {

class TRecoveryWindowTest : public TWindowTest {
 protected:
  // The journal as a program started now would find it, were this one
  // killed: read from a copy, which no one holds.
  std::optional<TJournal> JournalOnDisk() const {
    const std::string Name = Form->Memo1->Journal().FileName();
    if (Name.empty()) return std::nullopt;
    const std::filesystem::path Copy = Folder / "journal-000000000000";
    std::filesystem::remove(Copy);
    std::filesystem::copy_file(Name, Copy);
    return OpenJournal(Copy.string());
  }
  // What the journal's edits inserted, in order.
  std::string InsertedOnDisk() const {
    std::string Text;
    if (const auto Journal = JournalOnDisk())
      for (const TJournalEdit& Edit : Journal->Edits()) Text += Edit.Inserted.Text;
    return Text;
  }
  // Waits up to Ms for the journal on disk to hold Text among its inserts.
  bool JournalHolds(const std::string& Text, int Ms) const {
    QElapsedTimer Clock;
    Clock.start();
    do {
      if (InsertedOnDisk().find(Text) != std::string::npos) return true;
      QTest::qWait(20);
    } while (Clock.elapsed() < Ms);
    return false;
  }
  // Waits up to Ms for every edit to be flushed.
  bool Flushed(int Ms) const {
    QElapsedTimer Clock;
    Clock.start();
    while (Form->Memo1->Journal().FlushDue()) {
      if (Clock.elapsed() > Ms) return false;
      QTest::qWait(20);
    }
    return true;
  }
};

TEST_F(TRecoveryWindowTest, TypingReachesTheDiskWithinASecondOrWhenTheWindowIsLeft) {
  const auto Doc = MakeFile("doc.txt", "text\n");
  SetCommandLine({(Folder / "quillmere").string(), Doc});
  ShowWindow();
  auto* View = WidgetOf<TQtTextView>(Form->Memo1);
  QTest::keyClicks(View, "typed");
  EXPECT_TRUE(JournalHolds("typed", 3000)) << "not flushed by the timer";
  EXPECT_TRUE(Flushed(3000));

  QElapsedTimer Clock;
  Clock.start();
  QTest::keyClicks(View, "QQ");
  TurnAwayAndBack(Window());
  // Only where the timer can't have fired yet does this show the focus's part.
  if (Clock.elapsed() < 900) {
    EXPECT_NE(InsertedOnDisk().find("typedQQ"), std::string::npos);
  }
}

// Typing, a paste over a selection, undo, redo and overwrite: the journal,
// replayed onto the file as it was, gives the text the window holds.
TEST_F(TRecoveryWindowTest, EveryEditOfTheViewReplaysToTheSameText) {
  const std::string Original = "one two\nthree\r\nfour\n";
  const auto Doc = MakeFile("doc.txt", Original);
  SetCommandLine({(Folder / "quillmere").string(), Doc});
  ShowWindow();
  auto* View = WidgetOf<TQtTextView>(Form->Memo1);
  QApplication::clipboard()->setText(QStringLiteral("pasted\nlines"));
  QTest::keyClicks(View, "ab");
  QTest::keyClick(View, Qt::Key_Return);
  QTest::keyClick(View, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
  QTest::keyClick(View, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(View, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(View, Qt::Key_Y, Qt::ControlModifier);
  QTest::keyClick(View, Qt::Key_Down);
  QTest::keyClick(View, Qt::Key_Insert);
  QTest::keyClicks(View, "XYZ");
  QTest::keyClick(View, Qt::Key_Backspace);
  QTest::keyClick(View, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_NE(Form->Memo1->Text(), Original);
  ASSERT_TRUE(Flushed(3000));
  TurnAwayAndBack(Window());
  const std::optional<TJournal> Journal = JournalOnDisk();
  ASSERT_TRUE(Journal);
  TTextBuffer Text;
  Text.Assign("one two\nthree\nfour\n", TLineBreak::LF, {{1, TLineBreak::CRLF}});
  EXPECT_EQ(Replay(*Journal, Text), Journal->Edits().size());
  EXPECT_EQ(Text.Text(), Form->Memo1->Buffer().Text());
  EXPECT_EQ(Text.Breaks(), Form->Memo1->Buffer().Breaks());
}

}  // namespace
