#include "TextBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(Addr, Size) ((void)(Addr), (void)(Size))
#define ASAN_UNPOISON_MEMORY_REGION(Addr, Size) ((void)(Addr), (void)(Size))
#endif

namespace orvane {

namespace {
size_t PageSize() {
  static const size_t Size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return Size;
}

// Room a block gets at its end when it must grow, so that typing fills
// it for a while before the block moves again.
size_t SlackFor(size_t BlockSize) { return std::max<size_t>(16, BlockSize / 16); }

// Whole pages within [Data, Data + Length) go back to the system.
void ReleasePages(char* Data, size_t Length) {
  const size_t Page = PageSize();
  const auto From = (reinterpret_cast<uintptr_t>(Data) + Page - 1) / Page * Page;
  const auto To = (reinterpret_cast<uintptr_t>(Data) + Length) / Page * Page;
  if (To > From) ::madvise(reinterpret_cast<void*>(From), To - From, MADV_DONTNEED);
}

size_t CountLfs(std::string_view Text) { return static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n')); }

// The block that holds Key, of Count (at least one), where First(I) is the
// first key of block I and Holds(I, Offset) says whether block I holds the
// key Offset after it. Readers go forward a block at a time, so the block
// found last (Hint) and the next are tried first; else the last block whose
// first key is at most Key.
template <class TFirst, class THolds>
size_t FindBlock(std::atomic<size_t>& Hint, size_t Count, size_t Key, TFirst First, THolds Holds) {
  const size_t Last = Hint.load(std::memory_order_relaxed);
  for (size_t I = Last; I < Count && I <= Last + 1; ++I) {
    const size_t Start = First(I);
    if (Key < Start) break;
    if (Holds(I, Key - Start)) {
      if (I != Last) Hint.store(I, std::memory_order_relaxed);
      return I;
    }
  }
  size_t Lo = 0, Hi = Count - 1;
  while (Lo < Hi) {
    const size_t Mid = Lo + (Hi - Lo + 1) / 2;
    if (First(Mid) <= Key)
      Lo = Mid;
    else
      Hi = Mid - 1;
  }
  Hint.store(Lo, std::memory_order_relaxed);
  return Lo;
}

constexpr size_t HugePage = 2u << 20;

}  // namespace

// Slots of one size for blocks, in chunks of their own mapping: a chunk of
// about a huge page is aligned to one and advised to use it, so that its
// pages come in one fault. A chunk goes back to the system once its last
// slot is given back, unless it is the only empty one: a block that leaves
// and another that comes at a chunk's edge would otherwise map and fault a
// chunk each time.
class TBlockArena {
 public:
  explicit TBlockArena(size_t SlotSize)
      : FSlotSize((SlotSize + 15) / 16 * 16),
        FSlots(std::clamp<size_t>(HugePage / FSlotSize, 1, 1024)),
        FChunkBytes((FSlots * FSlotSize + PageSize() - 1) / PageSize() * PageSize()) {
    if (FChunkBytes > HugePage / 2) FChunkBytes = HugePage;
  }
  ~TBlockArena() {
    for (auto& [Address, Chunk] : FChunks) Unmap(Chunk);
  }
  TBlockArena(const TBlockArena&) = delete;
  TBlockArena& operator=(const TBlockArena&) = delete;

  size_t SlotSize() const { return FSlotSize; }

  char* Take() {
    while (!FWithRoom.empty()) {
      const auto It = FChunks.find(FWithRoom.back());
      if (It != FChunks.end() && !It->second.Free.empty()) return TakeFrom(It->first, It->second);
      FWithRoom.pop_back();  // full, or gone
    }
    TChunk Chunk;
    Chunk.Data = Map();
    Chunk.Free.resize(FSlots);
    // Taken from the front: the pages of a chunk come in the order used.
    for (size_t I = 0; I < FSlots; ++I) Chunk.Free[I] = static_cast<uint32_t>(FSlots - 1 - I);
    ASAN_POISON_MEMORY_REGION(Chunk.Data, FChunkBytes);
    const auto Key = reinterpret_cast<uintptr_t>(Chunk.Data);
    TChunk& Made = FChunks.emplace(Key, std::move(Chunk)).first->second;
    FWithRoom.push_back(Key);
    return TakeFrom(Key, Made);
  }

