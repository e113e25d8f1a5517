#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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

// Memory of its own from the system, for a large array that grows: grown by
// remapping its pages, so that its content is never copied into a second
// block, and pages never touched cost nothing.
class TMappedBytes {
 public:
  TMappedBytes() = default;
  TMappedBytes(TMappedBytes&& Other) noexcept;
  TMappedBytes& operator=(TMappedBytes&& Other) noexcept;
  ~TMappedBytes();
  char* Data() const { return FData; }
  size_t Capacity() const { return FCapacity; }
  // Capacity to at least Bytes (whole pages), or down to it; the content
  // that fits is kept. Raises std::bad_alloc.
  void Resize(size_t Bytes);

 private:
  char* FData = nullptr;
  size_t FCapacity = 0;
};

// A document's text, held once: UTF-8 bytes with "\n" between lines, in a gap
// buffer so that typing at one place costs no more than the keys typed, with
// the offsets of the line starts kept beside it for a view that shows only a
// screenful. Offsets are byte offsets into the text.
//
// The text and the line index each live in memory of their own (see
// TMappedBytes): a large file is read straight into its place, and a growing
// gap moves only the text after it. The index has a gap too, at the line
// last edited: the starts before it are kept as offsets from the start of the
// text, those after it as offsets from the end, so that an edit leaves the
// starts after it as they are, and costs the same in a document of any size.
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
  TTextBuffer() = default;
  TTextBuffer(TTextBuffer&& Other) noexcept;
  TTextBuffer& operator=(TTextBuffer&& Other) noexcept;
  TTextBuffer(const TTextBuffer&) = delete;
  TTextBuffer& operator=(const TTextBuffer&) = delete;

  size_t Size() const { return FData.Capacity() - GapLength(); }
  bool Empty() const { return Size() == 0; }
  char At(size_t Pos) const { return Pos < FGapStart ? FData.Data()[Pos] : FData.Data()[Pos + GapLength()]; }

  // The whole text or a part of it, as a copy.
  std::string Text() const { return Substr(0, Size()); }
  std::string Substr(size_t Pos, size_t Length) const;
  bool Equals(std::string_view Other) const;
  bool Equals(const TTextBuffer& Other) const;

  // The text as the two pieces before and after the gap, without a copy.
  // Valid until the next edit.
  std::pair<std::string_view, std::string_view> Pieces() const;
  // The whole text in one piece, without a copy: the gap moves to the end.
  // Valid until the next edit.
  std::string_view Contiguous();

  // Takes a copy of Value as the whole text. Its line breaks are of Style,
  // but for those that Breaks records (records beyond the text's breaks, or
  // of Style itself, are dropped).
  void Assign(std::string_view Value, TLineBreak Style = TLineBreak::LF, TBreakRecords Breaks = {});

  // Building a text at its end, as a loader does, block by block. Room()
  // gives at least Length writable bytes from the end of the text on, where
  // a reader may put bytes before AppendText takes them (the storage may
  // move: keep offsets, not pointers). AppendText adds Length bytes found at
  // Source, which may lie in that room, and indexes their lines.
  // EndBuild sets the breaks as Assign does and leaves a gap for typing.
  char* Room(size_t Length);
  void AppendText(const char* Source, size_t Length);
  void EndBuild(TLineBreak Style, TBreakRecords Breaks);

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
  size_t LineCount() const { return 1 + FStarts.Capacity() / sizeof(size_t) - IndexGapLength(); }
  size_t LineStart(size_t Line) const {
    if (Line == 0) return 0;
    const size_t I = Line - 1;
    return I < FIndexGapStart ? Starts()[I] : Size() - Starts()[I + IndexGapLength()];
  }
  size_t LineEnd(size_t Line) const { return Line + 1 < LineCount() ? LineStart(Line + 1) - 1 : Size(); }
  // The line that holds Pos (a line break belongs to the line it ends).
  size_t LineOf(size_t Pos) const;
  // The longest line in bytes: an upper bound for a view's width in
  // characters, tabs aside. It only grows with edits until the next Assign.
  size_t LongestLine() const { return FLongestLine; }

 private:
  size_t GapLength() const { return FGapEnd - FGapStart; }
  size_t IndexGapLength() const { return FIndexGapEnd - FIndexGapStart; }
  size_t* Starts() const { return reinterpret_cast<size_t*>(FStarts.Data()); }
  void MoveGap(size_t Pos);
  void EnsureGap(size_t Length);
  void MoveIndexGap(size_t Index);
  void EnsureIndexGap(size_t Count);
  void ReindexAfterReplace(size_t Pos, size_t Removed, std::string_view Inserted);
  void ReplaceKeepingBreaks(size_t Pos, size_t Length, std::string_view Value, const TBreakRecords& Restored);
  void MoveBreaks(size_t FirstLine, size_t Removed, size_t Inserted, const TBreakRecords& Restored);

  // The text is [0, FGapStart) then [FGapEnd, capacity) of FData.
  TMappedBytes FData;
  size_t FGapStart = 0, FGapEnd = 0;
  // The starts of lines 1 on: [0, FIndexGapStart) from the start of the
  // text, [FIndexGapEnd, capacity) from its end.
  TMappedBytes FStarts;
  size_t FIndexGapStart = 0, FIndexGapEnd = 0;
  size_t FLongestLine = 0;
  size_t FLastLineStart = 0;  // while a text is built
  TLineBreak FStyle = TLineBreak::LF;
  TBreakRecords FBreaks;
};
