#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "QtEditModel.h"
#include "QtTextView.h"
#include "TextBuffer.h"

using namespace orvane;

// Where the caret stops, checked against Qt's own editor on a line of every
// kind of text a view must handle.

namespace {

std::vector<QString> FixtureLines() {
  QFile File(QStringLiteral(QUILLMERE_TEST_FIXTURES "/world-text.txt"));
  EXPECT_TRUE(File.open(QIODevice::ReadOnly));
  std::vector<QString> Lines;
  for (const QString& Line : QString::fromUtf8(File.readAll()).split(QLatin1Char('\n')))
    if (!Line.isEmpty()) Lines.push_back(Line);
  return Lines;
}

// The font both editors draw with: fixed here so that they shape alike.
QFont PinnedFont() {
  QFont Font(QStringLiteral("Noto Sans"));
  Font.setPixelSize(13);
  return Font;
}

using TStops = std::vector<qsizetype>;

// Qt's editor, one line at a time, driven by real keys.
class TOracle {
 public:
  TOracle() {
    FEdit.setFont(PinnedFont());
    FEdit.resize(2000, 100);
    FEdit.setLineWrapMode(QPlainTextEdit::NoWrap);
  }
  void Load(const QString& Line) { FEdit.setPlainText(Line); }
  qsizetype Position() const { return FEdit.textCursor().position(); }
  void Place(qsizetype Pos) {
    QTextCursor Cursor = FEdit.textCursor();
    Cursor.setPosition(static_cast<int>(Pos));
    FEdit.setTextCursor(Cursor);
  }
  TStops Walk(qsizetype From, Qt::Key Key, Qt::KeyboardModifiers Mods) {
    Place(From);
    TStops Stops{Position()};
    for (int i = 0; i < 1000; ++i) {
      QTest::keyClick(&FEdit, Key, Mods);
      if (Position() == Stops.back()) break;
      Stops.push_back(Position());
    }
    return Stops;
  }
  // The caret's x at each stop, from where it stands at the line's start.
  std::vector<int> Xs(const TStops& Stops) {
    std::vector<int> Result;
    Place(0);
    const int Origin = FEdit.cursorRect().x();
    for (qsizetype Stop : Stops) {
      Place(Stop);
      Result.push_back(FEdit.cursorRect().x() - Origin);
    }
    return Result;
  }
  void SetTabStop(qreal Value) { FEdit.setTabStopDistance(Value); }
  QPlainTextEdit& Widget() { return FEdit; }
  QString Text() const { return FEdit.document()->toRawText(); }
  void Press(Qt::Key Key) { QTest::keyClick(&FEdit, Key); }