  void Give(char* Slot) {
    auto It = FChunks.upper_bound(reinterpret_cast<uintptr_t>(Slot));
    --It;
    TChunk& Chunk = It->second;
    ASAN_POISON_MEMORY_REGION(Slot, FSlotSize);
    Chunk.Free.push_back(static_cast<uint32_t>(static_cast<size_t>(Slot - Chunk.Data) / FSlotSize));
    if (Chunk.Free.size() == 1) FWithRoom.push_back(It->first);
    if (Chunk.Free.size() < FSlots) return;
    if (FEmpty != 0 && FEmpty != It->first) {
      const auto Spare = FChunks.find(FEmpty);
      if (Spare != FChunks.end()) {
        Unmap(Spare->second);
        FChunks.erase(Spare);
      }
    }
    FEmpty = It->first;
  }

 private:
  struct TChunk {
    char* Data = nullptr;
    std::vector<uint32_t> Free;  // the slots not taken, by index
  };

  char* TakeFrom(uintptr_t Key, TChunk& Chunk) {
    char* const Slot = Chunk.Data + static_cast<size_t>(Chunk.Free.back()) * FSlotSize;
    Chunk.Free.pop_back();
    if (Chunk.Free.empty()) FWithRoom.pop_back();
    if (FEmpty == Key) FEmpty = 0;
    ASAN_UNPOISON_MEMORY_REGION(Slot, FSlotSize);
    return Slot;
  }

  char* Map() const {
    const bool Huge = FChunkBytes == HugePage;
    // A huge page needs an address aligned to it: mapped with a huge page
    // to spare, the ends cut off.
    const size_t Length = Huge ? FChunkBytes + HugePage : FChunkBytes;
    void* Mapped = ::mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Mapped == MAP_FAILED) throw std::bad_alloc();
    auto* Data = static_cast<char*>(Mapped);
    if (Huge) {
      const auto At = reinterpret_cast<uintptr_t>(Mapped);
      const size_t Head = (HugePage - At % HugePage) % HugePage;
      if (Head != 0) ::munmap(Data, Head);
      if (HugePage - Head != 0) ::munmap(Data + Head + FChunkBytes, HugePage - Head);
      Data += Head;
      ::madvise(Data, FChunkBytes, MADV_HUGEPAGE);
    }
    return Data;
  }

  void Unmap(TChunk& Chunk) const {
    // The shadow of memory given back must not outlive it: the next
    // mapping there is another's.
    ASAN_UNPOISON_MEMORY_REGION(Chunk.Data, FChunkBytes);
    ::munmap(Chunk.Data, FChunkBytes);
    Chunk.Data = nullptr;
  }

  size_t FSlotSize, FSlots, FChunkBytes;
  std::map<uintptr_t, TChunk> FChunks;  // by address
  // Chunks that had a slot free when named, the last named tried first; a
  // name may have gone stale (the chunk filled up or went back).
  std::vector<uintptr_t> FWithRoom;
  uintptr_t FEmpty = 0;  // the chunk kept although empty, if any
};

TMappedBytes::TMappedBytes(TMappedBytes&& Other) noexcept
    : FData(std::exchange(Other.FData, nullptr)), FCapacity(std::exchange(Other.FCapacity, 0)) {}

TMappedBytes& TMappedBytes::operator=(TMappedBytes&& Other) noexcept {
  if (this != &Other) {
    if (FData) ::munmap(FData, FCapacity);
    FData = std::exchange(Other.FData, nullptr);
    FCapacity = std::exchange(Other.FCapacity, 0);
  }
  return *this;
}

TMappedBytes::~TMappedBytes() {
  if (FData) ::munmap(FData, FCapacity);
}

void TMappedBytes::Resize(size_t Bytes) {
  const size_t Page = PageSize();
  Bytes = (Bytes + Page - 1) / Page * Page;
  if (Bytes == FCapacity) return;
  if (Bytes == 0) {
    ::munmap(FData, FCapacity);
    FData = nullptr;
    FCapacity = 0;
    return;
  }
  void* Mapped = FData ? ::mremap(FData, FCapacity, Bytes, MREMAP_MAYMOVE)
                       : ::mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Mapped == MAP_FAILED) throw std::bad_alloc();
  // A large block is faulted in far faster in huge pages on a virtual
  // machine; only advice, which a kernel without them ignores.
  if (Bytes >= (8u << 20)) ::madvise(Mapped, Bytes, MADV_HUGEPAGE);
  FData = static_cast<char*>(Mapped);
  FCapacity = Bytes;
}

