#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How one line ends in the file. The last line of a text ends with none.
enum class TLineBreak : uint8_t { LF, CRLF, CR };

// A line whose break differs from the document's style.
struct TBreakRecord {
  size_t Line;
  TLineBreak Break;
  bool operator==(const TBreakRecord&) const = default;
};
// Sorted by line, each line once.
using TBreakRecords = std::vector<TBreakRecord>;

// A piece of a buffer's text together with the breaks of the lines it ends,
// as Span() takes it and Replace() puts it back. Breaks holds, by the index
// of the "\n" within Text (0 for the first), those that differ from the
// buffer's Style(); the others are of that style. It belongs to the buffer it
// came from until that buffer's next Assign.
struct TTextSpan {
  std::string Text;
  TBreakRecords Breaks;
  bool operator==(const TTextSpan&) const = default;
};

// A document's text, held once: UTF-8 bytes with "\n" between lines, in a gap
// buffer so that typing at one place costs no more than the keys typed, with
// the offsets of the line starts kept beside it for a view that shows only a
// screenful. Offsets are byte offsets into the text.
//
// Each "\n" stands for the break the file had there: the document's Style()
// unless Breaks() records another, so that a save can write every line's
// own break. A text of one style has no records, and an edit costs them
// nothing. In a mixed text, an edit that adds or removes lines moves the
// records after it (work in the number of those records, not of lines), and
// finding one line's break is a binary search.
//
// Keeping bytes through undo: a break that is typed or pasted takes the
// document's style (Replace with a string_view); a break restored by undo
// takes the one it had (Replace with the TTextSpan that Span() took before
// the edit). So an undo of every edit gives back the bytes that were read.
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

  // Takes Value as the whole text, without copying its bytes. Its line
  // breaks are of Style, but for those that Breaks records (records beyond
  // the text's breaks, or of Style itself, are dropped).
  void Assign(std::string&& Value, TLineBreak Style = TLineBreak::LF, TBreakRecords Breaks = {});

  // Replaces Length bytes at Pos with Value, as the user types or pastes it:
  // each "\n" in Value is a break of the document's style. A removed break
  // goes with its record. Where a line is split, its first part ends with
  // the new break and its last part keeps the line's old break.
  void Replace(size_t Pos, size_t Length, std::string_view Value);
  // The same with a piece that Span() took, as undo and redo put it back:
  // each break is the one recorded in it.
  void Replace(size_t Pos, size_t Length, const TTextSpan& Value);
  // Length bytes at Pos with the breaks of the lines they end.
  TTextSpan Span(size_t Pos, size_t Length) const;

  // The document's line-break style: the one a new break takes.
  TLineBreak Style() const { return FStyle; }
  // The lines whose break differs from Style().
  const TBreakRecords& Breaks() const { return FBreaks; }
  // The break that ends Line, for a line before the last.
  TLineBreak BreakOf(size_t Line) const;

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
  void ReplaceKeepingBreaks(size_t Pos, size_t Length, std::string_view Value, const TBreakRecords& Restored);
  void MoveBreaks(size_t FirstLine, size_t Removed, size_t Inserted, const TBreakRecords& Restored);

  // The storage, gap included: the text is [0, FGapStart) then [FGapEnd, end).
  std::string FData;
  size_t FGapStart = 0, FGapEnd = 0;
  std::vector<size_t> FLineStarts{0};
  size_t FLongestLine = 0;
  TLineBreak FStyle = TLineBreak::LF;
  TBreakRecords FBreaks;
};