 private:
  QPlainTextEdit FEdit;
};

// The model on the same line; positions turned into UTF-16 offsets.
struct TModelLine {
  explicit TModelLine(const QString& Line) {
    Buffer.Assign(Line.toStdString());
    Model.SetBuffer(&Buffer);
    Span = MakeTextSpan(Buffer, 0, Buffer.Size());
  }
  template <class F>
  TStops Walk(qsizetype From, F Step) {
    size_t Pos = Span.ByteOf(From);
    TStops Stops{From};
    for (int i = 0; i < 1000; ++i) {
      const size_t Next = Step(Pos);
      if (Next == Pos) break;
      Pos = Next;
      Stops.push_back(Span.IndexOf(Pos));
    }
    return Stops;
  }
  TTextBuffer Buffer;
  TQtEditModel Model;
  TQtTextSpan Span;
};

std::string Show(const TStops& Stops) {
  std::string Out;
  for (qsizetype S : Stops) Out += std::to_string(S) + " ";
  return Out;
}

// Lines where Qt's editor takes a word to be anything between ASCII blanks
// and punctuation, and Unicode's word boundaries (dictionary breaks for
// Thai and Khmer, one ideograph at a time, the Arabic comma, one flag at a
// time) find more words. There every stop of Qt's must be one of ours.
bool WordsRefineQts(const QString& Line) {
  for (const char* Label : {"Arabic:", "Thai:", "Khmer:", "CJK:", "Emoji:"})
    if (Line.startsWith(QLatin1String(Label))) return true;
  return false;
}

void ExpectWordStops(const TStops& Ours, const TStops& Qts, bool Refine, const char* What) {
  if (!Refine) {
    EXPECT_EQ(Show(Ours), Show(Qts)) << What;
    return;
  }
  for (qsizetype Stop : Qts)
    EXPECT_NE(std::find(Ours.begin(), Ours.end(), Stop), Ours.end()) << What << ": Qt stops at " << Stop;
}

TEST(TCaretOracleTest, GraphemeStepsMatchQtsEditorOnEveryLine) {
  TOracle Oracle;
  for (const QString& Line : FixtureLines()) {
    SCOPED_TRACE(Line.toStdString());
    Oracle.Load(Line);
    TModelLine Model(Line);
    const qsizetype End = Line.size();
    auto Next = [&](size_t P) { return std::min(Model.Model.NextGrapheme(P), Model.Buffer.Size()); };
    auto Previous = [&](size_t P) { return Model.Model.PreviousGrapheme(P); };
    EXPECT_EQ(Show(Model.Walk(0, Next)), Show(Oracle.Walk(0, Qt::Key_Right, Qt::NoModifier))) << "Right";
    EXPECT_EQ(Show(Model.Walk(End, Previous)), Show(Oracle.Walk(End, Qt::Key_Left, Qt::NoModifier))) << "Left";
    auto NextWord = [&](size_t P) { return Model.Model.NextWord(P); };
    auto PreviousWord = [&](size_t P) { return Model.Model.PreviousWord(P); };
    const bool Refine = WordsRefineQts(Line);
    ExpectWordStops(Model.Walk(0, NextWord), Oracle.Walk(0, Qt::Key_Right, Qt::ControlModifier), Refine, "Ctrl+Right");
    ExpectWordStops(Model.Walk(End, PreviousWord), Oracle.Walk(End, Qt::Key_Left, Qt::ControlModifier), Refine,
                    "Ctrl+Left");
  }
}

// Backspace takes one code point of a cluster, Delete the whole cluster.
TEST(TCaretOracleTest, BackspaceAndDeleteAtEveryStopMatchQtsEditor) {
  TOracle Oracle;
  for (const QString& Line : FixtureLines()) {
    SCOPED_TRACE(Line.toStdString());
    Oracle.Load(Line);
    const TStops Stops = Oracle.Walk(0, Qt::Key_Right, Qt::NoModifier);
    for (qsizetype Stop : Stops) {
      for (Qt::Key Key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        Oracle.Load(Line);
        Oracle.Place(Stop);
        Oracle.Press(Key);
        TModelLine Model(Line);
        Model.Model.SetCaret(Model.Span.ByteOf(Stop));
        if (Key == Qt::Key_Backspace)
          Model.Model.Backspace();
        else
          Model.Model.Delete();
        EXPECT_EQ(QString::fromStdString(Model.Buffer.Text()), Oracle.Text())
            << (Key == Qt::Key_Backspace ? "Backspace" : "Delete") << " at " << Stop;
        EXPECT_EQ(MakeTextSpan(Model.Buffer, 0, Model.Buffer.Size()).IndexOf(Model.Model.Caret()), Oracle.Position());
      }
    }
  }
}

// Our view beside Qt's editor, both with the same font and tab stop, driven
// by the same keys: the same stops, the caret at the same x.
class TViewOracle {
 public:
  TViewOracle() {
    View.setFont(PinnedFont());
    View.SetWrapLines(false);
    View.resize(2000, 100);
    View.SetBuffer(&Buffer);
    View.show();
    Oracle.SetTabStop(View.TabStop());
  }
  void Load(const QString& Line) {
    Buffer.Assign(Line.toStdString());
    View.BufferReset();
    Span = MakeTextSpan(Buffer, 0, Buffer.Size());
    Oracle.Load(Line);
  }
  TStops Walk(qsizetype From, Qt::Key Key, Qt::KeyboardModifiers Mods) {
    View.SetCaretPosition(Span.ByteOf(From));
    TStops Stops{From};
    for (int i = 0; i < 1000; ++i) {
      QTest::keyClick(&View, Key, Mods);
      const qsizetype At = Span.IndexOf(View.CaretPosition());
      if (At == Stops.back()) break;
      Stops.push_back(At);
    }
    return Stops;
  }
  std::vector<int> Xs(const TStops& Stops) {
    std::vector<int> Result;
    View.SetCaretPosition(0);
    const int Origin = View.CaretRect().x();
    for (qsizetype Stop : Stops) {
      View.SetCaretPosition(Span.ByteOf(Stop));
      Result.push_back(View.CaretRect().x() - Origin);
    }
    return Result;
  }