void TScratchBytes::Reserve(size_t Bytes) {
  if (Bytes <= FMemory.Capacity()) return;
  FMemory.Resize(Bytes);
  // Whole huge pages inside it; the ends stay small pages.
  const auto Begin = reinterpret_cast<uintptr_t>(FMemory.Data());
  const uintptr_t First = (Begin + HugePage - 1) / HugePage * HugePage;
  const uintptr_t Last = (Begin + FMemory.Capacity()) / HugePage * HugePage;
  if (Last > First) ::madvise(reinterpret_cast<void*>(First), Last - First, MADV_HUGEPAGE);
}

void TScratchBytes::Append(std::string_view Bytes) {
  if (Bytes.size() > FMemory.Capacity() - FSize) Reserve(std::max(FSize + Bytes.size(), 2 * FMemory.Capacity()));
  if (!Bytes.empty()) std::memcpy(FMemory.Data() + FSize, Bytes.data(), Bytes.size());
  FSize += Bytes.size();
}

TTextBuffer::TTextBuffer(size_t BlockSize) : FBlockSize(std::clamp<size_t>(BlockSize, 1, DefaultBlockSize)) {}

TTextBuffer::TTextBuffer() = default;
TTextBuffer::~TTextBuffer() = default;

TTextBuffer::TTextBuffer(TTextBuffer&& Other) noexcept { *this = std::move(Other); }

