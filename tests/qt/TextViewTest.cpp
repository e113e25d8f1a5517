#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <QTextCharFormat>
#include <QTextLayout>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "QtEditModel.h"
#include "QtLineLayouts.h"
#include "QtTextView.h"
#include "TextBuffer.h"
#include "WindowFixture.h"

using namespace orvane;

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
  // From the caret's row on, where Home and End go on each row, until the
  // caret reaches End or after Rows rows.
  std::vector<std::pair<size_t, size_t>> RowsFromCaret(size_t End, size_t Rows) {
    std::vector<std::pair<size_t, size_t>> Shown;
    for (size_t Row = 0; Row < Rows; ++Row) {
      Press({Key(Qt::Key_Home)});
      const size_t Start = View.CaretPosition();
      Press({Key(Qt::Key_End)});
      Shown.emplace_back(Start, View.CaretPosition());
      if (View.CaretPosition() >= End) break;
      Press({Key(Qt::Key_Down)});
    }
    return Shown;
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

  // A copy is the text as it was, whatever the document does after; any
  // program reads it as plain text.
  Load("line one\nline two", 0);
  Press({Key(Qt::Key_A, Qt::ControlModifier), Key(Qt::Key_C, Qt::ControlModifier), Type("x")});
  EXPECT_EQ(Buffer.Text(), "x");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("line one\nline two"));
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")),
            QByteArray("line one\nline two"));
  Press({Key(Qt::Key_V, Qt::ControlModifier)});
  EXPECT_EQ(Buffer.Text(), "xline one\nline two");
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

// One, two or three clicks, then a drag or none: characters, words, or
// whole lines with their breaks, as in Qt's editor, whichever way the drag goes.
TEST_F(TTextViewTest, ClicksSelectCharactersWordsOrLinesAndADragExtendsByThem) {
  const std::string Text = "alpha beta gamma\ndelta epsilon zeta\neta theta iota\n";
  const size_t InBeta = 7, InEpsilon = 24, InTheta = 41;
  struct TCase {
    int Clicks;
    size_t From;
    std::optional<size_t> DragTo;
    const char* Selected;
  };
  const TCase Cases[] = {
      {1, InBeta, std::nullopt, ""},
      {1, InBeta, InTheta, "eta gamma\ndelta epsilon zeta\neta t"},
      {1, InEpsilon, InBeta, "eta gamma\ndelta e"},
      {2, InBeta, std::nullopt, "beta"},
      {2, InBeta, InTheta, "beta gamma\ndelta epsilon zeta\neta theta"},
      {2, InEpsilon, InBeta, "beta gamma\ndelta epsilon"},
      {3, InBeta, std::nullopt, "alpha beta gamma\n"},
      {3, InBeta, InTheta, "alpha beta gamma\ndelta epsilon zeta\neta theta iota\n"},
      {3, InEpsilon, InBeta, "alpha beta gamma\ndelta epsilon zeta\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Clicks << " clicks at " << C.From << ", drag to "
                                    << (C.DragTo ? std::to_string(*C.DragTo) : "nowhere"));
    Load(Text, 0);
    // Just inside a character's left edge, where a click puts the caret before it.
    auto At = [this](size_t Pos) {
      const QRect Box = View.CharacterRect(Pos);
      return QPoint(Box.left() + 1, Box.center().y());
    };
    const QPoint Click = At(C.From);
    for (int i = 1; i <= C.Clicks; ++i) {
      SendMouse(QEvent::MouseButtonPress, Click, Qt::LeftButton);
      if (i == 2) SendMouse(QEvent::MouseButtonDblClick, Click, Qt::LeftButton);
      if (i < C.Clicks) SendMouse(QEvent::MouseButtonRelease, Click, Qt::NoButton);
    }
    if (C.DragTo) SendMouse(QEvent::MouseMove, At(*C.DragTo), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, C.DragTo ? At(*C.DragTo) : Click, Qt::NoButton);
    EXPECT_EQ(View.SelectedText(), C.Selected);
    // A backward drag leaves the caret at the selection's start.
    if (C.DragTo && *C.DragTo < C.From) {
      EXPECT_EQ(View.CaretPosition(), View.SelectionStart());
    }
    if (!C.DragTo && C.Clicks == 1) {
      EXPECT_EQ(View.CaretPosition(), C.From);
    }
  }
}

// A third click long after a double-click is a click again.
TEST_F(TTextViewTest, AThirdClickAfterTheDoubleClickTimeIsASingleClick) {
  Load("alpha beta\ngamma", 0);
  const QRect Box = View.CharacterRect(7);
  const QPoint Click(Box.left() + 1, Box.center().y());
  SendMouse(QEvent::MouseButtonPress, Click, Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, Click, Qt::NoButton);
  SendMouse(QEvent::MouseButtonPress, Click, Qt::LeftButton);
  SendMouse(QEvent::MouseButtonDblClick, Click, Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, Click, Qt::NoButton);
  EXPECT_EQ(View.SelectedText(), "beta");
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  SendMouse(QEvent::MouseButtonPress, Click, Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, Click, Qt::NoButton);
  EXPECT_EQ(View.SelectedText(), "");
  EXPECT_EQ(View.CaretPosition(), 7u);
}