  TTextBuffer Buffer;  // before the view, which must go first
  TQtTextView View;
  TOracle Oracle;
  TQtTextSpan Span;
};

// Paragraphs that begin right to left, beside the fixture's lines (which all
// begin with a Latin label).
std::vector<QString> LinesOfBothDirections() {
  std::vector<QString> Lines = FixtureLines();
  Lines.push_back(QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD abc def 123."));
  Lines.push_back(QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 (x)"));
  return Lines;
}

TEST(TCaretOracleTest, TheViewStopsWhereQtsEditorDoesWithTheCaretAtTheSameX) {
  TViewOracle Both;
  for (const QString& Line : LinesOfBothDirections()) {
    SCOPED_TRACE(Line.toStdString());
    Both.Load(Line);
    const qsizetype End = Line.size();
    const bool Refine = WordsRefineQts(Line);
    // Each arrow from each end of the line: one way it walks, the other it
    // stays, as the paragraph's direction says.
    for (Qt::Key Arrow : {Qt::Key_Right, Qt::Key_Left}) {
      for (qsizetype From : {qsizetype{0}, End}) {
        SCOPED_TRACE((Arrow == Qt::Key_Right ? "Right from " : "Left from ") + std::to_string(From));
        EXPECT_EQ(Show(Both.Walk(From, Arrow, Qt::NoModifier)), Show(Both.Oracle.Walk(From, Arrow, Qt::NoModifier)));
        ExpectWordStops(Both.Walk(From, Arrow, Qt::ControlModifier), Both.Oracle.Walk(From, Arrow, Qt::ControlModifier),
                        Refine, "with Ctrl");
      }
    }
    const Qt::Key Forward = Line.isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    const TStops Stops = Both.Walk(0, Forward, Qt::NoModifier);
    for (qsizetype From : {qsizetype{0}, End / 2, End}) {
      EXPECT_EQ(Both.Walk(From, Qt::Key_Home, Qt::NoModifier).back(), 0) << "Home";
      EXPECT_EQ(Both.Walk(From, Qt::Key_End, Qt::NoModifier).back(), End) << "End";
    }
    // Control characters show as pictures, wider than Qt's own marks: there
    // only the stops count.
    if (Line.startsWith(QLatin1String("Control characters:"))) continue;
    const std::vector<int> Ours = Both.Xs(Stops), Qts = Both.Oracle.Xs(Stops);
    for (size_t i = 0; i < Stops.size(); ++i) EXPECT_NEAR(Ours[i], Qts[i], 2) << "x at " << Stops[i];
  }
}

// Wrapped at the same width, rows break where Qt's editor breaks them: End
// and Down walk the same positions, Down keeping the caret's x; a paragraph
// that begins right to left aligns its rows right, as there, the caret at
// the same x at each row's ends.
TEST(TCaretOracleTest, WrappedRowsBreakWhereQtsEditorBreaksThem) {
  // Without the control characters, whose pictures are wider than Qt's marks.
  QString Mixed;
  for (const QString& Line : FixtureLines())
    if (!Line.startsWith(QLatin1String("Control characters:"))) Mixed += Line + QLatin1Char(' ');
  auto Repeat = [](const QString& Words, int Times) {
    QString Text;
    for (int i = 0; i < Times; ++i) Text += Words;
    return Text;
  };
  const struct {
    const char* Name;
    QString Paragraph;
  } Cases[] = {
      {"every script", Mixed + Mixed},
      {"Hebrew", Repeat(QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD abc 123 "
                                       "\u05D1\u05D5\u05E7\u05E8 \u05D8\u05D5\u05D1, "),
                        12)},
      {"Arabic", Repeat(QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
                                       "(x) 42 \u0635\u0628\u0627\u062D \u0627\u0644\u062E\u064A\u0631. "),
                        12)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextBuffer Buffer;
    TQtTextView View;
    View.setFont(PinnedFont());
    View.resize(300, 400);
    View.SetBuffer(&Buffer);
    View.show();
    TOracle Oracle;
    QPlainTextEdit& Edit = Oracle.Widget();
    Edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Edit.resize(300, 400);
    Edit.show();
    ASSERT_EQ(Edit.viewport()->width(), View.viewport()->width());
    Oracle.SetTabStop(View.TabStop());
    const QString& Paragraph = C.Paragraph;
    Buffer.Assign(Paragraph.toStdString());
    View.BufferReset();
    Oracle.Load(Paragraph);
    const TQtTextSpan Span = MakeTextSpan(Buffer, 0, Buffer.Size());
    auto Ours = [&](Qt::Key Key, qsizetype From) {
      View.SetCaretPosition(Span.ByteOf(From));
      TStops Stops{From};
      for (int i = 0; i < 200; ++i) {
        QTest::keyClick(&View, Key);
        const qsizetype At = Span.IndexOf(View.CaretPosition());
        if (At == Stops.back()) break;
        Stops.push_back(At);
      }
      return Stops;
    };
    // The rows as Qt's editor lays them out.
    const QTextLayout& Whole = *Edit.document()->firstBlock().layout();
    TStops Rows;
    for (int i = 0; i < Whole.lineCount(); ++i) Rows.push_back(Whole.lineAt(i).textStart());
    ASSERT_GT(Rows.size(), 3u);
    const qsizetype End = Paragraph.size();
    if (!Paragraph.isRightToLeft()) {
      for (qsizetype From : {qsizetype{0}, qsizetype{7}, qsizetype{30}})
        EXPECT_EQ(Show(Ours(Qt::Key_Down, From)), Show(Oracle.Walk(From, Qt::Key_Down, Qt::NoModifier)))
            << "Down from " << From;
      for (qsizetype From : {End, End - 9})
        EXPECT_EQ(Show(Ours(Qt::Key_Up, From)), Show(Oracle.Walk(From, Qt::Key_Up, Qt::NoModifier)))
            << "Up from " << From;
    } else {
      // Qt's editor loses its way going up and down a wrapped right-to-left
      // paragraph (Up from the end stops after a row); here each key goes
      // one row, from the first to the last and back.
      EXPECT_EQ(Ours(Qt::Key_Down, 0).size(), Rows.size());
      EXPECT_EQ(Ours(Qt::Key_Up, End).size(), Rows.size());
    }
    for (qsizetype Row : Rows) {
      EXPECT_EQ(Ours(Qt::Key_End, Row).back(), Oracle.Walk(Row, Qt::Key_End, Qt::NoModifier).back())
          << "End from " << Row;
      EXPECT_EQ(Ours(Qt::Key_Home, Row).back(), Oracle.Walk(Row, Qt::Key_Home, Qt::NoModifier).back())
          << "Home from " << Row;
    }
    View.SetCaretPosition(0);
    const int Origin = View.CaretRect().x();
    if (!Paragraph.isRightToLeft()) {
      // Where a few characters into each row show, from where the
      // paragraph's start shows.
      Oracle.Place(0);
      const int OracleOrigin = Edit.cursorRect().x();
      for (qsizetype Row : Rows) {
        const qsizetype Inside = std::min(Row + 3, End);
        View.SetCaretPosition(Span.ByteOf(Inside));
        Oracle.Place(Inside);
        EXPECT_NEAR(View.CaretRect().x() - Origin, Edit.cursorRect().x() - OracleOrigin, 2) << "x at " << Inside;
      }
    } else {
      // Every row ends at the right, where the paragraph starts, as in the
      // GTK editors (Qt's own editor puts them at the left here, the last
      // row and a short paragraph too).
      for (size_t i = 0; i < Rows.size(); ++i) {
        const qsizetype RowEnd = i + 1 < Rows.size() ? Rows[i + 1] : End;
        int Right = INT_MIN;
        for (qsizetype At = Rows[i]; At <= RowEnd; ++At) {
          View.SetCaretPosition(Span.ByteOf(At));
          if (View.CaretPosition() == Span.ByteOf(At)) Right = std::max(Right, View.CaretRect().x());
        }
        EXPECT_NEAR(Right, Origin, 2) << "the right end of the row from " << Rows[i];
      }
    }
  }
}

// With QUILLMERE_SHOT_DIR set, the whole fixture in both, side by side, for
// a person to look at.
TEST(TCaretOracleTest, ASideBySideShotOfTheFixture) {
  const QString Folder = qEnvironmentVariable("QUILLMERE_SHOT_DIR");
  if (Folder.isEmpty()) GTEST_SKIP() << "QUILLMERE_SHOT_DIR is not set";
  QFile File(QStringLiteral(QUILLMERE_TEST_FIXTURES "/world-text.txt"));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QByteArray Bytes = File.readAll();
  TTextBuffer Buffer;
  Buffer.Assign(Bytes.toStdString());
  TQtTextView View;
  View.setFont(PinnedFont());
  View.resize(620, 480);
  View.SetBuffer(&Buffer);
  View.show();
  TOracle Oracle;
  Oracle.Widget().resize(620, 480);
  Oracle.Widget().setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Oracle.SetTabStop(View.TabStop());
  Oracle.Load(QString::fromUtf8(Bytes));
  Oracle.Widget().show();
  QImage Shot(1250, 480, QImage::Format_RGB32);
  Shot.fill(Qt::gray);
  QPainter Painter(&Shot);
  Painter.drawPixmap(0, 0, View.grab());
  Painter.drawPixmap(630, 0, Oracle.Widget().grab());
  Painter.end();
  EXPECT_TRUE(Shot.save(Folder + QStringLiteral("/world-text-side-by-side.png")));
}

}  // namespace
