#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A document's text, held once: UTF-8 bytes with "\n" between lines, in a gap
// buffer so that typing at one place costs no more than the keys typed, with
// the offsets of the line starts kept beside it for a view that shows only a
// screenful. Offsets are byte offsets into the text.
class TTextBuffer {
 public:
  size_t Size() const { return FData.size() - GapLength(); }
  bool Empty() const { return Size() == 0; }
  char At(size_t Pos) const { return Pos < FGapStart ? FData[Pos] : FData[Pos + GapLength()]; }

  // The whole text or a part of it, as a copy.
  std::string Text() const { return Substr(0, Size()); }
  std::string Substr(size_t Pos, size_t Length) const;
  bool Equals(std::string_view Other) const;

  // The whole text in one piece, without a copy: the gap moves to the end.
  // Valid until the next edit.
  std::string_view Contiguous();

  // Takes Value as the whole text, without copying its bytes.
  void Assign(std::string&& Value);
  // Replaces Length bytes at Pos with Value.
  void Replace(size_t Pos, size_t Length, std::string_view Value);

  // Line N runs from LineStart(N) to LineEnd(N), its line break excluded.
  size_t LineCount() const { return FLineStarts.size(); }
  size_t LineStart(size_t Line) const { return FLineStarts[Line]; }
  size_t LineEnd(size_t Line) const { return Line + 1 < LineCount() ? FLineStarts[Line + 1] - 1 : Size(); }
  // The line that holds Pos (a line break belongs to the line it ends).
  size_t LineOf(size_t Pos) const;
  // The longest line in bytes: an upper bound for a view's width in
  // characters, tabs aside. It only grows with edits until the next Assign.
  size_t LongestLine() const { return FLongestLine; }

 private:
  size_t GapLength() const { return FGapEnd - FGapStart; }
  void MoveGap(size_t Pos);
  void EnsureGap(size_t Length);
  void IndexLines();
  void ReindexAfterReplace(size_t Pos, size_t Removed, std::string_view Inserted);

  // The storage, gap included: the text is [0, FGapStart) then [FGapEnd, end).
  std::string FData;
  size_t FGapStart = 0, FGapEnd = 0;
  std::vector<size_t> FLineStarts{0};
  size_t FLongestLine = 0;
};
