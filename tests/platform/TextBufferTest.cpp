#include "TextBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace orvane;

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

// Block sizes for tests: the real one, and small ones that put block
// boundaries everywhere in a small text.
const size_t BlockSizes[] = {TTextBuffer::DefaultBlockSize, 1, 3, 16};

TEST(TextBufferTest, EditsAnywhereKeepTheTextAndItsLineIndex) {
  for (const size_t BlockSize : BlockSizes) {
    SCOPED_TRACE(BlockSize);
    std::mt19937 Random(7);
    const std::string Pieces[] = {"", "x", "\n", "ab\ncd", std::string(3, '\0'), "é\n\n"};
    const std::string Long(70'000, 'z');  // more than a block holds: it is split
    TTextBuffer Buffer(BlockSize);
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
    const size_t BlockSize = BlockSizes[Seed % std::size(BlockSizes)];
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
    TTextBuffer Buffer(BlockSize);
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
      Model.insert(Model.begin() + FirstBreak, static_cast<size_t>(std::count(Piece.begin(), Piece.end(), '\n')),
                   Style);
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

// The pieces of a range are the range, in order, none empty.
void ExpectPieces(const TTextBuffer& Buffer, const std::string& Text, size_t Pos, size_t Length) {
  std::string Joined;
  size_t At = std::min(Pos, Text.size());
  for (const TTextPiece& Piece : Buffer.Pieces(Pos, Length)) {
    ASSERT_FALSE(Piece.Text.empty());
    ASSERT_EQ(Piece.Pos, At);
    Joined += Piece.Text;
    At += Piece.Text.size();
  }
  EXPECT_EQ(Joined, Text.substr(std::min(Pos, Text.size()), Length)) << Pos << "+" << Length;
}

// Edits over block boundaries in a text of four-byte blocks with mixed
// breaks: the bytes, the lines and the records right after each, and undo
// through the span gives the file's bytes back.
TEST(TextBufferBlocksTest, EditsAcrossBlocksKeepLinesAndBreaks) {
  const std::string Original = "one\ntwo\nthree\nfour\nfive\nsix";
  struct TCase {
    const char* Name;
    size_t Pos, Length;
    std::string Value;
  };
  const TCase Cases[] = {
      {"TypingAtABlockStart", 4, 0, "x"},
      {"TypingAtTheVeryEnd", 27, 0, "yz\n"},
      {"ABreakTypedAtABoundary", 8, 0, "\n"},
      {"RemovingABreakThatEndsABlock", 3, 1, ""},
      {"ARangeOverManyBlocks", 2, 17, ""},
      {"ARangeOverBlocksReplacedByMore", 2, 17, std::string(40, 'w') + "\n\n"},
      {"EverythingGoes", 0, 27, ""},
      {"EverythingReplaced", 0, 27, "a\nb"},
      {"APasteOfManyBlocks", 13, 0, "p\nq\nr\ns\nt\nu\nv\n"},
      {"AByteInTheMiddleOfALongLine", 10, 1, "TH"},
  };
  for (const size_t BlockSize : {size_t{1}, size_t{4}, size_t{7}, TTextBuffer::DefaultBlockSize}) {
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + " in blocks of " + std::to_string(BlockSize));
      TTextBuffer Buffer(BlockSize);
      Buffer.Assign(Original, TLineBreak::CRLF, {{0, TLineBreak::LF}, {2, TLineBreak::CR}, {4, TLineBreak::LF}});
      const std::string Before = Bytes(Buffer);
      ASSERT_EQ(Before, "one\ntwo\r\nthree\rfour\r\nfive\nsix");
      std::string Model = Original;
      Model.replace(C.Pos, C.Length, C.Value);
      const TTextSpan Removed = Buffer.Span(C.Pos, C.Length);
      Buffer.Replace(C.Pos, C.Length, C.Value);
      ASSERT_TRUE(Buffer.Equals(Model));
      ExpectLinesOf(Buffer, Model);
      for (size_t Pos = 0; Pos <= Model.size(); Pos += 3) ExpectPieces(Buffer, Model, Pos, 11);
      // The lines before the edit keep their breaks.
      const size_t FirstLine = static_cast<size_t>(std::count(Original.begin(), Original.begin() + C.Pos, '\n'));
      const TLineBreak OriginalBreaks[] = {LF, CRLF, CR, CRLF, LF};
      for (size_t Line = 0; Line < FirstLine; ++Line) EXPECT_EQ(Buffer.BreakOf(Line), OriginalBreaks[Line]);
      Buffer.Replace(C.Pos, C.Value.size(), Removed);
      EXPECT_EQ(Bytes(Buffer), Before) << "undo";
      ExpectLinesOf(Buffer, Original);
    }
  }
}

// A text built as a loader builds it, in reads that end anywhere, lies in
// blocks of a mapping until they grow; edits far apart, each block moved
// out in turn, leave the rest of the text where it was.
TEST(TextBufferBlocksTest, ATextReadInPlaceStaysRightAsItsBlocksMoveOut) {
  std::string Model;
  for (int I = 0; Model.size() < 400'000; ++I)
    Model += std::string(static_cast<size_t>(I * 7919 % 97), 'a' + static_cast<char>(I % 26)) + "\n";
  TTextBuffer Buffer;
  for (size_t At = 0; At < Model.size(); At += 10'007) {
    const size_t N = std::min<size_t>(10'007, Model.size() - At);
    std::memcpy(Buffer.Room(N), Model.data() + At, N);
    Buffer.AppendText(Buffer.Room(N), N);  // from the room itself
  }
  Buffer.EndBuild(TLineBreak::LF, {});
  ASSERT_TRUE(Buffer.Equals(Model));
  ExpectLinesOf(Buffer, Model);
  EXPECT_GE(Buffer.BlockCount(), Model.size() / TTextBuffer::DefaultBlockSize);
  // The last block first, then the first, then every block from the end.
  std::vector<size_t> Places = {Model.size() - 5, 3};
  for (size_t Pos = Model.size(); Pos > 40'000; Pos -= 40'000) Places.push_back(Pos - 40'000);
  for (const size_t Pos : Places) {
    Model.insert(Pos, "key\n");
    Buffer.Replace(Pos, 0, "key\n");
    ASSERT_TRUE(Buffer.Equals(Model)) << Pos;
  }
  ExpectLinesOf(Buffer, Model);
  // Every "a" after the first 100 kB made "AA", front to back, as a replace
  // of every match does; then a byte taken out of each of the first blocks,
  // which shrink where they lie.
  for (size_t Pos = Model.find('a', 100'000); Pos != std::string::npos; Pos = Model.find('a', Pos + 2)) {
    Model.replace(Pos, 1, "AA");
    Buffer.Replace(Pos, 1, "AA");
  }
  for (size_t Pos = 90'000; Pos > 0; Pos -= 9'000) {
    Model.erase(Pos, 1);
    Buffer.Replace(Pos, 1, "");
  }
  ASSERT_TRUE(Buffer.Equals(Model));
  ExpectLinesOf(Buffer, Model);
  // A range over most of the text, then all of it, then new text.
  Model.erase(1000, 300'000);
  Buffer.Replace(1000, 300'000, "");
  ASSERT_TRUE(Buffer.Equals(Model));
  ExpectLinesOf(Buffer, Model);
  Buffer.Replace(0, Buffer.Size(), "");
  EXPECT_TRUE(Buffer.Empty());
  EXPECT_EQ(Buffer.LineCount(), 1u);
  Buffer.Replace(0, 0, "again\n");
  EXPECT_EQ(Buffer.Text(), "again\n");
  ExpectLinesOf(Buffer, "again\n");
}

// Blocks that grow out of a text read in take slots of the buffer's own,
// many chunks of them, and larger slots once they outgrow those; a range
// removed gives its slots back, whole chunks go, and the slots given back
// serve the next blocks that move.
TEST(TextBufferBlocksTest, BlocksMovedOutTakeSlotsAndGiveThemBack) {
  for (const size_t BlockSize : {TTextBuffer::DefaultBlockSize, size_t{16}}) {
    SCOPED_TRACE(BlockSize);
    // Enough blocks for several chunks of slots at either size.
    const size_t Blocks = BlockSize == 16 ? 5000 : 200;
    std::string Model;
    for (int I = 0; Model.size() < Blocks * BlockSize; ++I) Model += "line " + std::to_string(I) + " of the text\n";
    TTextBuffer Buffer(BlockSize);
    Buffer.Assign(Model);
    const auto KeyInEveryBlock = [&](char Key) {
      for (size_t Pos = Model.size() / BlockSize * BlockSize; Pos > 0; Pos -= BlockSize) {
        Model.insert(Pos - BlockSize / 2, 1, Key);
        Buffer.Replace(Pos - BlockSize / 2, 0, std::string_view(&Key, 1));
      }
      ASSERT_TRUE(Buffer.Equals(Model));
    };
    KeyInEveryBlock('a');
    // The middle half goes, then every block takes another key, a paste
    // lands as blocks of its own, and a block in a slot grows past it.
    const size_t From = Model.size() / 4, Length = Model.size() / 2;
    Model.erase(From, Length);
    Buffer.Replace(From, Length, "");
    ASSERT_TRUE(Buffer.Equals(Model));
    KeyInEveryBlock('b');
    // Blocks in slots outgrow them, typed into a piece at a time, on to
    // where they split.
    for (size_t Pos = 3 * BlockSize; Pos < 9 * BlockSize; Pos += 2 * BlockSize) {
      for (int I = 0; I < 9; ++I) {
        const std::string More(BlockSize / 8 + 1, 'm');
        Model.insert(Pos, More);
        Buffer.Replace(Pos, 0, More);
      }
    }
    ASSERT_TRUE(Buffer.Equals(Model));
    const std::string Paste(3 * BlockSize + 5, 'p');
    Model.insert(BlockSize, Paste);
    Buffer.Replace(BlockSize, 0, Paste);
    const std::string Long(BlockSize + 1, 'g');
    Model.insert(Model.size() - 3, Long);
    Buffer.Replace(Buffer.Size() - 3, 0, Long);
    ASSERT_TRUE(Buffer.Equals(Model));
    ExpectLinesOf(Buffer, Model);
    Buffer.Replace(0, Buffer.Size(), "");
    EXPECT_TRUE(Buffer.Empty());
    Buffer.Replace(0, 0, "again\n");
    EXPECT_EQ(Buffer.Text(), "again\n");
  }
}

// A line longer than a block, broken over several, and the line index of
// a text where some blocks hold no break at all.
TEST(TextBufferBlocksTest, LinesSpanningBlocks) {
  const std::string Model = "short\n" + std::string(100'000, 'L') + "\nend\n" + std::string(70'000, 'M');
  for (const size_t BlockSize : {size_t{5}, size_t{4096}, TTextBuffer::DefaultBlockSize}) {
    SCOPED_TRACE(BlockSize);
    TTextBuffer Buffer(BlockSize);
    Buffer.Assign(Model);
    ExpectLinesOf(Buffer, Model);
    EXPECT_EQ(Buffer.LongestLine(), 100'000u);
    EXPECT_EQ(Buffer.LineOf(50'000), 1u);
    EXPECT_EQ(Buffer.LineEnd(1), 100'006u);
    EXPECT_EQ(Buffer.At(100'006), '\n');
    EXPECT_EQ(Buffer.At(99'000), 'L');
    // Walking the pieces backwards from the end, as a search backwards does.
    std::string Backwards;
    for (size_t End = Buffer.Size(); End > 0;) {
      const TTextPiece Piece = Buffer.PieceAt(End - 1);
      ASSERT_EQ(Piece.Pos + Piece.Text.size(), End);
      Backwards.insert(0, Piece.Text);
      End = Piece.Pos;
    }
    EXPECT_EQ(Backwards, Model);
    EXPECT_TRUE(Buffer.PieceAt(Buffer.Size()).Text.empty());
  }
}

// Text put at the end of a buffer and at its start reads back whole, and
// the whole text comes out as pieces; two buffers of the same text in
// different blocks are equal.
TEST(TextBufferBlocksTest, PiecesAndEqualityDoNotDependOnTheBlocks) {
  TTextBuffer Buffer;
  Buffer.Assign("one\ntwo");
  Buffer.Replace(7, 0, "\nthree");
  Buffer.Replace(0, 0, ">");
  EXPECT_EQ(Buffer.Text(), ">one\ntwo\nthree");
  EXPECT_EQ(Buffer.LineCount(), 3u);
  TTextBuffer Small(3);
  Small.Assign(">one\ntwo\nthre");
  Small.Replace(13, 0, "e");
  EXPECT_TRUE(Buffer.Equals(Small));
  EXPECT_TRUE(Small.Equals(Buffer));
  Small.Replace(1, 1, "O");
  EXPECT_FALSE(Buffer.Equals(Small));
  for (size_t Pos = 0; Pos < 16; ++Pos)
    for (size_t Length = 0; Length < 16; ++Length) ExpectPieces(Small, ">One\ntwo\nthree", Pos, Length);
  EXPECT_TRUE(Small.Pieces(14, 5).empty());
}

}  // namespace
