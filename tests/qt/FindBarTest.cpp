#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ModalAnswerer.h"
#include "QtFindBar.h"
#include "QtGoToLine.h"
#include "QtPeers.h"
#include "QtTextView.h"
#include "TextBuffer.h"
#include "TextSearch.h"

using namespace orvane;

namespace {

using TRange = std::pair<size_t, size_t>;

// A view with its find bar under it, as a memo has them, the owner's part
// played here: every edit and caret move is passed on to the bar.
class TFindBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* Layout = new QVBoxLayout(&Window);
    View = new TQtTextView(&Window);
    Layout->addWidget(View);
    Bar = new TQtFindBar(*View, &Window);
    Layout->addWidget(Bar);
    View->SetBuffer(&Buffer);
    View->OnEdited = [this] { Bar->TextChanged(); };
    View->OnCaretMoved = [this] { Bar->CaretMoved(); };
    Window.resize(700, 400);
    Window.show();
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    View->setFocus();
  }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }

  void Load(std::string Text, size_t BlockSize = TTextBuffer::DefaultBlockSize, TLineBreak Style = TLineBreak::LF) {
    Buffer = TTextBuffer(BlockSize);
    Buffer.Assign(Text, Style);
    View->BufferReset();
    Bar->TextChanged();
  }
  template <class T>
  T* Child(const char* Name) {
    T* Found = Bar->findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
  }
  QLineEdit* FindText() { return Child<QLineEdit>("findText"); }
  // Typed into the find field at once, as an input method commits it.
  void Type(QLineEdit* Field, const std::string& Text) {
    QInputMethodEvent Event;
    Event.setCommitString(QString::fromStdString(Text));
    QApplication::sendEvent(Field, &Event);
  }
  void SetPattern(const std::string& Text) {
    FindText()->selectAll();
    Type(FindText(), Text);
  }
  void SetOptions(bool MatchCase, bool WholeWords, bool RegularExpression) {
    Child<QCheckBox>("matchCase")->setChecked(MatchCase);
    Child<QCheckBox>("wholeWords")->setChecked(WholeWords);
    Child<QCheckBox>("regularExpression")->setChecked(RegularExpression);
  }
  void Finish() {
    for (int i = 0; i < 100000 && Bar->Busy(); ++i) QApplication::processEvents();
    ASSERT_FALSE(Bar->Busy());
  }
  TRange Selection() const { return {View->SelectionStart(), View->SelectionEnd()}; }
  std::string Status() const { return Bar->Status().toStdString(); }
  TQtTextView::THighlights Marks() {
    TQtTextView::THighlights Out;
    if (View->OnHighlights) View->OnHighlights(0, Buffer.Size(), Out);
    return Out;
  }

  QWidget Window;
  TTextBuffer Buffer;
  TQtTextView* View = nullptr;
  TQtFindBar* Bar = nullptr;
};

std::string Repeat(const std::string& S, int N) {
  std::string Out;
  for (int i = 0; i < N; ++i) Out += S;
  return Out;
}

