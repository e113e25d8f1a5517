#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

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

// Bytes filled and cleared again and again, a block at a time, in memory of
// its own: the first fill of a large block faults its pages in by the huge
// page, where the heap's fresh memory costs a fault every 4 KiB.
class TScratchBytes {
 public:
  void Clear() { FSize = 0; }
  // Room for Bytes in all without moving; the content is kept.
  void Reserve(size_t Bytes);
  void Append(std::string_view Bytes);
  std::string_view View() const { return {FMemory.Data(), FSize}; }
  size_t Size() const { return FSize; }
  size_t Capacity() const { return FMemory.Capacity(); }

 private:
  TMappedBytes FMemory;
  size_t FSize = 0;
};

class TBlockArena;

// A contiguous piece of a buffer's text: Text lies at byte Pos of it.
struct TTextPiece {
  size_t Pos = 0;
  std::string_view Text;
};

class TTextBuffer;

// The text of a byte range as the contiguous pieces it lies in, first to
// last, without a copy, for a loop over the text that wants whole runs of
// bytes (a save, a search):
//
//   for (const TTextPiece& Piece : Buffer.Pieces(Pos, Length)) ...
//
// Each piece is a part of one block of the buffer, at most 64 KiB, never
// empty; together they are the range, in order. A piece may end inside a
// UTF-8 sequence or between a "\r" and a "\n" the file had: a reader that
// matches across pieces carries what it needs from one to the next. Valid
// until the buffer's next edit (or Assign, or move).
class TTextPieces {
 public:
  class TIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TTextPiece;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TTextPiece;
    TIterator() = default;
    TTextPiece operator*() const;
    TIterator& operator++();
    TIterator operator++(int) {
      TIterator Old = *this;
      ++*this;
      return Old;
    }
    bool operator==(const TIterator& Other) const { return FAt == Other.FAt; }

   private:
    friend class TTextPieces;
    TIterator(const TTextBuffer* Buffer, size_t Block, size_t At, size_t End)
        : FBuffer(Buffer), FBlock(Block), FAt(At), FEnd(End) {}
    const TTextBuffer* FBuffer = nullptr;
    size_t FBlock = 0, FAt = 0, FEnd = 0;  // FAt: where the piece starts
  };
  TIterator begin() const { return {FBuffer, FFirst, FPos, FEnd}; }
  TIterator end() const { return {FBuffer, FFirst, FEnd, FEnd}; }
  bool empty() const { return FPos == FEnd; }

 private:
  friend class TTextBuffer;
  TTextPieces(const TTextBuffer* Buffer, size_t First, size_t Pos, size_t End)
      : FBuffer(Buffer), FFirst(First), FPos(Pos), FEnd(End) {}
  const TTextBuffer* FBuffer;
  size_t FFirst, FPos, FEnd;
};