// Held past the bottom, the top or (unwrapped) the right edge without moving, the pointer keeps
// the view scrolling and the selection growing, a line at a time or more,
// until the text ends; releasing the button stops it.
TEST_F(TTextViewTest, ADragHeldPastAnEdgeKeepsScrollingAndSelecting) {
  for (bool Wrap : {true, false}) {
    SCOPED_TRACE(Wrap ? "wrapped" : "unwrapped");
    View.SetWrapLines(Wrap);
    std::string Text;
    for (int i = 0; i < 500; ++i) Text += "line " + std::to_string(i) + "\n";
    Load(Text, 0);
    auto WaitFor = [](const std::function<bool()>& Done) {
      QElapsedTimer Clock;
      Clock.start();
      while (!Done() && Clock.elapsed() < 10'000) QTest::qWait(10);
      return Done();
    };
    const int Height = View.viewport()->height();
    SendMouse(QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton);
    SendMouse(QEvent::MouseMove, QPoint(2, Height + 80), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return View.CaretPosition() == Text.size(); })) << View.CaretPosition();
    EXPECT_EQ(View.SelectionStart(), 0u);
    EXPECT_GT(View.FirstVisibleLine(), 400u);

    SendMouse(QEvent::MouseMove, QPoint(2, -80), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return View.FirstVisibleLine() == 0; })) << View.FirstVisibleLine();
    SendMouse(QEvent::MouseButtonRelease, QPoint(2, -80), Qt::NoButton);
    const size_t Caret = View.CaretPosition();
    EXPECT_LT(Caret, 20u);
    QTest::qWait(100);
    EXPECT_EQ(View.CaretPosition(), Caret);
    View.verticalScrollBar()->setValue(View.verticalScrollBar()->maximum() / 2);
    EXPECT_GE(View.FirstVisibleLine(), 200u);
    EXPECT_LE(View.FirstVisibleLine(), 300u);
  }
  // Unwrapped, past the right edge: sideways to the line's end.
  Load(std::string(5000, 'a') + "\nb", 0);
  SendMouse(QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton);
  SendMouse(QEvent::MouseMove, QPoint(View.viewport()->width() + 80, 10), Qt::LeftButton);
  QElapsedTimer Clock;
  Clock.start();
  while (View.CaretPosition() != 5000 && Clock.elapsed() < 10'000) QTest::qWait(10);
  SendMouse(QEvent::MouseButtonRelease, QPoint(View.viewport()->width() + 80, 10), Qt::NoButton);
  EXPECT_EQ(View.CaretPosition(), 5000u);
  EXPECT_EQ(View.SelectionStart(), 0u);
  EXPECT_GT(View.horizontalScrollBar()->value(), 1000);
}

