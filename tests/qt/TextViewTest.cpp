#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "QtTextView.h"
#include "TextBuffer.h"
#include "WindowFixture.h"

namespace {

// One key, or (with Typed) characters typed one key each, or committed at
// once by an input method.
struct TStroke {
  Qt::Key Key = Qt::Key_unknown;
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
  QString Typed = {};
  bool Committed = false;
};

TStroke Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { return {K, M}; }
TStroke Type(const char* Utf8) { return {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(Utf8)}; }
TStroke Commit(const char* Utf8) { return {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(Utf8), true}; }

// A view of its own buffer, shown offscreen.
class TTextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    View.resize(400, 300);
    View.SetBuffer(&Buffer);
    View.OnEdited = [this] { ++Edits; };
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
  }
  void Load(std::string Text, size_t Caret = 0) {
    Buffer.Assign(std::move(Text));
    View.BufferReset();
    View.SetCaretPosition(Caret);
  }
  void Press(const std::vector<TStroke>& Strokes) {
    for (const TStroke& S : Strokes) {
      if (S.Committed) {
        QInputMethodEvent Event;
        Event.setCommitString(S.Typed);
        QApplication::sendEvent(&View, &Event);
      } else if (S.Typed.isEmpty()) {
        QTest::keyClick(&View, S.Key, S.Modifiers);
      } else {
        // Keys of any layout: the text is what counts, not the key code.
        for (QChar C : S.Typed) {
          QKeyEvent Event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(C));
          QApplication::sendEvent(&View, &Event);
        }
      }
    }
  }
  // The caret's rectangle on the viewport; its height is a line's.
  QRect CaretOnViewport() const {
    return View.inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(-View.viewport()->pos());
  }
  uint64_t LinesLaidOutByAPaint() {
    const uint64_t Before = View.LaidOutLines();
    View.viewport()->grab();
    return View.LaidOutLines() - Before;
  }
  void SendMouse(QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
    QMouseEvent Event(Type, QPointF(At), View.viewport()->mapToGlobal(QPointF(At)), Qt::LeftButton, Buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(View.viewport(), &Event);
  }

  TTextBuffer Buffer;  // before the view, which must go first
  TQtTextView View;
  int Edits = 0;
};