// A document's text, held once: UTF-8 bytes with "\n" between lines, with
// the line starts indexed beside it for a view that shows only a screenful.
// Offsets are byte offsets into the text.
//
// The text lies in blocks of 32 KiB (from a few bytes to 64 KiB after
// edits), in order in a directory; each block is a small gap buffer, its
// room to grow kept as a gap at its last edit. An edit rewrites only the
// blocks it touches: typing moves only the bytes between the key and the
// block's last edit (at most 64 KiB, microseconds), edits one after another
// along the text (a replace of every match) move only the bytes between
// them, a block that fills up is split in two, one that runs nearly empty
// joins a neighbour, and a paste becomes blocks of its own. Nothing depends
// on how far the edit lies from the last one: the first key after opening
// a 2 GB file costs what it costs in a small one.
//
// The directory keeps, for each block, where it starts in the text and how
// many line breaks come before it; like a gap buffer it does so from the
// start of the text for the blocks up to the last one edited and from the
// end for those after, so that an edit changes no entry but its own block's.
// The first edit far from the last converts the entries between: 16 bytes
// a block, well under a millisecond for a 2 GB text. Finding a block is a
// binary search over the directory, after a look at the block found last
// and the next, so that At() over a line, and LineStart() for the lines of
// a screen, cost a comparison each.
//
// The line index is the offsets of the "\n" bytes within their block, 2
// bytes each: a file of short lines costs a sixteenth of its size in index.
//
// A large file is read straight into its place (see Room): it is laid into
// one memory mapping of its own (TMappedBytes) as blocks of exactly 32 KiB,
// without gaps, edited there in place as long as they shrink. A block of it
// that must grow moves to memory of its own with a little room; the mapping
// gives its pages back to the system 2 MiB at a time, once no block lies
// there any more. So the text lies in memory once: about 1.0 x the file,
// plus the index, plus the room of the blocks edited. The blocks that move
// out go to slots of one size in chunks of huge pages (TBlockArena), and
// those that outgrow a slot to slots of the largest block's size: a fresh
// page of the system's costs a fault of its own, which on a virtual machine
// cost ten times the copy of the block, and a huge page serves sixty blocks
// with one.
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
//
// One thread at a time: the const functions too remember the block found
// last.
class TTextBuffer {
 public:
  // The size a block is built at; blocks grow to twice that before they
  // are split, which 16-bit offsets in the line index allow.
  static constexpr size_t DefaultBlockSize = 32 * 1024;

  TTextBuffer();
  // A buffer of smaller blocks, from 1 byte to DefaultBlockSize: for tests
  // that want block boundaries in a small text.
  explicit TTextBuffer(size_t BlockSize);
  TTextBuffer(TTextBuffer&& Other) noexcept;
  TTextBuffer& operator=(TTextBuffer&& Other) noexcept;
  TTextBuffer(const TTextBuffer&) = delete;
  TTextBuffer& operator=(const TTextBuffer&) = delete;
  ~TTextBuffer();

  size_t Size() const { return FSize; }
  bool Empty() const { return FSize == 0; }
  char At(size_t Pos) const {
    const size_t Hint = FHint.load(std::memory_order_relaxed);
    if (Hint < FBlocks.size()) {
      const TBlock& B = FBlocks[Hint];
      const size_t Offset = Pos - BlockStart(Hint);
      if (Offset < B.Size) return B.ByteAt(Offset);
    }
    return AtFar(Pos);
  }

  // The whole text or a part of it, as a copy.
  std::string Text() const { return Substr(0, Size()); }
  std::string Substr(size_t Pos, size_t Length) const;
  bool Equals(std::string_view Other) const;
  bool Equals(const TTextBuffer& Other) const;

  // The text of [Pos, Pos + Length) (clipped to the text) as contiguous
  // pieces, without a copy: see TTextPieces. Valid until the next edit.
  TTextPieces Pieces(size_t Pos, size_t Length) const;
  // The whole piece that holds byte Pos (Pos < Size()), or an empty piece at
  // Size() for Pos >= Size(). Stepping from one piece to the one after its
  // end, or to the one holding its Pos - 1, walks the text either way in
  // constant time a step. Valid until the next edit.
  TTextPiece PieceAt(size_t Pos) const;

  // Takes a copy of Value as the whole text. Its line breaks are of Style,
  // but for those that Breaks records (records beyond the text's breaks, or
  // of Style itself, are dropped).
  void Assign(std::string_view Value, TLineBreak Style = TLineBreak::LF, TBreakRecords Breaks = {});

  // Building a text at its end, as a loader does, block by block, into an
  // empty buffer (a buffer with text is emptied first). Room() gives at
  // least Length writable bytes from the end of the text on, where a reader
  // may put bytes before AppendText takes them (the storage may move: keep
  // offsets, not pointers). AppendText adds Length bytes found at Source,
  // which may lie in that room, and indexes their lines. EndBuild sets the
  // breaks as Assign does and makes the text ready for editing; until then
  // only Size() and LineCount() may be asked.
  char* Room(size_t Length);
  void AppendText(const char* Source, size_t Length);
  void EndBuild(TLineBreak Style, TBreakRecords Breaks);