TTextBuffer& TTextBuffer::operator=(TTextBuffer&& Other) noexcept {
  if (this == &Other) return *this;
  // The blocks go before the mapping some of them lie in.
  FBlockSize = Other.FBlockSize;
  FBlocks = std::exchange(Other.FBlocks, {});
  FSplit = std::exchange(Other.FSplit, 0);
  FSize = std::exchange(Other.FSize, 0);
  FBreakCount = std::exchange(Other.FBreakCount, 0);
  FHint.store(Other.FHint.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
  FLoad = std::move(Other.FLoad);
  FLoadedBlocks = std::exchange(Other.FLoadedBlocks, 0);
  FLoadLive = std::exchange(Other.FLoadLive, {});
  FBuilding = std::exchange(Other.FBuilding, false);
  FBuilt = std::exchange(Other.FBuilt, 0);
  FLastLineStart = std::exchange(Other.FLastLineStart, 0);
  FBuildLfs = std::exchange(Other.FBuildLfs, {});
  FLongestLine = std::exchange(Other.FLongestLine, 0);
  FStyle = std::exchange(Other.FStyle, TLineBreak::LF);
  FBreaks = std::exchange(Other.FBreaks, {});
  FArena = std::move(Other.FArena);
  FLargeArena = std::move(Other.FLargeArena);
  return *this;
}

// ---- Finding blocks ----

size_t TTextBuffer::BlockOf(size_t Pos) const {
  const size_t Count = FBlocks.size();
  if (Count == 0) return 0;
  return FindBlock(
      FHint, Count, Pos, [this](size_t I) { return BlockStart(I); },
      [this, Count](size_t I, size_t Offset) { return Offset < FBlocks[I].Size || I + 1 == Count; });
}

// The last block with at most Break breaks before it holds that break, as a
// block without breaks has the next one's count.
size_t TTextBuffer::BlockOfBreak(size_t Break) const {
  return FindBlock(
      FHint, FBlocks.size(), Break, [this](size_t I) { return BlockLine(I); },
      [this](size_t I, size_t Offset) { return Offset < FBlocks[I].Lfs.size(); });
}

char TTextBuffer::AtFar(size_t Pos) const {
  if (Pos >= FSize) return '\0';
  const size_t I = BlockOf(Pos);
  return FBlocks[I].ByteAt(Pos - BlockStart(I));
}

size_t TTextBuffer::LineStart(size_t Line) const {
  if (Line == 0) return 0;
  if (Line > FBreakCount) return FSize;
  const size_t I = BlockOfBreak(Line - 1);
  return BlockStart(I) + FBlocks[I].Lfs[Line - 1 - BlockLine(I)] + 1;
}

size_t TTextBuffer::LineOf(size_t Pos) const {
  if (FBlocks.empty()) return 0;
  Pos = std::min(Pos, FSize);
  const size_t I = BlockOf(Pos);
  const std::vector<uint16_t>& Lfs = FBlocks[I].Lfs;
  // The breaks before Pos: a break belongs to the line it ends.
  const size_t Offset = Pos - BlockStart(I);
  const auto Before = std::lower_bound(Lfs.begin(), Lfs.end(), Offset,
                                       [](uint16_t Lf, size_t At) { return static_cast<size_t>(Lf) < At; });
  return BlockLine(I) + static_cast<size_t>(Before - Lfs.begin());
}

// ---- Reading ----

TTextPieces TTextBuffer::Pieces(size_t Pos, size_t Length) const {
  Pos = std::min(Pos, FSize);
  const size_t End = Pos + std::min(Length, FSize - Pos);
  return {this, Pos == End ? 0 : BlockOf(Pos), Pos, End};
}

TTextPiece TTextBuffer::PieceAt(size_t Pos) const {
  if (Pos >= FSize) return {FSize, {}};
  const size_t I = BlockOf(Pos);
  const TBlock& B = FBlocks[I];
  const size_t Start = BlockStart(I), Offset = Pos - Start;
  return {Start + (Offset < B.GapAt ? 0 : B.GapAt), B.HalfAt(Offset)};
}

std::string TTextBuffer::Substr(size_t Pos, size_t Length) const {
  std::string Result;
  const TTextPieces Range = Pieces(Pos, Length);
  size_t Total = 0;
  for (const TTextPiece& Piece : Range) Total += Piece.Text.size();
  Result.reserve(Total);
  for (const TTextPiece& Piece : Range) Result.append(Piece.Text);
  return Result;
}

bool TTextBuffer::Equals(std::string_view Other) const {
  if (Other.size() != FSize) return false;
  for (const TTextPiece& Piece : Pieces(0, FSize))
    if (Other.substr(Piece.Pos, Piece.Text.size()) != Piece.Text) return false;
  return true;
}

bool TTextBuffer::Equals(const TTextBuffer& Other) const {
  if (Other.Size() != FSize) return false;
  // Piece against piece, without a copy of either text.
  for (const TTextPiece& Piece : Pieces(0, FSize)) {
    std::string_view Mine = Piece.Text;
    size_t At = Piece.Pos;
    while (!Mine.empty()) {
      const TTextPiece Theirs = Other.PieceAt(At);
      const std::string_view Part = Theirs.Text.substr(At - Theirs.Pos, Mine.size());
      if (Mine.substr(0, Part.size()) != Part) return false;
      Mine.remove_prefix(Part.size());
      At += Part.size();
    }
  }
  return true;
}

// ---- Building ----

void TTextBuffer::Assign(std::string_view Value, TLineBreak Style, TBreakRecords Breaks) {
  *this = TTextBuffer(FBlockSize);
  if (!Value.empty()) {
    Room(Value.size());
    AppendText(Value.data(), Value.size());
  }
  EndBuild(Style, std::move(Breaks));
}

char* TTextBuffer::Room(size_t Length) {
  if (!FBuilding) {
    *this = TTextBuffer(FBlockSize);
    FBuilding = true;
  }
  if (FLoad.Capacity() - FBuilt < Length)
    // Doubling: only address space, as pages not yet written cost nothing,
    // and EndBuild gives back what is left over.
    FLoad.Resize(std::max(FBuilt + Length, 2 * FLoad.Capacity()));
  return FLoad.Data() + FBuilt;
}

void TTextBuffer::AppendText(const char* Source, size_t Length) {
  // Bytes a reader put in the room stay found where the storage moves.
  const auto Old = reinterpret_cast<uintptr_t>(FLoad.Data()), From = reinterpret_cast<uintptr_t>(Source);
  const bool InRoom = FBuilding && FLoad.Data() && From >= Old && From < Old + FLoad.Capacity();
  char* const Data = Room(Length);
  if (InRoom) Source = FLoad.Data() + (From - Old);
  if (Source != Data && Length != 0) std::memmove(Data, Source, Length);
  // The text lies in slots of the block size; each "\n" is indexed in the
  // slot it falls in, which is closed as a block once full. The loop keeps
  // its counts in locals: it runs once a line of the whole file.
  const size_t Base = FBuilt;
  FBuilt += Length;
  FSize = FBuilt;
  if (FBuildLfs.capacity() < FBlockSize) FBuildLfs.reserve(FBlockSize);
  size_t SlotStart = FBlocks.size() * FBlockSize, Breaks = FBreakCount, LastStart = FLastLineStart,
         Longest = FLongestLine;
  const char* P = Data;
  const char* const End = Data + Length;
  while (P < End) {
    const auto* Lf = static_cast<const char*>(std::memchr(P, '\n', static_cast<size_t>(End - P)));
    if (!Lf) break;
    const size_t At = Base + static_cast<size_t>(Lf - Data);
    if (At >= SlotStart + FBlockSize) {
      FBreakCount = Breaks;
      while (At >= SlotStart + FBlockSize) CloseBuildBlock(SlotStart += FBlockSize);
    }
    FBuildLfs.push_back(static_cast<uint16_t>(At - SlotStart));
    ++Breaks;
    Longest = std::max(Longest, At - LastStart);
    LastStart = At + 1;
    P = Lf + 1;
  }
  FBreakCount = Breaks;
  FLastLineStart = LastStart;
  FLongestLine = std::max(Longest, FBuilt - LastStart);
  while (FBuilt >= SlotStart + FBlockSize) CloseBuildBlock(SlotStart += FBlockSize);
}

// The slot being filled becomes a block that ends at End; its data is found
// when the mapping has stopped moving.
void TTextBuffer::CloseBuildBlock(size_t End) {
  TBlock B;
  B.Start = FBlocks.size() * FBlockSize;
  B.Size = B.Capacity = B.GapAt = static_cast<uint32_t>(End - B.Start);
  B.Line = FBreakCount - FBuildLfs.size();
  B.Lfs.assign(FBuildLfs.begin(), FBuildLfs.end());  // no room to spare
  FBuildLfs.clear();
  FBlocks.push_back(std::move(B));
}

void TTextBuffer::EndBuild(TLineBreak Style, TBreakRecords Breaks) {
  if (!FBuilding) *this = TTextBuffer(FBlockSize);
  if (FBuilt > FBlocks.size() * FBlockSize) CloseBuildBlock(FBuilt);
  // What was reserved beyond the text goes back.
  FLoad.Resize(FBuilt);
  for (size_t I = 0; I < FBlocks.size(); ++I) FBlocks[I].Data = FLoad.Data() + I * FBlockSize;
  FBlocks.shrink_to_fit();
  FLoadedBlocks = FBlocks.size();
  FLoadLive.assign((FBuilt + LoadChunk() - 1) / LoadChunk(), 0);
  for (size_t I = 0; I < FBlocks.size(); ++I) ++FLoadLive[I * FBlockSize / LoadChunk()];
  FSplit = FBlocks.size();
  FSize = FBuilt;
  FBuilding = false;
  FBuilt = FLastLineStart = 0;
  FBuildLfs = {};
  FHint.store(0, std::memory_order_relaxed);
  FStyle = Style;
  std::erase_if(Breaks, [&](const TBreakRecord& R) { return R.Line >= FBreakCount || R.Break == Style; });
  const auto ByLine = [](const TBreakRecord& A, const TBreakRecord& B) { return A.Line < B.Line; };
  if (!std::is_sorted(Breaks.begin(), Breaks.end(), ByLine)) std::stable_sort(Breaks.begin(), Breaks.end(), ByLine);
  Breaks.erase(std::unique(Breaks.begin(), Breaks.end(),
                           [](const TBreakRecord& A, const TBreakRecord& B) { return A.Line == B.Line; }),
               Breaks.end());
  FBreaks = std::move(Breaks);
}

// ---- Editing ----

void TTextBuffer::Replace(size_t Pos, size_t Length, std::string_view Value) {
  static const TBreakRecords None;
  ReplaceKeepingBreaks(Pos, Length, Value, None);
}

void TTextBuffer::Replace(size_t Pos, size_t Length, const TTextSpan& Value) {
  ReplaceKeepingBreaks(Pos, Length, Value.Text, Value.Breaks);
}

void TTextBuffer::ReplaceKeepingBreaks(size_t Pos, size_t Length, std::string_view Value,
                                       const TBreakRecords& Restored) {
  Pos = std::min(Pos, Size());
  Length = std::min(Length, Size() - Pos);
  const size_t FirstLine = LineOf(Pos);
  const size_t RemovedBreaks = LineOf(Pos + Length) - FirstLine;
  ReplaceText(Pos, Length, Value);
  const size_t LastLine = LineOf(Pos + Value.size());
  for (size_t Line = FirstLine; Line <= LastLine; ++Line)
    FLongestLine = std::max(FLongestLine, LineEnd(Line) - LineStart(Line));
  // A text of one style has no records to move: the common case costs nothing.
  if (!FBreaks.empty() || !Restored.empty()) MoveBreaks(FirstLine, RemovedBreaks, CountLfs(Value), Restored);
  if (FEditObserver) FEditObserver(*this, Pos, Length, Value.size());
}

// The blocks up to the one edited keep their keys from the start of the
// text, those after from its end; the entries between the old split and the
// new change their reference.
void TTextBuffer::MoveSplit(size_t Index) {
  while (FSplit < Index) {
    TBlock& B = FBlocks[FSplit++];
    B.Start = FSize - B.Start;
    B.Line = FBreakCount - B.Line;
  }
  while (FSplit > Index) {
    TBlock& B = FBlocks[--FSplit];
    B.Start = FSize - B.Start;
    B.Line = FBreakCount - B.Line;
  }
}

void TTextBuffer::ReplaceText(size_t Pos, size_t Length, std::string_view Value) {
  const size_t Count = FBlocks.size();
  if (Count == 0) {
    if (!Value.empty()) {
      const std::string_view Parts[] = {Value};
      RewriteBlocks(0, 0, Parts);
    }
    return;
  }
  // Typed at a block's start, text goes to the end of the block before.
  size_t First = BlockOf(Pos);
  if (First > 0 && Pos == BlockStart(First)) --First;
  const size_t Last = Length != 0 ? BlockOf(Pos + Length - 1) : First;
  const size_t Offset = Pos - BlockStart(First), EndOffset = Pos + Length - BlockStart(Last);
  if (First == Last) {
    const size_t NewSize = FBlocks[First].Size - Length + Value.size();
    if (NewSize != 0 && NewSize <= MaxBlock() && (NewSize >= MinBlock() || Count == 1)) {
      MoveSplit(First + 1);
      EditInBlock(FBlocks[First], Offset, Length, Value);
      FSize = FSize - Length + Value.size();
      return;
    }
  }
  // The blocks from First to Last give way to new ones, made of what is
  // left of them and Value; a small remainder takes a neighbour in.
  // Each block read is made one run of bytes, its gap moved to its end.
  const auto Whole = [this](size_t I) {
    TBlock& B = FBlocks[I];
    B.MoveGap(B.Size);
    return std::string_view(B.Data, B.Size);
  };
  const std::string_view A = Whole(First), B = Whole(Last);
  std::string_view Parts[] = {{}, A.substr(0, Offset), Value, B.substr(EndOffset), {}};
  size_t From = First, To = Last + 1;
  const size_t Total = Parts[1].size() + Value.size() + Parts[3].size();
  if (Total != 0 && Total < MinBlock()) {
    if (From > 0) {
      --From;
      Parts[0] = Whole(From);
    } else if (To < Count) {
      Parts[4] = Whole(To);
      ++To;
    }
  }
  MoveSplit(To);
  RewriteBlocks(From, To, Parts);
}

void TTextBuffer::TBlock::MoveGap(size_t To) {
  const size_t Length = Gap();
  if (Length != 0 && To < GapAt)
    std::memmove(Data + To + Length, Data + To, GapAt - To);
  else if (Length != 0 && To > GapAt)
    std::memmove(Data + GapAt, Data + GapAt + Length, To - GapAt);
  GapAt = static_cast<uint32_t>(To);
}

// Offset and Length within B, which stays within the block sizes. The
// gap moves to the edit: edits one after the other along a block (typing,
// a replace of every match) move only the bytes between them.
void TTextBuffer::EditInBlock(TBlock& B, size_t Offset, size_t Length, std::string_view Value) {
  const size_t OldSize = B.Size, NewSize = OldSize - Length + Value.size();
  const size_t TailFrom = Offset + Length;
  if (NewSize > B.Capacity) {
    // Moved to memory of its own with room to grow: the gap after Value.
    TMemory Memory = Allocate(NewSize, NewSize + SlackFor(FBlockSize));
    char* const Data = Memory.Data;
    B.MoveGap(B.Size);
    const size_t TailLength = OldSize - TailFrom;
    std::memcpy(Data, B.Data, Offset);
    if (!Value.empty()) std::memcpy(Data + Offset, Value.data(), Value.size());
    if (TailLength != 0) std::memcpy(Data + Memory.Capacity - TailLength, B.Data + TailFrom, TailLength);
    Adopt(B, std::move(Memory));
  } else {
    // The removed bytes, right after the gap, join it; Value fills it from its start.
    B.MoveGap(Offset);
    if (!Value.empty()) std::memcpy(B.Data + Offset, Value.data(), Value.size());
  }
  B.GapAt = static_cast<uint32_t>(Offset + Value.size());
  B.Size = static_cast<uint32_t>(NewSize);
  // The breaks removed go, those after move along, the new ones come in.
  std::vector<uint16_t>& Lfs = B.Lfs;
  const auto Gone = std::lower_bound(Lfs.begin(), Lfs.end(), Offset,
                                     [](uint16_t Lf, size_t At) { return static_cast<size_t>(Lf) < At; });
  const auto Kept =
      std::lower_bound(Gone, Lfs.end(), TailFrom, [](uint16_t Lf, size_t At) { return static_cast<size_t>(Lf) < At; });
  if (Value.size() != Length)
    for (auto It = Kept; It != Lfs.end(); ++It) *It = static_cast<uint16_t>(*It + Value.size() - Length);
  const size_t Removed = static_cast<size_t>(Kept - Gone);
  std::vector<uint16_t> Added;
  for (size_t I = Value.find('\n'); I != std::string_view::npos; I = Value.find('\n', I + 1))
    Added.push_back(static_cast<uint16_t>(Offset + I));
  const auto At = Lfs.erase(Gone, Kept);
  Lfs.insert(At, Added.begin(), Added.end());
  FBreakCount = FBreakCount - Removed + Added.size();
}

// Blocks [From, To), the directory split at To, give way to new blocks of
// the bytes of Parts in turn: one if they fit in one, else of the block size.
void TTextBuffer::RewriteBlocks(size_t From, size_t To, std::span<const std::string_view> Parts) {
  size_t Total = 0, OldBytes = 0, OldBreaks = 0;
  for (const std::string_view Part : Parts) Total += Part.size();
  for (size_t I = From; I < To; ++I) OldBytes += FBlocks[I].Size, OldBreaks += FBlocks[I].Lfs.size();
  const size_t Count = Total == 0 ? 0 : Total <= MaxBlock() ? 1 : (Total + FBlockSize - 1) / FBlockSize;
  const size_t Start = From < FBlocks.size() ? BlockStart(From) : FSize;
  const size_t Line = From < FBlocks.size() ? BlockLine(From) : FBreakCount;
  std::vector<TBlock> Made(Count);
  size_t Part = 0, PartAt = 0, At = Start, Breaks = 0;
  for (size_t K = 0; K < Count; ++K) {
    TBlock& B = Made[K];
    const size_t Size = Total / Count + (K < Total % Count ? 1 : 0);
    // A lone block is where typing goes on; many are a paste, kept tight.
    if (Count == 1) {
      Adopt(B, Allocate(Size, Size + SlackFor(FBlockSize)));
    } else {
      B.Own = std::make_unique_for_overwrite<char[]>(Size);
      B.Data = B.Own.get();
      B.Capacity = static_cast<uint32_t>(Size);
    }
    B.Size = B.GapAt = static_cast<uint32_t>(Size);
    B.Start = At;
    B.Line = Line + Breaks;
    for (size_t Done = 0; Done < Size;) {
      while (PartAt == Parts[Part].size()) ++Part, PartAt = 0;
      const size_t N = std::min(Size - Done, Parts[Part].size() - PartAt);
      std::memcpy(B.Data + Done, Parts[Part].data() + PartAt, N);
      Done += N;
      PartAt += N;
    }
    for (const char* P = B.Data;
         const auto* Lf = static_cast<const char*>(std::memchr(P, '\n', static_cast<size_t>(B.Data + Size - P)));
         P = Lf + 1)
      B.Lfs.push_back(static_cast<uint16_t>(Lf - B.Data));
    At += Size;
    Breaks += B.Lfs.size();
  }
  for (size_t I = From; I < To; ++I) Release(FBlocks[I]);
  const size_t Old = To - From, Kept = std::min(Old, Count);
  std::move(Made.begin(), Made.begin() + static_cast<std::ptrdiff_t>(Kept),
            FBlocks.begin() + static_cast<std::ptrdiff_t>(From));
  const auto After = FBlocks.begin() + static_cast<std::ptrdiff_t>(From + Kept);
  if (Count > Old)
    FBlocks.insert(After, std::make_move_iterator(Made.begin() + static_cast<std::ptrdiff_t>(Kept)),
                   std::make_move_iterator(Made.end()));
  else
    FBlocks.erase(After, After + static_cast<std::ptrdiff_t>(Old - Count));
  FSplit = From + Count;
  FSize = FSize - OldBytes + Total;
  FBreakCount = FBreakCount - OldBreaks + Breaks;
  FHint.store(std::min(From, FBlocks.empty() ? 0 : FBlocks.size() - 1), std::memory_order_relaxed);
}

// A block's bytes go: its memory, or its pages of the load mapping, which
// itself goes with the last of them.
void TTextBuffer::Release(TBlock& B) {
  if (B.Own) {
    B.Own.reset();
  } else if (B.Slot != 0) {
    (B.Slot == 1 ? FArena : FLargeArena)->Give(B.Data);
    B.Slot = 0;
  } else if (B.Data) {
    const size_t Chunk = LoadChunk(), I = static_cast<size_t>(B.Data - FLoad.Data()) / Chunk;
    if (--FLoadLive[I] == 0) ReleasePages(FLoad.Data() + I * Chunk, std::min(Chunk, FLoad.Capacity() - I * Chunk));
    if (--FLoadedBlocks == 0) {
      FLoad.Resize(0);
      FLoadLive = {};
    }
  }
  B.Data = nullptr;
}

// A slot serves a block that fits it with at least half the usual room,
// and gives it all the room the slot has. A block that outgrows a slot of
// the block size, typed or pasted into, goes to one of the largest block's
// size, where it grows until it is split: memory of its own would come as
// fresh pages of the system, a fault for each. Larger blocks get memory of
// their own, as a block of many is kept tight.
TTextBuffer::TMemory TTextBuffer::Allocate(size_t Size, size_t Capacity) {
  TMemory Memory;
  const size_t Room = SlackFor(FBlockSize);
  if (!FArena) FArena = std::make_unique<TBlockArena>(FBlockSize + Room);
  if (Size + Room / 2 <= FArena->SlotSize()) {
    Memory.Data = FArena->Take();
    Memory.Capacity = FArena->SlotSize();
    Memory.Slot = 1;
    return Memory;
  }
  if (Size + Room / 2 <= MaxBlock() + Room) {
    if (!FLargeArena) FLargeArena = std::make_unique<TBlockArena>(MaxBlock() + Room);
    Memory.Data = FLargeArena->Take();
    Memory.Capacity = FLargeArena->SlotSize();
    Memory.Slot = 2;
    return Memory;
  }
  Memory.Own = std::make_unique_for_overwrite<char[]>(Capacity);
  Memory.Data = Memory.Own.get();
  Memory.Capacity = Capacity;
  return Memory;
}

// B's old bytes, copied out, go; the new memory takes their place.
void TTextBuffer::Adopt(TBlock& B, TMemory&& Memory) {
  Release(B);
  B.Data = Memory.Data;
  B.Own = std::move(Memory.Own);
  B.Slot = Memory.Slot;
  B.Capacity = static_cast<uint32_t>(Memory.Capacity);
}

// The breaks of lines FirstLine to FirstLine + Removed - 1 went; Inserted new
// ones stand in their place, of the document's style but where Restored
// (indexed from FirstLine) says otherwise; the lines after move along.
void TTextBuffer::MoveBreaks(size_t FirstLine, size_t Removed, size_t Inserted, const TBreakRecords& Restored) {
  const auto Before = [](const TBreakRecord& R, size_t Line) { return R.Line < Line; };
  auto First = std::lower_bound(FBreaks.begin(), FBreaks.end(), FirstLine, Before);
  auto Last = std::lower_bound(First, FBreaks.end(), FirstLine + Removed, Before);
  const size_t Shift = Inserted - Removed;  // modular: shifts either way
  if (Shift != 0)
    for (auto It = Last; It != FBreaks.end(); ++It) It->Line += Shift;
  First = FBreaks.erase(First, Last);
  TBreakRecords Put;
  for (const TBreakRecord& R : Restored)
    if (R.Line < Inserted && R.Break != FStyle && (Put.empty() || Put.back().Line < FirstLine + R.Line))
      Put.push_back({FirstLine + R.Line, R.Break});
  FBreaks.insert(First, Put.begin(), Put.end());
}

TTextSpan TTextBuffer::Span(size_t Pos, size_t Length) const {
  Pos = std::min(Pos, Size());
  Length = std::min(Length, Size() - Pos);
  TTextSpan Result{Substr(Pos, Length), {}};
  if (FBreaks.empty()) return Result;
  const size_t FirstLine = LineOf(Pos), EndLine = LineOf(Pos + Length);
  const auto Before = [](const TBreakRecord& R, size_t Line) { return R.Line < Line; };
  auto It = std::lower_bound(FBreaks.begin(), FBreaks.end(), FirstLine, Before);
  for (; It != FBreaks.end() && It->Line < EndLine; ++It) Result.Breaks.push_back({It->Line - FirstLine, It->Break});
  return Result;
}

TLineBreak TTextBuffer::BreakOf(size_t Line) const {
  const auto It = std::lower_bound(FBreaks.begin(), FBreaks.end(), Line,
                                   [](const TBreakRecord& R, size_t L) { return R.Line < L; });
  return It != FBreaks.end() && It->Line == Line ? It->Break : FStyle;
}

}  // namespace orvane