// Each option, in texts of both directions, across a line break and a
// block's end: find next from the start visits exactly these matches, in
// order, and wraps back to the first. No match begins or ends inside a
// cluster the caret steps over whole.
TEST_F(TFindBarTest, FindsEachMatchOnceWithEachOption) {
  const struct {
    const char* Name;
    std::string Text;
    std::string Pattern;
    bool MatchCase, WholeWords, RegularExpression;
    size_t BlockSize;
    std::vector<TRange> Matches;
  } Cases[] = {
      {"any case", "ab AB aB xab", "Ab", false, false, false, 64, {{0, 2}, {3, 5}, {6, 8}, {10, 12}}},
      {"match case", "ab AB aB xab", "AB", true, false, false, 64, {{3, 5}}},
      {"whole words", "ab AB aB xab", "ab", false, true, false, 64, {{0, 2}, {3, 5}, {6, 8}}},
      {"a regular expression", "a1 b22 c333", "[a-z]\\d{2,}", false, false, true, 64, {{3, 6}, {7, 11}}},
      {"across a line break",
       "one end\nstart two\nend\nstart",
       "end\\nstart",
       false,
       false,
       true,
       64,
       {{4, 13}, {18, 27}}},
      {"across blocks",
       Repeat("xyzzy-", 20),
       "zy-x",
       false,
       false,
       false,
       7,
       {{3, 7},
        {9, 13},
        {15, 19},
        {21, 25},
        {27, 31},
        {33, 37},
        {39, 43},
        {45, 49},
        {51, 55},
        {57, 61},
        {63, 67},
        {69, 73},
        {75, 79},
        {81, 85},
        {87, 91},
        {93, 97},
        {99, 103},
        {105, 109},
        {111, 115}}},
      {"Hebrew", "שלום עולם, שלום", "שלום", false, false, false, 8, {{0, 8}, {19, 27}}},
      {"Arabic, whole words", "مرحبا بالعالم عالم", "عالم", false, true, false, 8, {{26, 34}}},
      {"e and a combining accent", "cafe\xCC\x81 cafe", "cafe", false, false, false, 64, {{7, 11}}},
      {"an accent alone", "cafe\xCC\x81 e\xCC\x81", "\xCC\x81", false, false, false, 64, {}},
      {"a joined emoji",
       "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB \xF0\x9F\x91\xA9",
       "\xF0\x9F\x91\xA9",
       false,
       false,
       false,
       64,
       {{12, 16}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Load(C.Text, C.BlockSize);
    SetOptions(C.MatchCase, C.WholeWords, C.RegularExpression);
    Bar->OpenFind();
    SetPattern(C.Pattern);
    Finish();
    if (C.Matches.empty()) {
      EXPECT_EQ(Status(), "Not found");
      EXPECT_TRUE(Bar->Failed());
      EXPECT_TRUE(Marks().empty());
      continue;
    }
    EXPECT_FALSE(Bar->Failed());
    // As you type from the start: the first match; then Enter for each next.
    std::vector<TRange> Found{Selection()};
    for (size_t i = 1; i < C.Matches.size(); ++i) {
      QTest::keyClick(FindText(), Qt::Key_Return);
      Finish();
      Found.push_back(Selection());
    }
    EXPECT_EQ(Found, C.Matches);
    EXPECT_EQ(Marks(), C.Matches);
    QTest::keyClick(FindText(), Qt::Key_Return);
    Finish();
    EXPECT_EQ(Selection(), C.Matches.front());
    EXPECT_NE(Status().find("Wrapped to the top"), std::string::npos) << Status();
    // And back: Shift+Enter wraps to the last.
    QTest::keyClick(FindText(), Qt::Key_Return, Qt::ShiftModifier);
    Finish();
    EXPECT_EQ(Selection(), C.Matches.back());
    EXPECT_NE(Status().find("Wrapped to the bottom"), std::string::npos) << Status();
    Bar->CloseBar();
  }
}

TEST_F(TFindBarTest, SaysWhereTheMatchIsAmongAllInTheLocalesNumbers) {
  std::string Text;
  for (int i = 0; i < 1204; ++i) Text += "line " + std::to_string(i) + " needle\n";
  Load(Text);
  Bar->OpenFind();
  SetPattern("needle");
  Finish();
  EXPECT_EQ(Status(), "1 of 1,204");
  QTest::keyClick(FindText(), Qt::Key_F3);  // not the bar's key: the window's
  QTest::keyClick(FindText(), Qt::Key_Return);
  Finish();
  EXPECT_EQ(Status(), "2 of 1,204");
  QTest::keyClick(FindText(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(FindText(), Qt::Key_Return, Qt::ShiftModifier);
  Finish();
  EXPECT_EQ(Status(), "1,204 of 1,204 · Wrapped to the bottom");
  // The caret moved by the user: the count stays, without a place.
  View->SetCaretPosition(3);
  EXPECT_EQ(Status(), "1,204 matches");
  SetPattern("needles");
  Finish();
  EXPECT_EQ(Status(), "Not found");
  EXPECT_TRUE(Bar->Failed());
  EXPECT_EQ(Child<QLabel>("findStatus")->palette().color(QPalette::WindowText).red(), 0xE0);
}

// An expression that can't be compiled is said as the engine says it, and
// nothing is searched; fixing it searches again.
TEST_F(TFindBarTest, AnInvalidExpressionShowsWhyAndFindsNothing) {
  Load("a(b) a(b)");
  SetOptions(false, false, true);
  Bar->OpenFind();
  SetPattern("a(b");
  const TRange Before = Selection();
  TTextSearch Expected;
  ASSERT_FALSE(Expected.Compile("a(b", {false, false, true}));
  EXPECT_EQ(Status(), Expected.Error());
  EXPECT_TRUE(Bar->Failed());
  EXPECT_FALSE(Bar->Busy());
  Bar->FindNext();
  Bar->FindPrevious();
  EXPECT_EQ(Selection(), Before);
  EXPECT_TRUE(Marks().empty());
  SetPattern("a\\(b\\)");
  Finish();
  EXPECT_EQ(Selection(), TRange(0, 4));
  EXPECT_EQ(Status(), "1 of 2");
  EXPECT_FALSE(Bar->Failed());
}

TEST_F(TFindBarTest, OpensWithTheSelectionOrTheWordAtTheCaret) {
  Load("alpha beta gamma\nbeta delta");
  View->SetCaretPosition(8);  // inside "beta"
  Bar->OpenFind();
  EXPECT_EQ(FindText()->text(), "beta");
  EXPECT_EQ(FindText()->selectedText(), "beta");
  EXPECT_TRUE(FindText()->hasFocus());
  Finish();
  EXPECT_EQ(Selection(), TRange(6, 10));  // the word itself, not the next
  EXPECT_EQ(Status(), "1 of 2");
  Bar->CloseBar();
  View->SelectRange(0, 3);
  Bar->OpenReplace();
  EXPECT_EQ(FindText()->text(), "alp");
  EXPECT_TRUE(Child<QLineEdit>("replaceText")->isVisible());
  Bar->CloseBar();
  View->SelectRange(12, 20);  // over a line break: not taken
  Bar->OpenFind();
  EXPECT_EQ(FindText()->text(), "alp");
  EXPECT_FALSE(Child<QLineEdit>("replaceText")->isVisible());
}

// Typing searches from where the caret was, or from the match a find next
// went to last.
TEST_F(TFindBarTest, TypingOnSearchesFromTheMatchFoundLast) {
  Load("ab abc abc");
  Bar->OpenFind();
  SetPattern("ab");
  EXPECT_EQ(Selection(), TRange(0, 2));
  QTest::keyClick(FindText(), Qt::Key_Return);
  QTest::keyClick(FindText(), Qt::Key_Return);
  EXPECT_EQ(Selection(), TRange(7, 9));
  Type(FindText(), "c");
  EXPECT_EQ(Selection(), TRange(7, 10));
  View->SetCaretPosition(1);  // the user's caret: from there again
  SetPattern("abc");
  EXPECT_EQ(Selection(), TRange(3, 6));
}

// Escape stops the search, takes the marks away and gives the keyboard
// back to the text; F3 then goes on with the last text, the bar closed.
TEST_F(TFindBarTest, EscapeClosesAndF3GoesOnWithTheLastText) {
  Load("one two one two one");
  Bar->OpenFind();
  SetPattern("two");
  Finish();
  EXPECT_EQ(Marks().size(), 2u);
  QTest::keyClick(FindText(), Qt::Key_Escape);
  EXPECT_TRUE(Bar->isHidden());
  EXPECT_TRUE(View->hasFocus());
  EXPECT_TRUE(Marks().empty());
  EXPECT_EQ(Selection(), TRange(4, 7));
  Bar->FindNext();
  EXPECT_EQ(Selection(), TRange(12, 15));
  EXPECT_TRUE(Bar->isHidden());
  Bar->FindPrevious();
  EXPECT_EQ(Selection(), TRange(4, 7));
  // Without a text to find, F3 opens the bar.
  FindText()->clear();
  Bar->CloseBar();
  View->SetCaretPosition(0);
  Bar->FindNext();
  EXPECT_FALSE(Bar->isHidden());
  EXPECT_EQ(FindText()->text(), "one");
}

// A search of a large text runs between events: the field stays typeable,
// each keystroke starts it again, Escape and an edit stop it.
TEST_F(TFindBarTest, ALongSearchRunsInSlicesAndRestarts) {
  const std::string Filler = Repeat(Repeat("x", 63) + "\n", 1 << 17);  // 8 MiB
  Load(Filler + "needle haystack" + Filler);
  Bar->SetSlices(64 * 1024, 0);  // one step of 64 KiB an event
  Bar->OpenFind();
  SetPattern("ne");
  EXPECT_TRUE(Bar->Busy());
  EXPECT_EQ(Status().rfind("Searching", 0), 0u) << Status();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_TRUE(Bar->Busy());
  Type(FindText(), "edle h");  // restarts from the caret, for the new text
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_TRUE(Bar->Busy());
  Finish();
  EXPECT_EQ(Selection(), TRange(Filler.size(), Filler.size() + 8));
  EXPECT_EQ(Status(), "1 of 1");
  // Escape in the middle: nothing runs on, nothing moves.
  View->SetCaretPosition(1);
  Bar->OpenFind();
  SetPattern("needle");  // the word at the caret was found at once
  EXPECT_TRUE(Bar->Busy());
  const TRange Held = Selection();
  QTest::keyClick(FindText(), Qt::Key_Escape);
  EXPECT_FALSE(Bar->Busy());
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  EXPECT_EQ(Selection(), Held);
  // An edit in the middle: the search of the old text ends with it.
  Bar->OpenFind();
  SetPattern("needle");
  EXPECT_TRUE(Bar->Busy());
  View->SetCaretPosition(0);
  View->InsertText("new ");
  for (int i = 0; i < 5000 && Bar->Busy(); ++i) QApplication::processEvents();
  EXPECT_EQ(Selection(), TRange(4, 4));
  EXPECT_EQ(Status(), "1 match");
}

TEST_F(TFindBarTest, ReplacesTheMatchThenFindsTheNext) {
  Load("k1=v1; k2=v2; k3=v3");
  SetOptions(false, false, true);
  Bar->OpenReplace();
  SetPattern("(\\w+)=(\\w+)");
  Type(Child<QLineEdit>("replaceText"), "\\2:\\1");
  Finish();
  EXPECT_EQ(Selection(), TRange(0, 5));
  Child<QPushButton>("replaceButton")->click();  // the selection is a match: replaced, no more
  EXPECT_EQ(View->Text(), "v1:k1; k2=v2; k3=v3");
  EXPECT_EQ(Selection(), TRange(5, 5));
  Child<QPushButton>("replaceButton")->click();  // no match selected: finds it first
  EXPECT_EQ(View->Text(), "v1:k1; k2=v2; k3=v3");
  EXPECT_EQ(Selection(), TRange(7, 12));
  Child<QPushButton>("replaceFindButton")->click();
  EXPECT_EQ(View->Text(), "v1:k1; v2:k2; k3=v3");
  EXPECT_EQ(Selection(), TRange(14, 19));
  QTest::keyClick(Child<QLineEdit>("replaceText"), Qt::Key_Return);  // Enter there: replace and find
  EXPECT_EQ(View->Text(), "v1:k1; v2:k2; v3:k3");
  Finish();
  EXPECT_EQ(Status(), "Not found");
  // Each replacement its own undo step.
  View->Undo();
  EXPECT_EQ(View->Text(), "v1:k1; v2:k2; k3=v3");
}

// Replace All is one undo step that gives back every byte of a CRLF file,
// back to its save point, and redo does it again.
TEST_F(TFindBarTest, ReplaceAllIsOneUndoStep) {
  Load("cat\nconcat\ncat cat\n", 8, TLineBreak::CRLF);
  View->MarkSaved();
  View->SetCaretPosition(4);
  View->InsertText("x");
  const std::string Before = View->Text();
  SetOptions(true, false, true);
  Bar->OpenReplace();
  SetPattern("\\bc(a)t\\b");
  Type(Child<QLineEdit>("replaceText"), "d$1g\\n");
  Child<QPushButton>("replaceAllButton")->click();
  EXPECT_EQ(View->Text(), "dag\n\nxconcat\ndag\n dag\n\n");
  EXPECT_EQ(Status(), "3 replaced");
  EXPECT_EQ(Buffer.Style(), TLineBreak::CRLF);
  Finish();
  EXPECT_EQ(Marks().size(), 0u);
  View->Undo();
  EXPECT_EQ(View->Text(), Before);
  EXPECT_TRUE(Buffer.Breaks().empty());
  View->Undo();
  EXPECT_TRUE(View->Model().AtSavePoint());
  View->Redo();
  View->Redo();
  EXPECT_EQ(View->Text(), "dag\n\nxconcat\ndag\n dag\n\n");
  View->Undo();
  View->Undo();
  EXPECT_TRUE(View->Model().AtSavePoint());
  EXPECT_EQ(View->Text(), "cat\nconcat\ncat cat\n");
}

// Beyond the undo history, Replace All asks first: No leaves the text
// alone; Yes replaces and leaves nothing to undo.
TEST_F(TFindBarTest, ReplaceAllBeyondTheUndoLimitAsksFirst) {
  Load(Repeat("word ", 1000));
  View->RunEdit([](TQtEditModel& Model) {
    Model.SetUndoLimit(1000);
    return false;
  });
  View->SetCaretPosition(0);
  View->InsertText("a ");
  Bar->OpenReplace();
  SetPattern("word");
  Type(Child<QLineEdit>("replaceText"), "w");
  for (const auto Answer : {QMessageBox::No, QMessageBox::Yes}) {
    TModalAnswerer Answerer;
    Answerer.Expect([Answer](QWidget* Dialog) {
      auto* Box = qobject_cast<QMessageBox*>(Dialog);
      ASSERT_NE(Box, nullptr);
      EXPECT_NE(Box->text().indexOf("can't be undone"), -1);
      Box->button(Answer)->click();
    });
    Bar->ReplaceAll();
  }
  EXPECT_EQ(View->Text(), "a " + Repeat("w ", 1000));
  EXPECT_FALSE(View->CanUndo());
}

// A long Replace All shows its progress, the window taking no input, and
// its Cancel leaves the text as it was.
TEST_F(TFindBarTest, ALongReplaceAllCanBeCancelled) {
  const std::string Text = Repeat("the quick brown fox jumps over the lazy dog, fox\n", 1 << 19);
  Load(Text);
  Bar->OpenReplace();
  SetPattern("fox");
  Type(Child<QLineEdit>("replaceText"), "coyote");
  Finish();
  // The dialog at once, however fast the machine; and whichever of the two
  // passes (counting what the undo step keeps, then replacing) shows one
  // long enough is cancelled.
  struct TNoDialogDelay {
    TNoDialogDelay() { SetProgressDialogDelay(std::chrono::milliseconds(0)); }
    ~TNoDialogDelay() { SetProgressDialogDelay(std::nullopt); }
  } NoDelay;
  int Cancels = 0;
  QTimer Canceller;
  QObject::connect(&Canceller, &QTimer::timeout, [&Cancels] {
    QWidget* Dialog = QApplication::activeModalWidget();
    if (!Dialog) return;
    for (auto* Button : Dialog->findChildren<QPushButton*>())
      if (Button->text() == "Cancel" && Button->isEnabled()) {
        Button->click();
        ++Cancels;
      }
  });
  Canceller.start(5);
  Bar->ReplaceAll();
  Canceller.stop();
  EXPECT_GT(Cancels, 0);
  EXPECT_TRUE(Buffer.Equals(Text));
  EXPECT_FALSE(View->CanUndo());
  EXPECT_EQ(Status(), "Replace All cancelled");
}

TEST_F(TFindBarTest, GoToLineMovesTheCaretToTheLinesStart) {
  std::string Text;
  for (int i = 1; i <= 1204; ++i) Text += "line " + std::to_string(i) + "\n";
  Load(Text);
  View->SetCaretPosition(Buffer.LineStart(9) + 3);
  for (const bool Accept : {true, false}) {
    TModalAnswerer Answerer;
    Answerer.Expect([Accept](QWidget* Dialog) {
      EXPECT_EQ(Dialog->objectName(), "goToLineDialog");
      EXPECT_EQ(Dialog->windowTitle(), "Go to Line");
      auto* Number = Dialog->findChild<QSpinBox*>("lineNumber");
      ASSERT_NE(Number, nullptr);
      EXPECT_EQ(Number->maximum(), 1205);
      if (Accept) {
        EXPECT_EQ(Number->value(), 10);
        Number->setValue(500);
      }
      bool Labelled = false;
      for (auto* Label : Dialog->findChildren<QLabel*>()) Labelled |= Label->text() == "Line (1–1,205):";
      EXPECT_TRUE(Labelled);
      auto* Buttons = Dialog->findChild<QDialogButtonBox*>();
      Buttons->button(Accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(GoToLine(*View, &Window), Accept);
  }
  EXPECT_EQ(View->CaretPosition(), Buffer.LineStart(499));
  EXPECT_FALSE(View->CaretRect().isEmpty()) << "the line is on screen";
}

}  // namespace