  // Replaces Length bytes at Pos with Value, as the user types or pastes it:
  // each "\n" in Value is a break of the document's style. A removed break
  // goes with its record. Where a line is split, its first part ends with
  // the new break and its last part keeps the line's old break. Value must
  // not lie in this buffer's own text (copy it first).
  void Replace(size_t Pos, size_t Length, std::string_view Value);
  // The same with a piece that Span() took, as undo and redo put it back:
  // each break is the one recorded in it.
  void Replace(size_t Pos, size_t Length, const TTextSpan& Value);
  // Length bytes at Pos with the breaks of the lines they end.
  TTextSpan Span(size_t Pos, size_t Length) const;

  // Told after each Replace, either form, with the edit as it landed: Removed
  // bytes at Pos gave way to Inserted bytes. A journal of the edits follows
  // the text so through every path that edits it (typing, undo, a Replace
  // All). Assign and a build are not edits and are not told. The observer
  // belongs to this buffer: it stays when another buffer is moved into it.
  using TEditObserver = std::function<void(const TTextBuffer& Buffer, size_t Pos, size_t Removed, size_t Inserted)>;
  void SetEditObserver(TEditObserver Observer) { FEditObserver = std::move(Observer); }

  // The document's line-break style: the one a new break takes.
  TLineBreak Style() const { return FStyle; }
  // The lines whose break differs from Style().
  const TBreakRecords& Breaks() const { return FBreaks; }
  // The break that ends Line, for a line before the last.
  TLineBreak BreakOf(size_t Line) const;

  // Line N runs from LineStart(N) to LineEnd(N), its line break excluded.
  size_t LineCount() const { return 1 + FBreakCount; }
  size_t LineStart(size_t Line) const;
  size_t LineEnd(size_t Line) const { return Line + 1 < LineCount() ? LineStart(Line + 1) - 1 : Size(); }
  // The line that holds Pos (a line break belongs to the line it ends).
  size_t LineOf(size_t Pos) const;
  // The longest line in bytes: an upper bound for a view's width in
  // characters, tabs aside. It only grows with edits until the next Assign.
  size_t LongestLine() const { return FLongestLine; }

  // The number of blocks the text lies in: for tests and measurements.
  size_t BlockCount() const { return FBlocks.size(); }

 private:
  friend class TTextPieces;
  friend class TTextPieces::TIterator;
  struct TBlock {
    char* Data = nullptr;
    uint32_t Size = 0;
    // Bytes writable at Data: in the load mapping, the block's own slot.
    uint32_t Capacity = 0;
    // The text is [0, GapAt) of Data, then the gap of Capacity - Size
    // bytes, then the rest up to Capacity.
    uint32_t GapAt = 0;
    uint8_t Slot = 0;  // Data is a slot of the buffer's arena of this size (1 or 2), or none (0)
    size_t Gap() const { return Capacity - Size; }
    char ByteAt(size_t Offset) const { return Data[Offset < GapAt ? Offset : Offset + Gap()]; }
    // The part of the text before the gap or after it that holds Offset.
    std::string_view HalfAt(size_t Offset) const {
      return Offset < GapAt ? std::string_view(Data, GapAt) : std::string_view(Data + GapAt + Gap(), Size - GapAt);
    }
    void MoveGap(size_t To);
    // Keyed as the directory says: from the start of the text before
    // FSplit, from its end from FSplit on.
    size_t Start = 0;             // bytes before the block
    size_t Line = 0;              // line breaks before the block
    std::unique_ptr<char[]> Own;  // memory of its own, neither in the load mapping nor a slot
    std::vector<uint16_t> Lfs;    // the offsets of its "\n" bytes
  };