TEST_F(TTextViewTest, KeysEditTheBufferInPlace) {
  const Qt::KeyboardModifiers Shift = Qt::ShiftModifier, Ctrl = Qt::ControlModifier;
  const struct {
    const char* Name;
    std::string Text;
    size_t Caret;
    std::vector<TStroke> Strokes;
    std::string Expected;
    size_t ExpectedCaret;
  } Cases[] = {
      {"typing", "x", 1, {Type("ab")}, "xab", 3},
      {"non-ASCII typing", "x", 0, {Type("é中")}, "é中x", 5},
      {"an input method's text", "x", 1, {Commit("日本\r\n")}, "x日本\n", 8},
      {"Backspace joins lines", "ab\ncd", 3, {Key(Qt::Key_Backspace)}, "abcd", 2},
      {"Backspace takes a whole character", "aé", 3, {Key(Qt::Key_Backspace)}, "a", 1},
      {"Delete joins lines", "ab\ncd", 2, {Key(Qt::Key_Delete)}, "abcd", 2},
      {"selection and Delete",
       "hello world",
       0,
       {Key(Qt::Key_End, Shift), Key(Qt::Key_Left, Shift), Key(Qt::Key_Left, Shift), Key(Qt::Key_Delete)},
       "ld",
       0},
      {"typing over a selection", "hello world", 6, {Key(Qt::Key_End, Shift), Type("you")}, "hello you", 9},
      {"Return splits a line", "ab", 1, {Key(Qt::Key_Return)}, "a\nb", 2},
      {"Up and Down keep the column",
       "abcd\nx\nabcd",
       3,
       {Key(Qt::Key_Down), Key(Qt::Key_Down), Type("Z")},
       "abcd\nx\nabcZd",
       11},
      {"Home and End", "one\ntwo", 5, {Key(Qt::Key_Home), Type("<"), Key(Qt::Key_End), Type(">")}, "one\n<two>", 9},
      {"Ctrl+Home and Ctrl+End",
       "one\ntwo",
       5,
       {Key(Qt::Key_Home, Ctrl), Type("<"), Key(Qt::Key_End, Ctrl), Type(">")},
       "<one\ntwo>",
       9},
      {"Shift+Down selects a line", "one\ntwo\n", 0, {Key(Qt::Key_Down, Shift), Key(Qt::Key_Backspace)}, "two\n", 0},
      {"select all, then type", "a\nb\nc", 1, {Key(Qt::Key_A, Ctrl), Type("q")}, "q", 1},
      {"Ctrl+Backspace takes a word", "one two", 7, {Key(Qt::Key_Backspace, Ctrl)}, "one ", 4},
      {"NUL bytes stay as they are", std::string("a\0b", 3), 3, {Type("c")}, std::string("a\0bc", 4), 4},
      {"Left and Right step over a character",
       "é",
       0,
       {Key(Qt::Key_Right), Type("|"), Key(Qt::Key_Left), Key(Qt::Key_Left), Type("<")},
       "<é|",
       1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Load(Case.Text, Case.Caret);
    Edits = 0;
    Press(Case.Strokes);
    EXPECT_EQ(Buffer.Text(), Case.Expected);
    EXPECT_EQ(View.CaretPosition(), Case.ExpectedCaret);
    EXPECT_GT(Edits, 0);
  }
}

TEST_F(TTextViewTest, UndoAndRedoWalkTheEditsTypingBeingOneStep) {
  Load("start", 5);
  Press({Type(" one"), Key(Qt::Key_Backspace), Type("e")});
  Edits = 0;
  const struct {
    TStroke Stroke;
    std::string Expected;
  } Steps[] = {
      {Key(Qt::Key_Z, Qt::ControlModifier), "start on"},
      {Key(Qt::Key_Z, Qt::ControlModifier), "start one"},
      {Key(Qt::Key_Z, Qt::ControlModifier), "start"},
      {Key(Qt::Key_Z, Qt::ControlModifier), "start"},  // nothing left to undo
      {Key(Qt::Key_Y, Qt::ControlModifier), "start one"},
      {Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), "start on"},
  };
  for (const auto& Step : Steps) {
    Press({Step.Stroke});
    EXPECT_EQ(Buffer.Text(), Step.Expected);
  }
  EXPECT_EQ(Edits, 5);
  // A new edit drops what was undone.
  Press({Key(Qt::Key_Z, Qt::ControlModifier), Type("!"), Key(Qt::Key_Y, Qt::ControlModifier)});
  EXPECT_EQ(Buffer.Text(), "start one!");
}

