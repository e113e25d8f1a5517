#include "TextBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

}  // namespace