  size_t BlockStart(size_t I) const { return I < FSplit ? FBlocks[I].Start : FSize - FBlocks[I].Start; }
  size_t BlockLine(size_t I) const { return I < FSplit ? FBlocks[I].Line : FBreakCount - FBlocks[I].Line; }
  size_t MaxBlock() const { return 2 * FBlockSize; }
  size_t MinBlock() const { return FBlockSize / 4; }
  char AtFar(size_t Pos) const;
  // The block that holds byte Pos; the last one for Pos >= Size().
  size_t BlockOf(size_t Pos) const;
  // The block that holds the line break with index Break.
  size_t BlockOfBreak(size_t Break) const;
  void MoveSplit(size_t Index);
  void ReplaceText(size_t Pos, size_t Length, std::string_view Value);
  void EditInBlock(TBlock& B, size_t Offset, size_t Length, std::string_view Value);
  void RewriteBlocks(size_t From, size_t To, std::span<const std::string_view> Parts);
  void Release(TBlock& B);
  // Capacity bytes for a block's text, moved into B once its old bytes are
  // copied out: a slot when it fits one with room to spare, which may make
  // Capacity larger. Raises std::bad_alloc.
  struct TMemory {
    char* Data = nullptr;
    size_t Capacity = 0;
    std::unique_ptr<char[]> Own;
    uint8_t Slot = 0;
  };
  TMemory Allocate(size_t Size, size_t Capacity);
  void Adopt(TBlock& B, TMemory&& Memory);
  void CloseBuildBlock(size_t End);
  void ReplaceKeepingBreaks(size_t Pos, size_t Length, std::string_view Value, const TBreakRecords& Restored);
  void MoveBreaks(size_t FirstLine, size_t Removed, size_t Inserted, const TBreakRecords& Restored);

  size_t FBlockSize = DefaultBlockSize;
  std::vector<TBlock> FBlocks;
  size_t FSplit = 0;  // see TBlock::Start
  size_t FSize = 0, FBreakCount = 0;
  mutable std::atomic<size_t> FHint = 0;  // the block found last
  // A text read in: its blocks lie here until they grow.
  TMappedBytes FLoad;
  size_t FLoadedBlocks = 0;  // blocks that still lie in FLoad
  // The blocks still in each stretch of FLoad of LoadChunk() bytes: a
  // stretch goes back to the system at once when its last block leaves, as
  // a call for each block would cost more than the block's move.
  std::vector<uint32_t> FLoadLive;
  size_t LoadChunk() const { return FBlockSize * std::max<size_t>(1, (2u << 20) / FBlockSize); }
  // While a text is built: its bytes so far, the breaks of the block being
  // filled, the start of its last line.
  bool FBuilding = false;
  size_t FBuilt = 0, FLastLineStart = 0;
  std::vector<uint16_t> FBuildLfs;
  size_t FLongestLine = 0;
  TLineBreak FStyle = TLineBreak::LF;
  TBreakRecords FBreaks;
  TEditObserver FEditObserver;
  // Slots for blocks of about the block size and, for those that outgrow
  // one, of the largest block, each made with the first block that needs
  // one.
  std::unique_ptr<TBlockArena> FArena, FLargeArena;
};

inline TTextPiece TTextPieces::TIterator::operator*() const {
  const TTextBuffer::TBlock& B = FBuffer->FBlocks[FBlock];
  const size_t Start = FBuffer->BlockStart(FBlock), Offset = FAt - Start;
  std::string_view Half = B.HalfAt(Offset);
  const size_t HalfStart = Offset < B.GapAt ? 0 : B.GapAt;
  Half = Half.substr(Offset - HalfStart, FEnd - FAt);
  return {FAt, Half};
}

inline TTextPieces::TIterator& TTextPieces::TIterator::operator++() {
  const TTextBuffer::TBlock& B = FBuffer->FBlocks[FBlock];
  const size_t Start = FBuffer->BlockStart(FBlock), Offset = FAt - Start;
  const size_t HalfEnd = Start + (Offset < B.GapAt ? B.GapAt : B.Size);
  FAt = std::min(HalfEnd, FEnd);
  if (FAt == Start + B.Size) ++FBlock;
  return *this;
}

}  // namespace orvane