TEST_F(TTextViewTest, AMillionLinesLoadWithoutLayoutAndAPaintLaysOutAScreenful) {
  std::string Big;
  for (int i = 0; i < 1'000'000; ++i) Big += "line " + std::to_string(i) + "\n";
  const size_t Size = Big.size();
  const uint64_t Before = View.LaidOutLines();
  const uint64_t Screenful = static_cast<uint64_t>(View.viewport()->height() / CaretOnViewport().height()) + 1;
  Load(std::move(Big));
  // At most the caret's line and, for the scroll bar's end, the last screenful.
  EXPECT_LE(View.LaidOutLines(), Before + 1 + Screenful);
  EXPECT_EQ(Buffer.LineCount(), 1'000'001u);

  EXPECT_GT(LinesLaidOutByAPaint(), 0u);
  EXPECT_LE(LinesLaidOutByAPaint(), Screenful);
  View.verticalScrollBar()->setValue(500'000);
  EXPECT_LE(LinesLaidOutByAPaint(), Screenful);

  Press({Key(Qt::Key_End, Qt::ControlModifier), Type("x")});
  EXPECT_EQ(Buffer.Size(), Size + 1);
  EXPECT_EQ(View.FirstVisibleLine() + Screenful, 1'000'001u + 1);
  EXPECT_LE(LinesLaidOutByAPaint(), Screenful);
}

// Wrapped, the vertical scroll bar ends where the last row is at the
// bottom (a text that fits does not scroll), and inside one long line it
// shows and sets the position within the line.
TEST_F(TTextViewTest, TheWrappedScrollBarEndsAtTheLastScreenfulAndReachesIntoALongLine) {
  ASSERT_TRUE(View.WrapLines());
  QScrollBar* Bar = View.verticalScrollBar();
  auto Wheel = [this](int Notches) {
    const QPointF At(50, 50);
    QWheelEvent Event(At, View.viewport()->mapToGlobal(At), QPoint(), QPoint(0, -120 * Notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View.viewport(), &Event);
  };
  auto TopPos = [this] { return View.PositionAt(QPoint(6, 6)); };
  const int Height = View.viewport()->height();

  // A text that fits: nothing to scroll, by the bar or the wheel.
  Load("one\ntwo\nthree words that are short\n");
  EXPECT_EQ(Bar->maximum(), 0);
  Wheel(3);
  EXPECT_EQ(TopPos(), 0u);

  // Many lines: at the bar's end, the last line sits on the bottom row;
  // the wheel goes no further.
  std::string Lines;
  for (int i = 0; i < 100; ++i) Lines += "line " + std::to_string(i) + "\n";
  Load(Lines + "end");
  Bar->setValue(Bar->maximum());
  const QRect End = View.CharacterRect(Buffer.Size());
  ASSERT_FALSE(End.isEmpty());
  EXPECT_GT(End.bottom(), Height - 2 * End.height());
  EXPECT_LE(End.bottom(), Height);
  const size_t Top = TopPos();
  Wheel(5);
  EXPECT_EQ(TopPos(), Top);
  Press({Key(Qt::Key_End, Qt::ControlModifier), Key(Qt::Key_Home, Qt::ControlModifier),
         Key(Qt::Key_End, Qt::ControlModifier)});
  EXPECT_EQ(Bar->value(), Bar->maximum());
  // Wrapping off and on again, the same lines stay on screen.
  View.SetCaretPosition(Lines.find("line 50\n"));
  const size_t First = View.FirstVisibleLine();
  ASSERT_GT(First, 0u);
  View.SetWrapLines(false);
  EXPECT_EQ(View.FirstVisibleLine(), First);
  View.SetWrapLines(true);
  EXPECT_EQ(View.FirstVisibleLine(), First);

  // One long wrapped line: the bar's middle is the line's middle, its end
  // the line's end, an arrow a row; the caret's moves move the handle.
  std::string Long;
  while (Long.size() < 400'000) Long += "lorem ipsum dolor sit amet ";
  Load(Long);
  ASSERT_GT(Bar->maximum(), 0);
  Bar->setValue(Bar->maximum() / 2);
  EXPECT_NEAR(static_cast<double>(TopPos()), Long.size() / 2.0, Long.size() * 0.02);
  const size_t Middle = TopPos();
  Bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_GT(TopPos(), Middle);
  EXPECT_LT(TopPos(), Middle + 200);
  Bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(TopPos(), Middle);
  Bar->setValue(Bar->maximum());
  EXPECT_FALSE(View.CharacterRect(Buffer.Size()).isEmpty());
  View.SetCaretPosition(Long.size() / 4);
  EXPECT_NEAR(Bar->value(), Bar->maximum() / 4.0, Bar->maximum() * 0.02);
  Press({Key(Qt::Key_Home, Qt::ControlModifier)});
  EXPECT_EQ(Bar->value(), 0);
}

TEST_F(TTextViewTest, ALongLineScrollsSideways) {
  View.SetWrapLines(false);
  Load(std::string(2'000'000, 'a') + "\nshort", 0);
  Press({Key(Qt::Key_End)});
  EXPECT_EQ(View.CaretPosition(), 2'000'000u);
  EXPECT_GT(View.horizontalScrollBar()->value(), 1'000'000);
  EXPECT_TRUE(View.viewport()->rect().contains(CaretOnViewport().center()));
  // The pieces of the long line on screen and the short line, no more.
  View.horizontalScrollBar()->setValue(View.horizontalScrollBar()->value() / 2);
  EXPECT_LE(LinesLaidOutByAPaint(), 4u);
}

// Tab types a tab, as in Qt's own editor; Ctrl+Tab moves the focus on and
// Ctrl+Shift+Tab back, so a Space after Tab never reaches a check box.
// The right-click menu: each entry enabled only when it applies.
TEST_F(TTextViewTest, TheContextMenuOffersWhatApplies) {
  auto Entries = [this] {
    std::map<QString, bool> Enabled;
    const std::unique_ptr<QMenu> Menu = View.CreateContextMenu();
    for (QAction* Action : Menu->actions())
      if (!Action->isSeparator()) Enabled[Action->text().remove(QLatin1Char('&'))] = Action->isEnabled();
    return Enabled;
  };
  auto Trigger = [this](const QString& Text) {
    const std::unique_ptr<QMenu> Menu = View.CreateContextMenu();
    for (QAction* Action : Menu->actions())
      if (Action->text().remove(QLatin1Char('&')) == Text) Action->trigger();
  };
  QGuiApplication::clipboard()->clear();
  Load("");
  std::map<QString, bool> Expected{{"Undo", false},  {"Redo", false},   {"Cut", false},        {"Copy", false},
                                   {"Paste", false}, {"Delete", false}, {"Select All", false}, {"Wrap Lines", true}};
  EXPECT_EQ(Entries(), Expected);

  Press({Type("one two")});
  Expected["Undo"] = Expected["Select All"] = true;
  EXPECT_EQ(Entries(), Expected);

  Trigger(QStringLiteral("Select All"));
  Expected["Cut"] = Expected["Copy"] = Expected["Delete"] = true;
  Expected["Select All"] = false;
  EXPECT_EQ(Entries(), Expected);

  Trigger(QStringLiteral("Cut"));
  EXPECT_EQ(Buffer.Text(), "");
  Expected = {{"Undo", true},  {"Redo", false},   {"Cut", false},        {"Copy", false},
              {"Paste", true}, {"Delete", false}, {"Select All", false}, {"Wrap Lines", true}};
  EXPECT_EQ(Entries(), Expected);
  Trigger(QStringLiteral("Paste"));
  Trigger(QStringLiteral("Undo"));
  EXPECT_EQ(Buffer.Text(), "");
  EXPECT_TRUE(Entries()[QStringLiteral("Redo")]);
  Trigger(QStringLiteral("Redo"));
  EXPECT_EQ(Buffer.Text(), "one two");

  Trigger(QStringLiteral("Wrap Lines"));
  EXPECT_FALSE(View.WrapLines());
  Trigger(QStringLiteral("Wrap Lines"));
  EXPECT_TRUE(View.WrapLines());
}

// Wrapped, End goes to the end of the row on screen and Down to the next
// row of the same line; the scroll bar still counts lines.
TEST_F(TTextViewTest, LinesWrapAtTheViewsWidthUnlessTurnedOff) {
  ASSERT_TRUE(View.WrapLines());
  std::string Words;
  for (int i = 0; i < 200; ++i) Words += "word" + std::to_string(i) + " ";
  Load(Words + "\nlast");
  EXPECT_EQ(View.horizontalScrollBar()->maximum(), 0);
  Press({Key(Qt::Key_End)});
  const size_t RowEnd = View.CaretPosition();
  EXPECT_GT(RowEnd, 10u);
  EXPECT_LT(RowEnd, 200u);
  EXPECT_EQ(Words[RowEnd], ' ');  // before the blank the row broke at
  Press({Key(Qt::Key_Down), Key(Qt::Key_Home)});
  EXPECT_EQ(View.CaretPosition(), RowEnd + 1);
  EXPECT_EQ(CaretOnViewport().y(), 2 * CaretOnViewport().height() - CaretOnViewport().height() + 4);

  View.SetWrapLines(false);
  View.SetCaretPosition(0);
  Press({Key(Qt::Key_End)});
  EXPECT_EQ(View.CaretPosition(), Words.size());
  EXPECT_GT(View.horizontalScrollBar()->maximum(), 1000);
  Press({Key(Qt::Key_Down)});
  EXPECT_EQ(Buffer.LineOf(View.CaretPosition()), 1u);
}

// The scroll bar reaches the end of a line of tabs once it is on screen.
TEST_F(TTextViewTest, TheScrollBarReachesTheEndOfALineOfTabs) {
  View.SetWrapLines(false);
  Load(std::string(150, '\t') + "end");
  View.viewport()->grab();
  View.horizontalScrollBar()->setValue(View.horizontalScrollBar()->maximum());
  View.SetCaretPosition(Buffer.Size());
  const QRect Caret = CaretOnViewport();
  EXPECT_TRUE(View.viewport()->rect().contains(Caret.center()));
  EXPECT_GT(View.horizontalScrollBar()->maximum(), 150 * View.TabStop() * 0.9);
}

// Characters with no glyph (the C1 controls a Windows-1252 file's 0x81 or
// 0x9D gives, the line and paragraph separators) show as boxes: each Right
// over one moves the caret visibly, something is drawn where it stands, and
// the text after it stays on its row.
TEST_F(TTextViewTest, EveryControlAndSeparatorCharacterShowsOneForOne) {
  const struct {
    const char* Name;
    std::string Special;
  } Cases[] = {
      {"U+0080", "\xC2\x80"}, {"U+0081", "\xC2\x81"},     {"U+008D", "\xC2\x8D"},     {"U+009D", "\xC2\x9D"},
      {"U+009F", "\xC2\x9F"}, {"U+2028", "\xE2\x80\xA8"}, {"U+2029", "\xE2\x80\xA9"}, {"NUL", std::string(1, '\0')},
  };
  for (bool Wrap : {true, false}) {
    View.SetWrapLines(Wrap);
    for (const auto& C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + (Wrap ? " wrapped" : " unwrapped"));
      Load("a" + C.Special + "b" + C.Special + C.Special + "c\nnext");
      std::vector<QRect> Carets{CaretOnViewport()};
      for (int i = 0; i < 6; ++i) {
        Press({Key(Qt::Key_Right)});
        Carets.push_back(CaretOnViewport());
      }
      EXPECT_EQ(View.CaretPosition(), 3 + 3 * C.Special.size());
      for (size_t i = 1; i < Carets.size(); ++i) {
        EXPECT_EQ(Carets[i].y(), Carets[0].y()) << "after " << i << " presses";
        EXPECT_GE(Carets[i].x() - Carets[i - 1].x(), 4) << "after " << i << " presses";
      }
      // Ink between the caret's stops around the special character.
      const QImage Shot = View.viewport()->grab().toImage();
      const QColor Base = View.palette().color(QPalette::Base);
      int Ink = 0;
      for (int x = Carets[1].x() + 1; x < Carets[2].x(); ++x)
        for (int y = Carets[1].top(); y <= Carets[1].bottom(); ++y)
          if (Shot.pixelColor(x, y) != Base) ++Ink;
      EXPECT_GT(Ink, 4);
      Press({Key(Qt::Key_Down)});
      EXPECT_EQ(Buffer.LineOf(View.CaretPosition()), 1u);
    }
  }
}

// A right-to-left paragraph (by its first strong character) starts at the
// right margin, wrapped or not, its last wrapped row too; the caret and a
// click follow it, and a left-to-right line stays at the left.
TEST_F(TTextViewTest, RightToLeftParagraphsAlignRight) {
  std::string Paragraph;
  for (int i = 0; i < 40; ++i) Paragraph += "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D ";
  const struct {
    const char* Name;
    std::string Line;
  } Cases[] = {
      {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
      {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85"},
      {"Arabic after a neutral", "- \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 abc"},
      {"a wrapped Hebrew paragraph", Paragraph + "\xD7\xA9"},
  };
  const int Right = View.viewport()->width() - 4;
  for (bool Wrap : {true, false}) {
    View.SetWrapLines(Wrap);
    for (const auto& C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + (Wrap ? " wrapped" : " unwrapped"));
      if (!Wrap && C.Line.size() > 200) continue;
      Load(C.Line + "\nabc");
      // The start of the line's last row on screen.
      View.SetCaretPosition(Buffer.LineEnd(0));
      Press({Key(Qt::Key_Home)});
      const QRect Start = CaretOnViewport();
      EXPECT_GE(Start.x(), Right - 3);
      EXPECT_LE(Start.x(), Right);
      // A click just inside the right margin lands at that row's start.
      const size_t RowStart = View.CaretPosition();
      View.SetCaretPosition(Buffer.LineEnd(0));
      SendMouse(QEvent::MouseButtonPress, QPoint(Right - 1, Start.center().y()), Qt::LeftButton);
      SendMouse(QEvent::MouseButtonRelease, QPoint(Right - 1, Start.center().y()), Qt::NoButton);
      EXPECT_EQ(View.CaretPosition(), RowStart);
      // The left-to-right line below stays at the left margin.
      View.SetCaretPosition(Buffer.LineStart(1));
      EXPECT_EQ(CaretOnViewport().x(), 4);
    }
  }
}

// After a wheel notch into a wrapped paragraph, nothing of the row above the
// first one shown is drawn in the top margin.
TEST_F(TTextViewTest, TheTopMarginStaysEmptyAfterAWheelNotchIntoAParagraph) {
  std::string Words;
  for (int i = 0; i < 300; ++i) Words += "Wgjy" + std::to_string(i) + " ";
  Load(Words);
  const QPointF At(50, 50);
  QWheelEvent Wheel(At, View.viewport()->mapToGlobal(At), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(View.viewport(), &Wheel);
  ASSERT_EQ(View.FirstVisibleLine(), 0u);
  const QImage Shot = View.viewport()->grab().toImage();
  const QColor Base = View.palette().color(QPalette::Base);
  int Ink = 0, Below = 0;
  for (int x = 0; x < Shot.width(); ++x) {
    for (int y = 0; y < 4; ++y)
      if (Shot.pixelColor(x, y) != Base) ++Ink;
    for (int y = 4; y < 20; ++y)
      if (Shot.pixelColor(x, y) != Base) ++Below;
  }
  EXPECT_EQ(Ink, 0);
  EXPECT_GT(Below, 0);
}

// A long line: only pieces around the caret are laid out, and keys after End
// stay cheap. Wrapped, End stays on the caret's row.
TEST_F(TTextViewTest, KeysAtTheEndOfAVeryLongLineLayOutOnlyAroundTheCaret) {
  for (bool Wrap : {false, true}) {
    SCOPED_TRACE(Wrap ? "wrapped" : "unwrapped");
    View.SetWrapLines(Wrap);
    Load(std::string(8'000'000, 'x'));
    const uint64_t Before = View.LaidOutLines();
    Press({Key(Qt::Key_End)});
    // Wrapped, the end of the first row on screen.
    EXPECT_EQ(View.CaretPosition() < 1000u, Wrap) << View.CaretPosition();
    Press({Type("0123456789")});
    View.viewport()->grab();
    // A few layouts a key, those that find where pieces begin included:
    // not the pieces at the line's far end, whose rows the scroll bar's
    // range asks for.
    EXPECT_LE(View.LaidOutLines() - Before, 3u * 11);
    EXPECT_EQ(Buffer.Size(), 8'000'010u);
    EXPECT_TRUE(View.viewport()->rect().contains(CaretOnViewport().center()));
  }
}

// Across the pieces a long line is laid out in, a click lands where the
// caret is drawn, in any script.
TEST_F(TTextViewTest, AClickOnALongMixedLineLandsWhereTheCaretShows) {
  for (bool Wrap : {false, true}) {
    SCOPED_TRACE(Wrap ? "wrapped" : "unwrapped");
    View.SetWrapLines(Wrap);
    std::string Line;
    while (Line.size() < 60'000) Line += "abc \u4E2D\u6587 \u05E9\u05DC\u05D5\u05DD e\u0301 ";
    Load(Line + "\nnext");
    const std::string Text = Buffer.Text();
    for (size_t Target : {size_t{5}, size_t{4094}, size_t{4100}, size_t{20'000}, size_t{40'000}, Line.size()}) {
      View.SetCaretPosition(Target);
      const size_t Pos = View.CaretPosition();
      View.SetCaretPosition(Pos);  // the next stop the model allows
      const QRect Caret = CaretOnViewport();
      ASSERT_TRUE(View.viewport()->rect().contains(Caret.center())) << Target;
      SendMouse(QEvent::MouseButtonPress, Caret.center(), Qt::LeftButton);
      SendMouse(QEvent::MouseButtonRelease, Caret.center(), Qt::NoButton);
      EXPECT_EQ(CaretOnViewport(), Caret) << Target;
    }
  }
}

// Without wrapping, a line over a piece long runs its pieces in its
// direction, a right-to-left one from its right end: every caret stop sits
// where a layout of the whole line puts it, measured from the line's
// start, across the cuts, by keys and by clicks.
TEST_F(TTextViewTest, TheLaidOutPiecesOfALongLineReadInItsDirection) {
  const struct {
    const char* Name;
    const char *Opening, *Closing, *Filler;
    bool RightToLeft = true;
  } Scripts[] = {
      {"Arabic", "\xD8\xAC\xD9\x85\xD9\x84\xD8\xA9 \xD8\xB1\xD9\x82\xD9\x85",
       "\xD8\xAA\xD9\x86\xD8\xAA\xD9\x87\xD9\x8A \xD9\x87\xD9\x86\xD8\xA7", "\xD8\xA8"},
      {"Hebrew", "\xD7\x9E\xD7\xA9\xD7\xA4\xD7\x98 \xD7\x9E\xD7\xA1\xD7\xA4\xD7\xA8",
       "\xD7\xA0\xD7\x92\xD7\x9E\xD7\xA8 \xD7\x9B\xD7\x90\xD7\x9F", "\xD7\x91"},
      {"Latin", "Sentence number", "ends here", "x", false},
  };
  View.SetWrapLines(false);
  for (const auto& S : Scripts) {
    for (size_t Size : {size_t{4097}, size_t{8193}}) {
      SCOPED_TRACE(std::string(S.Name) + " " + std::to_string(Size));
      // Numbered sentences, then filler letters to the size.
      std::string Line;
      std::vector<size_t> Stops;
      for (int n = 1;; ++n) {
        const std::string Sentence = std::string(S.Opening) + " " + std::to_string(n) + " " + S.Closing + ". ";
        if (Line.size() + Sentence.size() + 3 > Size) break;
        Stops.push_back(Line.size());
        Line += Sentence;
      }
      while (Line.size() + 2 <= Size) Line += S.Filler;
      while (Line.size() < Size) Line += ".";
      // Around each cut, a character at a time.
      for (size_t Cut = 4096; Cut < Size; Cut += 4096)
        for (size_t Pos = Cut - 6; Pos <= Cut + 6 && Pos <= Size; ++Pos)
          if ((static_cast<unsigned char>(Line[Pos]) & 0xC0) != 0x80) Stops.push_back(Pos);
      Stops.push_back(Size);
      Load(Line + "\nabc");

      QTextLayout Whole(QString::fromUtf8(Line), View.font());
      QTextOption Option;
      Option.setTextDirection(S.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
      Whole.setTextOption(Option);
      Whole.beginLayout();
      QTextLine Row = Whole.createLine();
      Row.setLineWidth(1'000'000);
      Whole.endLayout();
      auto FromStartInWhole = [&](size_t Pos) {
        const auto Index = static_cast<int>(QString::fromUtf8(Line.substr(0, Pos)).size());
        return Row.cursorToX(0) - Row.cursorToX(Index);
      };
      auto CaretX = [&] { return CaretOnViewport().x() + View.horizontalScrollBar()->value(); };
      // Once every piece is laid out, nothing moves any more.
      for (size_t Pos : Stops) View.SetCaretPosition(Pos);
      View.SetCaretPosition(0);
      const int Start = CaretX();
      for (size_t Pos : Stops) {
        View.SetCaretPosition(Pos);
        ASSERT_EQ(View.CaretPosition(), Pos);
        EXPECT_NEAR(Start - CaretX(), FromStartInWhole(Pos), 12) << Pos;
      }
      if (S.RightToLeft) {
        EXPECT_NEAR(CaretX(), 0, 12) << "the line's end at its left";
      }
      // Left reads on in a right-to-left line, Right in a left-to-right one,
      // across the cut.
      View.SetCaretPosition(4096 - 6);
      while (View.CaretPosition() < 4096 + 6 && View.CaretPosition() < Size) {
        const size_t Before = View.CaretPosition();
        Press({Key(S.RightToLeft ? Qt::Key_Left : Qt::Key_Right)});
        ASSERT_GT(View.CaretPosition(), Before);
        EXPECT_NEAR(Start - CaretX(), FromStartInWhole(View.CaretPosition()), 12) << View.CaretPosition();
        EXPECT_TRUE(View.viewport()->rect().contains(CaretOnViewport().center()));
      }
      // A click on a caret stop lands there.
      for (size_t Pos : {Stops[1], size_t{4094}, size_t{4096}, size_t{4098}, Size - 90}) {
        View.SetCaretPosition(Pos);
        const size_t Stop = View.CaretPosition();
        const QRect Caret = CaretOnViewport();
        SendMouse(QEvent::MouseButtonPress, Caret.center(), Qt::LeftButton);
        SendMouse(QEvent::MouseButtonRelease, Caret.center(), Qt::NoButton);
        EXPECT_EQ(View.CaretPosition(), Stop) << Pos;
      }
    }
  }
}

// Words of a script, Size bytes exactly: whole words, then dots.
std::string Words(size_t Size, const std::string& Text =
                                   "the quick brown fox jumps over seventeen lazy dogs while "
                                   "wizards box ") {
  std::string Out;
  for (size_t At = 0; Out.size() < Size;) {
    const size_t Space = Text.find(' ', At);
    const std::string Word = Text.substr(At, Space + 1 - At);
    if (Out.size() + Word.size() > Size) break;
    Out += Word;
    At = Space + 1 < Text.size() ? Space + 1 : 0;
  }
  Out.resize(Size, '.');
  return Out;
}

const std::string Arabic =
    "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 "
    "\xD8\xB5\xD8\xA8\xD8\xA7\xD8\xAD \xD8\xA7\xD9\x84\xD8\xAE\xD9\x8A\xD8\xB1 42 ";
const std::string Hebrew =
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D \xD7\x91\xD7\x95\xD7\xA7\xD7\xA8 "
    "\xD7\x98\xD7\x95\xD7\x91 17 ";

// The rows a layout of the whole line Line makes at the view's width, as
// the view's Home and End find them: from the row's start to its end,
// before the blank it breaks at.
std::vector<std::pair<size_t, size_t>> WholeLineRows(const std::string& Line, const TQtTextView& View) {
  const QString Text = QString::fromUtf8(Line);
  QTextLayout Whole(Text, View.font());
  QTextOption Option;
  Option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Option.setTabStopDistance(View.TabStop());
  Option.setTextDirection(Text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  Whole.setTextOption(Option);
  Whole.beginLayout();
  for (QTextLine Row = Whole.createLine(); Row.isValid(); Row = Whole.createLine())
    Row.setLineWidth(View.viewport()->width() - 8);
  Whole.endLayout();
  // Bytes before each character, counted once.
  std::vector<size_t> Bytes(static_cast<size_t>(Text.size()) + 1, 0);
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const char16_t C = Text[i].unicode();
    const size_t Width = C < 0x80                    ? 1
                         : C < 0x800                 ? 2
                         : QChar::isLowSurrogate(C)  ? 1
                         : QChar::isHighSurrogate(C) ? 3
                                                     : 3;
    Bytes[static_cast<size_t>(i) + 1] = Bytes[static_cast<size_t>(i)] + Width;
  }
  std::vector<std::pair<size_t, size_t>> Rows;
  for (int i = 0; i < Whole.lineCount(); ++i) {
    const QTextLine Row = Whole.lineAt(i);
    int End = Row.textStart() + Row.textLength();
    if (i + 1 < Whole.lineCount() && Text[End - 1].isSpace()) --End;
    Rows.emplace_back(Bytes[static_cast<size_t>(Row.textStart())], Bytes[static_cast<size_t>(End)]);
  }
  return Rows;
}

// Wrapped, a long line's rows break where a layout of the whole line
// breaks them, across the pieces it is laid out in: Home and End on every
// row, an emoji astride each cut, in Latin, Arabic and Hebrew words.
TEST_F(TTextViewTest, ALongWrappedLineBreaksItsRowsAsTheWholeLineWould) {
  const std::string Emoji = "\xF0\x9F\x98\x80";
  const struct {
    const char* Name;
    std::string Line;
  } Cases[] = {
      {"4,095 bytes", Words(4095)},
      {"4,097 bytes", Words(4093) + Emoji},
      {"8,193 bytes", Words(4093) + Emoji + Words(4092) + Emoji},
      {"Arabic, 4,095 bytes", Words(4095, Arabic)},
      {"Arabic, 4,097 bytes", Words(4093, Arabic) + Emoji},
      {"Arabic, 8,193 bytes", Words(4093, Arabic) + Emoji + Words(4092, Arabic) + Emoji},
      {"Hebrew, 4,095 bytes", Words(4095, Hebrew)},
      {"Hebrew, 4,097 bytes", Words(4093, Hebrew) + Emoji},
      {"Hebrew, 8,193 bytes", Words(4093, Hebrew) + Emoji + Words(4092, Hebrew) + Emoji},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Load(C.Line + "\nabc");
    const std::vector<std::pair<size_t, size_t>> Expected = WholeLineRows(C.Line, View);
    View.SetCaretPosition(0);
    EXPECT_EQ(RowsFromCaret(C.Line.size(), Expected.size() + 2), Expected);
  }
}

// An edit near where a long line is cut into pieces, with the rows around
// it laid out before: the rows then still break where the whole edited
// line's layout breaks them, whether the edit reaches the cut's character
// or falls just past it.
TEST_F(TTextViewTest, EditsNearACutOfALongWrappedLineKeepItsRowsAsTheWholeLineWould) {
  const std::string Line = Words(12'000), Acute = "\xCC\x81";
  const struct {
    const char* Name;
    size_t At;
    std::vector<TStroke> Keys;
  } Cases[] = {
      {"a letter at the cut", 4096, {Type("x")}},
      {"a combining mark at the cut", 4096, {Type(Acute.c_str())}},
      {"words just past the cut", 4097, {Type(" xx yy zz")}},
      {"a backspace just past the cut", 4097, {Key(Qt::Key_Backspace)}},
      {"a word at the end", 12'000, {Type(" typing on at the end")}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Load(Line + "\nabc", C.At);
    View.viewport()->grab();
    Press(C.Keys);
    View.viewport()->grab();
    const std::string Edited = Buffer.Substr(0, Buffer.LineEnd(0));
    const std::vector<std::pair<size_t, size_t>> Expected = WholeLineRows(Edited, View);
    View.SetCaretPosition(0);
    EXPECT_EQ(RowsFromCaret(Edited.size(), Expected.size() + 2), Expected);
  }
}

// The rows of a long wrapped line stay on its text when the lines before
// it are edited: they begin and end where the whole line's layout puts
// them, not where the line's bytes were before the edit.
TEST_F(TTextViewTest, EditsBeforeALongWrappedLineLeaveItsRowsOnItsText) {
  const std::string Long = Words(10'000, Hebrew);
  const struct {
    const char* Name;
    std::function<void()> Edit;
  } Cases[] = {
      {"typed before it",
       [&] {
         View.SetCaretPosition(1);
         Press({Type("xyz")});
       }},
      {"deleted before it",
       [&] {
         View.SetCaretPosition(1);
         Press({Key(Qt::Key_Delete)});
       }},
      {"a break replaced by another", [&] { View.ReplaceRange(1, 6, "X\nYZ"); }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Load("abc\ndef\n" + Long + "\nend", 8 + 6000);
    View.viewport()->grab();
    C.Edit();
    View.viewport()->grab();
    const size_t Start = Buffer.LineStart(2);
    ASSERT_EQ(Buffer.Substr(Start, Long.size()), Long);
    const std::vector<std::pair<size_t, size_t>> Expected = WholeLineRows(Long, View);
    View.SetCaretPosition(Start + 6000);
    for (const auto& [From, To] : RowsFromCaret(Buffer.Size(), 6))
      EXPECT_TRUE(std::find(Expected.begin(), Expected.end(), std::make_pair(From - Start, To - Start)) !=
                  Expected.end())
          << From - Start << " to " << To - Start;
  }
}

// Line breaks replaced by as many others leave as many lines, but not the
// same ones: the lines between are drawn with their new text.
TEST_F(TTextViewTest, BreaksReplacedByAsManyRedrawTheLinesBetween) {
  Load("ab\ncd\nef");
  View.SetCaretPosition(3);
  const QRect SecondLine(0, CaretOnViewport().y(), View.viewport()->width(), CaretOnViewport().height());
  View.viewport()->grab();
  View.ReplaceRange(1, 4, "X\nY");
  ASSERT_EQ(Buffer.Substr(0, Buffer.Size()), "aX\nYd\nef");
  View.SetCaretPosition(Buffer.Size());
  const QImage Drawn = View.viewport()->grab().toImage().copy(SecondLine);
  // Laid out afresh.
  View.SetWrapLines(false);
  View.SetWrapLines(true);
  View.SetCaretPosition(Buffer.Size());
  EXPECT_EQ(Drawn, View.viewport()->grab().toImage().copy(SecondLine));
}

// Of a wrapped long line, each piece begins where a row of the whole line
// does, found by laying out the pieces before it. After an edit near a cut,
// and once the rows settle, the starts kept and those found again are
// where layouts made afresh for the edited text put them, for edits that
// move a piece's start and edits that leave it.
TEST(TLineLayoutsTest, AfterAnEditNearACutThePiecesBeginWhereFreshLayoutsBeginThem) {
  const std::string Line = Words(12'000), Tabs(10, '\t'), Acute = "\xCC\x81";
  TTextBuffer Buffer;
  TQtEditModel Model;
  Model.SetBuffer(&Buffer);
  const auto Prepare = [](TQtLineLayouts& Layouts) {
    Layouts.SetFont(QApplication::font());
    Layouts.SetWrapWidth(392);
  };
  int Moved = 0;
  for (const size_t Cut : {4096, 8192}) {
    for (const int Offset : {-60, -40, -20, -10, -6, -2, -1, 0, 1, 2, 3, 4, 5, 8}) {
      for (const std::string* Typed : {&Tabs, &Acute, static_cast<const std::string*>(nullptr)}) {
        const size_t Pos = Cut + Offset;
        SCOPED_TRACE(std::to_string(Pos) + (Typed == &Tabs ? ", tabs" : Typed ? ", a combining mark" : ", deleted"));
        Buffer.Assign(Line);
        Model.Reset();
        TQtLineLayouts Kept(Model);
        Prepare(Kept);
        std::vector<size_t> Before;
        for (size_t Index = 0; Index < Kept.PieceCount(0); ++Index) Before.push_back(Kept.Piece(0, Index).Begin);
        Model.OnTextChanged = [&](size_t At, std::string_view Removed, size_t Inserted) {
          Kept.Invalidate(0, At, Removed.size(), Inserted);
        };
        Model.SetCaret(Pos);
        if (Typed)
          Model.InsertText(*Typed);
        else
          for (int i = 0; i < 3; ++i) Model.Delete();
        Model.OnTextChanged = nullptr;
        while (Kept.SettleStep(0) || Kept.ExactPieces(0) < Kept.PieceCount(0)) {
        }
        TQtLineLayouts Fresh(Model);
        Prepare(Fresh);
        ASSERT_EQ(Kept.PieceCount(0), Fresh.PieceCount(0));
        for (size_t Index = 0; Index < Fresh.PieceCount(0); ++Index) {
          EXPECT_EQ(Kept.Piece(0, Index).Begin, Fresh.Piece(0, Index).Begin) << "piece " << Index;
          if (Index < Before.size() &&
              Fresh.Piece(0, Index).Begin != Before[Index] + (Before[Index] > Pos ? Buffer.Size() - Line.size() : 0))
            ++Moved;
        }
      }
    }
  }
  EXPECT_GT(Moved, 0) << "no edit moved a piece's start";
}

// Deep in a line too long to lay out from its start at once, the rows on
// screen begin at estimates; idle moments then settle them where the whole
// line's layout puts them, and the caret's text stays where it shows.
TEST_F(TTextViewTest, DeepInAVeryLongLineTheRowsSettleWhereTheWholeLineWouldBreakThem) {
  std::string Line;
  for (int i = 0; Line.size() < 400'000; ++i) Line += Words(5 + (i * 7919) % 23) + " ";
  Load(Line + "\nabc", 300'000);
  View.viewport()->grab();
  const int CaretY = CaretOnViewport().y();
  for (int i = 0; i < 500 && !View.RowsSettled(); ++i) QTest::qWait(20);
  ASSERT_TRUE(View.RowsSettled());
  View.viewport()->grab();
  EXPECT_EQ(CaretOnViewport().y(), CaretY) << "the caret's text moved";
  EXPECT_EQ(View.CaretPosition(), 300'000u);

  std::set<std::pair<size_t, size_t>> Whole;
  for (const auto& Row : WholeLineRows(Line, View)) Whole.insert(Row);
  for (int Row = 0; Row < 8; ++Row) {
    Press({Key(Qt::Key_Home)});
    const size_t Start = View.CaretPosition();
    Press({Key(Qt::Key_End)});
    EXPECT_TRUE(Whole.count({Start, View.CaretPosition()}))
        << "row " << Row << ": " << Start << " to " << View.CaretPosition();
    Press({Key(Qt::Key_Down)});
  }
}

// An input method's composition is drawn at the caret and replaced by what
// it commits; it tells the input method where the caret is and what is
// around it, at most a thousand characters however long the line.
TEST_F(TTextViewTest, AnInputMethodComposesAtTheCaretAndCommits) {
  Load("ab", 1);
  const QRect Before = CaretOnViewport();
  QTextCharFormat Underline;
  Underline.setFontUnderline(true);
  QInputMethodEvent Compose(QStringLiteral("にほ"), {{QInputMethodEvent::TextFormat, 0, 2, Underline},
                                                     {QInputMethodEvent::Cursor, 2, 1, QVariant()}});
  QApplication::sendEvent(&View, &Compose);
  EXPECT_EQ(Buffer.Text(), "ab");  // not in the text until committed
  EXPECT_GT(CaretOnViewport().x(), Before.x() + 5);
  const QImage Composing = View.viewport()->grab().toImage();
  QInputMethodEvent Commit;
  Commit.setCommitString(QStringLiteral("日本"));
  QApplication::sendEvent(&View, &Commit);
  EXPECT_EQ(Buffer.Text(), "a日本b");
  EXPECT_EQ(View.CaretPosition(), 7u);
  EXPECT_NE(View.viewport()->grab().toImage(), Composing);

  const QRect Rect = View.inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_EQ(Rect.translated(-View.viewport()->pos()), CaretOnViewport());
  EXPECT_EQ(View.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("a日本b"));
  EXPECT_EQ(View.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);

  // A replacement before the caret, as a correction would.
  QInputMethodEvent Fix;
  Fix.setCommitString(QStringLiteral("x"), -2, 2);
  QApplication::sendEvent(&View, &Fix);
  EXPECT_EQ(Buffer.Text(), "axb");

  Load(std::string(3'000'000, 'q'), 1'500'000);
  const QString Around = View.inputMethodQuery(Qt::ImSurroundingText).toString();
  EXPECT_LE(Around.size(), 1000);
  EXPECT_EQ(View.inputMethodQuery(Qt::ImCursorPosition).toInt(), 500);
}

TEST_F(TWindowTest, TheMemoShowsItsOwnTextTabTypesATabAndCtrlTabMovesTheFocus) {
  ShowWindow();
  auto* View = WidgetOf<TQtTextView>(Form->Memo1);
  EXPECT_EQ(View->Buffer(), &Form->Memo1->Buffer());
  EXPECT_TRUE(View->hasFocus());
  const bool Listed = Form->CheckBox1->Checked();
  QTest::keyClick(View, Qt::Key_Tab);
  QTest::keyClick(View, Qt::Key_Space);
  EXPECT_EQ(Form->Memo1->Text(), "\t ");
  EXPECT_TRUE(View->hasFocus());
  EXPECT_EQ(Form->CheckBox1->Checked(), Listed);
  QTest::keyClick(View, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_FALSE(View->hasFocus());
  View->setFocus();
  QTest::keyClick(View, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(View->hasFocus());
  EXPECT_EQ(Form->Memo1->Text(), "\t ");
}

// A load and New empty the undo history: no undo brings another document's
// text back under this file's name.
TEST_F(TWindowTest, OpeningAFileOrNewLeavesNothingToUndo) {
  const auto First = MakeFile("first.txt", "first\n");
  const auto Second = MakeFile("second.txt", "second\n");
  WriteRecentList({First, Second});
  ShowWindow();
  auto* View = WidgetOf<TQtTextView>(Form->Memo1);
  QTest::keyClick(View, Qt::Key_1, Qt::AltModifier);
  ASSERT_EQ(Form->Memo1->Text(), "first\n");
  QTest::keyClicks(View, "typed");
  Form->Orvane->FileChanged = false;  // as after a save
  QTest::keyClick(View, Qt::Key_2, Qt::AltModifier);
  ASSERT_EQ(Form->Memo1->Text(), "second\n");
  QTest::keyClick(View, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Form->Memo1->Text(), "second\n");
  EXPECT_FALSE(View->CanUndo());
  EXPECT_FALSE(Form->Orvane->FileChanged);
  QTest::keyClicks(View, "more");
  Form->Orvane->FileChanged = false;
  Form->Orvane->NewFile();
  EXPECT_EQ(Form->Memo1->Text(), "");
  EXPECT_FALSE(View->CanUndo());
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