TEST_F(TTextViewTest, CutCopyAndPasteGoThroughTheClipboard) {
  QGuiApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\rthree"));
  Load("[]", 1);
  Press({Key(Qt::Key_V, Qt::ControlModifier)});
  EXPECT_EQ(Buffer.Text(), "[one\ntwo\nthree]");
  Press({Key(Qt::Key_Z, Qt::ControlModifier)});
  EXPECT_EQ(Buffer.Text(), "[]");

  Load("abc déf", 0);
  Press({Key(Qt::Key_End, Qt::ShiftModifier), Key(Qt::Key_X, Qt::ControlModifier)});
  EXPECT_EQ(Buffer.Text(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc déf"));
  Press({Key(Qt::Key_V, Qt::ControlModifier), Key(Qt::Key_A, Qt::ControlModifier), Key(Qt::Key_C, Qt::ControlModifier),
         Key(Qt::Key_End, Qt::ControlModifier), Key(Qt::Key_V, Qt::ControlModifier)});
  EXPECT_EQ(Buffer.Text(), "abc défabc déf");
}

TEST_F(TTextViewTest, AClickPlacesTheCaretAndADragSelects) {
  Load("abc\ndef", 0);
  const QPoint Start = CaretOnViewport().center();
  View.SetCaretPosition(5);
  const QPoint Middle = CaretOnViewport().center();
  View.SetCaretPosition(0);

  SendMouse(QEvent::MouseButtonPress, Middle, Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, Middle, Qt::NoButton);
  EXPECT_EQ(View.CaretPosition(), 5u);

  SendMouse(QEvent::MouseButtonPress, Start, Qt::LeftButton);
  SendMouse(QEvent::MouseMove, Middle, Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, Middle, Qt::NoButton);
  EXPECT_EQ(View.SelectedText(), "abc\nd");
}

TEST_F(TTextViewTest, AMillionLinesLoadWithoutLayoutAndAPaintLaysOutAScreenful) {
  std::string Big;
  for (int i = 0; i < 1'000'000; ++i) Big += "line " + std::to_string(i) + "\n";
  const size_t Size = Big.size();
  const uint64_t Before = View.LaidOutLines();
  Load(std::move(Big));
  EXPECT_EQ(View.LaidOutLines(), Before);
  EXPECT_EQ(Buffer.LineCount(), 1'000'001u);

  const uint64_t Screenful = static_cast<uint64_t>(View.viewport()->height() / CaretOnViewport().height()) + 1;
  EXPECT_GT(LinesLaidOutByAPaint(), 0u);
  EXPECT_LE(LinesLaidOutByAPaint(), Screenful);
  View.verticalScrollBar()->setValue(500'000);
  EXPECT_LE(LinesLaidOutByAPaint(), Screenful);

  Press({Key(Qt::Key_End, Qt::ControlModifier), Type("x")});
  EXPECT_EQ(Buffer.Size(), Size + 1);
  EXPECT_EQ(View.FirstVisibleLine() + Screenful, 1'000'001u + 1);
  EXPECT_LE(LinesLaidOutByAPaint(), Screenful);
}

TEST_F(TTextViewTest, ALongLineScrollsSideways) {
  Load(std::string(2'000'000, 'a') + "\nshort", 0);
  Press({Key(Qt::Key_End)});
  EXPECT_EQ(View.CaretPosition(), 2'000'000u);
  EXPECT_GT(View.horizontalScrollBar()->value(), 1'000'000);
  EXPECT_TRUE(View.viewport()->rect().contains(CaretOnViewport().center()));
  EXPECT_EQ(LinesLaidOutByAPaint(), 2u);
}

TEST_F(TWindowTest, TheMemoShowsItsOwnTextAndTabMovesTheFocusOn) {
  ShowWindow();
  auto* View = WidgetOf<TQtTextView>(Form->Memo1);
  EXPECT_EQ(View->Buffer(), &Form->Memo1->Buffer());
  EXPECT_TRUE(View->hasFocus());
  QTest::keyClick(View, Qt::Key_Tab);
  EXPECT_EQ(Form->Memo1->Text(), "");
  EXPECT_TRUE(WidgetOf<QWidget>(Form->CheckBox1)->hasFocus());
}

TEST_F(TWindowTest, NulBytesAndLineBreaksSurviveAnEditAndASave) {
  const auto Name = MakeFile("nul.txt", std::string("a\0b\r\nc", 6));
  WriteRecentList({Name});
  ShowWindow();
  auto* View = WidgetOf<TQtTextView>(Form->Memo1);
  QTest::keyClick(View, Qt::Key_1, Qt::AltModifier);
  ASSERT_EQ(Form->Memo1->Text(), std::string("a\0b\nc", 5));
  QTest::keyClick(View, Qt::Key_End);
  QTest::keyClicks(View, "!");
  EXPECT_TRUE(Form->Orvane->FileChanged);
  QTest::keyClick(View, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadAll(Name), std::string("a\0b!\r\nc", 7));
  EXPECT_FALSE(Form->Orvane->FileChanged);
}

}  // namespace
