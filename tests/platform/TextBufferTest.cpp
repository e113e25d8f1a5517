#include "TextBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>
#include <string>

namespace {

// What the buffer's line index must say, worked out from scratch.
void ExpectLinesOf(const TTextBuffer& Buffer, const std::string& Text) {
  std::vector<size_t> Starts{0};
  size_t Longest = 0;
  for (size_t i = 0; i < Text.size(); ++i)
    if (Text[i] == '\n') Starts.push_back(i + 1);
  ASSERT_EQ(Buffer.LineCount(), Starts.size());
  for (size_t Line = 0; Line < Starts.size(); ++Line) {
    ASSERT_EQ(Buffer.LineStart(Line), Starts[Line]) << "line " << Line;
    Longest = std::max(Longest, Buffer.LineEnd(Line) - Buffer.LineStart(Line));
  }
  EXPECT_GE(Buffer.LongestLine(), Longest);
  for (size_t Pos = 0; Pos <= Text.size(); Pos += 7)
    ASSERT_EQ(Buffer.LineOf(Pos),
              static_cast<size_t>(std::upper_bound(Starts.begin(), Starts.end(), Pos) - Starts.begin()) - 1);
}

TEST(TextBufferTest, EditsAnywhereKeepTheTextAndItsLineIndex) {
  std::mt19937 Random(7);
  const std::string Pieces[] = {"", "x", "\n", "ab\ncd", std::string(3, '\0'), "é\n\n"};
  const std::string Long(70'000, 'z');  // more than the gap holds: the buffer grows
  TTextBuffer Buffer;
  std::string Model = "first\nsecond\n\nlast";
  Buffer.Assign(std::string(Model));
  ExpectLinesOf(Buffer, Model);
  for (int Round = 0; Round < 400; ++Round) {
    const size_t Pos = Random() % (Model.size() + 1);
    const size_t Length = std::min<size_t>(Random() % 12, Model.size() - Pos);
    const std::string& Piece = Round == 200 ? Long : Pieces[Random() % std::size(Pieces)];
    Model.replace(Pos, Length, Piece);
    Buffer.Replace(Pos, Length, Piece);
    ASSERT_EQ(Buffer.Size(), Model.size());
    ASSERT_TRUE(Buffer.Equals(Model)) << "round " << Round;
    ExpectLinesOf(Buffer, Model);
  }
  EXPECT_EQ(Buffer.Text(), Model);
  EXPECT_EQ(Buffer.Substr(3, 9), Model.substr(3, 9));
}

TEST(TextBufferTest, AssignTakesTheStringAndReindexes) {
  TTextBuffer Buffer;
  Buffer.Replace(0, 0, "old\ntext");
  std::string Value = "a\nbb\n";
  Buffer.Assign(std::move(Value));
  EXPECT_EQ(Buffer.Text(), "a\nbb\n");
  EXPECT_EQ(Buffer.LineCount(), 3u);
  EXPECT_EQ(Buffer.LongestLine(), 2u);
  EXPECT_FALSE(Buffer.Equals("a\nbb"));
  Buffer.Assign(std::string());
  EXPECT_TRUE(Buffer.Empty());
  EXPECT_EQ(Buffer.LineCount(), 1u);
}

// ---- Line breaks ----

constexpr auto LF = TLineBreak::LF;
constexpr auto CRLF = TLineBreak::CRLF;
constexpr auto CR = TLineBreak::CR;

// The text with every line's break, as a file would hold it.
std::string Bytes(const TTextBuffer& Buffer) {
  std::string Out;
  for (size_t Line = 0; Line < Buffer.LineCount(); ++Line) {
    Out += Buffer.Substr(Buffer.LineStart(Line), Buffer.LineEnd(Line) - Buffer.LineStart(Line));
    if (Line + 1 == Buffer.LineCount()) break;
    const TLineBreak B = Buffer.BreakOf(Line);
    Out += B == CRLF ? "\r\n" : B == CR ? "\r" : "\n";
  }
  return Out;
}

struct TBreakEditCase {
  const char* Name;
  size_t Pos, Length;
  std::string Value;
  std::string Expected;  // the bytes after the edit
};

// A document of style CRLF holding "a\rb\nc\r\nd" plus what each edit makes.
TEST(TextBufferTest, AnEditChangesOnlyTheBreaksItTouches) {
  const TBreakEditCase Cases[] = {
      {"TypingInALineKeepsEveryBreak", 2, 0, "xy", "a\rxyb\nc\r\nd"},
      {"ANewBreakTakesTheDocumentStyle", 4, 0, "\n", "a\rb\n\r\nc\r\nd"},
      {"SplittingALineLeavesItsBreakOnTheSecondHalf", 0, 0, "z\n", "z\r\na\rb\nc\r\nd"},
      {"JoiningTwoLinesDropsTheFirstOnesBreak", 1, 1, "", "ab\nc\r\nd"},
      {"JoiningTheLastLineKeepsNone", 5, 1, "", "a\rb\ncd"},
      {"ARangeOverSeveralBreaks", 1, 3, "-", "a-c\r\nd"},
      {"APastedLineAcrossBreaks", 1, 3, "1\n2\n", "a1\r\n2\r\nc\r\nd"},
      {"ABreakAtTheEndOfTheText", 7, 0, "\n", "a\rb\nc\r\nd\r\n"},
      {"EverythingGoes", 0, 7, "", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextBuffer Buffer;
    Buffer.Assign("a\nb\nc\nd", CRLF, {{0, CR}, {1, LF}});
    ASSERT_EQ(Bytes(Buffer), "a\rb\nc\r\nd");
    const TTextSpan Removed = Buffer.Span(C.Pos, C.Length);
    Buffer.Replace(C.Pos, C.Length, C.Value);
    EXPECT_EQ(Bytes(Buffer), C.Expected);
    Buffer.Replace(C.Pos, C.Value.size(), Removed);
    EXPECT_EQ(Bytes(Buffer), "a\rb\nc\r\nd") << "undo";
  }
}

TEST(TextBufferTest, AssignKeepsOnlyRecordsThatMeanSomething) {
  TTextBuffer Buffer;
  Buffer.Assign("a\nb\nc", LF, {{1, CR}, {0, CRLF}, {1, CRLF}, {2, CR}, {0, LF}});
  EXPECT_EQ(Buffer.Breaks(), (TBreakRecords{{0, CRLF}, {1, CR}}));
  EXPECT_EQ(Bytes(Buffer), "a\r\nb\rc");
  Buffer.Assign("x\ny", CR);
  EXPECT_TRUE(Buffer.Breaks().empty());
  EXPECT_EQ(Buffer.Style(), CR);
  EXPECT_EQ(Bytes(Buffer), "x\ry");
}

TEST(TextBufferTest, ASpanHoldsTheBreaksOfTheLinesItEnds) {
  TTextBuffer Buffer;
  Buffer.Assign("a\nb\nc\nd", LF, {{1, CR}, {2, CRLF}});
  EXPECT_EQ(Buffer.Span(2, 3), (TTextSpan{"b\nc", {{0, CR}}}));
  EXPECT_EQ(Buffer.Span(0, 7), (TTextSpan{"a\nb\nc\nd", {{1, CR}, {2, CRLF}}}));
  EXPECT_EQ(Buffer.Span(3, 0), (TTextSpan{"", {}}));
  EXPECT_EQ(Buffer.Span(5, 100), (TTextSpan{"\nd", {{0, CRLF}}}));
}

// Random edits against a model that keeps one break per "\n"; then undo of
// all of them, through the spans each edit took, gives back the bytes.
TEST(TextBufferTest, RandomEditsMoveBreaksAndUndoGivesTheBytesBack) {
  const TLineBreak Styles[] = {LF, CRLF, CR};
  const std::string Pieces[] = {"", "x", "\n", "ab\ncd", "\n\n", "é\n"};
  for (int Seed = 0; Seed < 30; ++Seed) {
    std::mt19937 Random(static_cast<unsigned>(Seed));
    const TLineBreak Style = Styles[Seed % 3];
    std::string Text;
    std::vector<TLineBreak> Model;  // the break of each "\n" in Text
    TBreakRecords Records;
    for (int i = 0; i < 40; ++i) {
      Text += std::string(Random() % 4, 'a' + static_cast<char>(i % 26)) + "\n";
      Model.push_back(Seed % 2 ? Styles[Random() % 3] : Style);
      if (Model.back() != Style) Records.push_back({Model.size() - 1, Model.back()});
    }
    TTextBuffer Buffer;
    Buffer.Assign(std::string(Text), Style, Records);
    const std::string Original = Bytes(Buffer);
    struct TUndo {
      size_t Pos, Length;
      TTextSpan Removed;
    };
    std::vector<TUndo> Undo;
    for (int Round = 0; Round < 60; ++Round) {
      const size_t Pos = Random() % (Text.size() + 1);
      const size_t Length = std::min<size_t>(Random() % 10, Text.size() - Pos);
      const std::string& Piece = Pieces[Random() % std::size(Pieces)];
      const auto FirstBreak = static_cast<size_t>(std::count(Text.begin(), Text.begin() + Pos, '\n'));
      const auto Gone = static_cast<size_t>(std::count(Text.begin() + Pos, Text.begin() + Pos + Length, '\n'));
      Model.erase(Model.begin() + FirstBreak, Model.begin() + FirstBreak + Gone);
      Model.insert(Model.begin() + FirstBreak, static_cast<size_t>(std::count(Piece.begin(), Piece.end(), '\n')), Style);
      Text.replace(Pos, Length, Piece);
      Undo.push_back({Pos, Piece.size(), Buffer.Span(Pos, Length)});
      Buffer.Replace(Pos, Length, Piece);
      ASSERT_TRUE(Buffer.Equals(Text));
      ASSERT_EQ(Buffer.LineCount(), Model.size() + 1);
      for (size_t Line = 0; Line < Model.size(); ++Line)
        ASSERT_EQ(Buffer.BreakOf(Line), Model[Line]) << "seed " << Seed << " round " << Round << " line " << Line;
      ASSERT_EQ(Buffer.Breaks().size(), static_cast<size_t>(std::count_if(Model.begin(), Model.end(),
                                                                           [&](TLineBreak B) { return B != Style; })));
    }
    for (auto It = Undo.rbegin(); It != Undo.rend(); ++It) Buffer.Replace(It->Pos, It->Length, It->Removed);
    EXPECT_EQ(Bytes(Buffer), Original) << "seed " << Seed;
    EXPECT_EQ(Buffer.Breaks(), Records);
  }
}

}  // namespace

namespace {

// A loader's spare room after the text becomes the gap: edits at the end and
// inside it read back right, and the spare bytes are never text.
TEST(TextBufferSpareRoomTest, RoomLeftAfterTheTextServesAsTheGap) {
  std::string Value = "one\ntwo";
  Value.reserve(4096);
  TTextBuffer Buffer;
  Buffer.Assign(std::move(Value));
  EXPECT_EQ(Buffer.Size(), 7u);
  EXPECT_EQ(Buffer.Text(), "one\ntwo");
  Buffer.Replace(7, 0, "\nthree");
  Buffer.Replace(0, 0, ">");
  EXPECT_EQ(Buffer.Text(), ">one\ntwo\nthree");
  EXPECT_EQ(Buffer.LineCount(), 3u);
  EXPECT_EQ(Buffer.Contiguous(), ">one\ntwo\nthree");
}

}  // namespace
