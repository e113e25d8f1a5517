#include "TextBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {
// Room made for edits at once, so that typing rarely moves the text after it.
constexpr size_t MinGap = 64 * 1024;
// Room made for new line starts at once.
constexpr size_t MinIndexGap = 1024;

size_t PageSize() {
  static const size_t Size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return Size;
}

// The gap a text of Size bytes gets when it must grow: a share of the text,
// so that a long session of typing moves the text after the caret seldom,
// and small enough that the gap never weighs much beside the text.
size_t GapFor(size_t Size, size_t Length) { return std::max({Length, MinGap, Size / 64}); }
}  // namespace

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

TTextBuffer::TTextBuffer(TTextBuffer&& Other) noexcept { *this = std::move(Other); }

TTextBuffer& TTextBuffer::operator=(TTextBuffer&& Other) noexcept {
  if (this == &Other) return *this;
  FData = std::move(Other.FData);
  FGapStart = std::exchange(Other.FGapStart, 0);
  FGapEnd = std::exchange(Other.FGapEnd, 0);
  FStarts = std::move(Other.FStarts);
  FIndexGapStart = std::exchange(Other.FIndexGapStart, 0);
  FIndexGapEnd = std::exchange(Other.FIndexGapEnd, 0);
  FLongestLine = std::exchange(Other.FLongestLine, 0);
  FLastLineStart = std::exchange(Other.FLastLineStart, 0);
  FStyle = std::exchange(Other.FStyle, TLineBreak::LF);
  FBreaks = std::exchange(Other.FBreaks, {});
  return *this;
}

std::pair<std::string_view, std::string_view> TTextBuffer::Pieces() const {
  const char* Data = FData.Data();
  return {std::string_view(Data, FGapStart), std::string_view(Data + FGapEnd, FData.Capacity() - FGapEnd)};
}

std::string TTextBuffer::Substr(size_t Pos, size_t Length) const {
  Pos = std::min(Pos, Size());
  Length = std::min(Length, Size() - Pos);
  const auto [Before, After] = Pieces();
  std::string Result;
  Result.reserve(Length);
  if (Pos < Before.size()) Result.append(Before.substr(Pos, Length));
  const size_t Done = Result.size();
  if (Done < Length) Result.append(After.substr(Pos + Done - Before.size(), Length - Done));
  return Result;
}

bool TTextBuffer::Equals(std::string_view Other) const {
  if (Other.size() != Size()) return false;
  const auto [Before, After] = Pieces();
  return Before == Other.substr(0, Before.size()) && After == Other.substr(Before.size());
}

bool TTextBuffer::Equals(const TTextBuffer& Other) const {
  if (Other.Size() != Size()) return false;
  // Piece against piece, without a copy of either text.
  const auto [Before, After] = Pieces();
  const auto [OtherBefore, OtherAfter] = Other.Pieces();
  const std::string_view Mine[] = {Before, After}, Theirs[] = {OtherBefore, OtherAfter};
  size_t I = 0, J = 0, AtI = 0, AtJ = 0;
  while (I < 2 && J < 2) {
    if (AtI == Mine[I].size()) {
      ++I, AtI = 0;
      continue;
    }
    if (AtJ == Theirs[J].size()) {
      ++J, AtJ = 0;
      continue;
    }
    const size_t N = std::min(Mine[I].size() - AtI, Theirs[J].size() - AtJ);
    if (Mine[I].substr(AtI, N) != Theirs[J].substr(AtJ, N)) return false;
    AtI += N;
    AtJ += N;
  }
  return true;
}

void TTextBuffer::Assign(std::string_view Value, TLineBreak Style, TBreakRecords Breaks) {
  *this = TTextBuffer();
  Room(Value.size() + GapFor(Value.size(), 0));
  AppendText(Value.data(), Value.size());
  EndBuild(Style, std::move(Breaks));
}

char* TTextBuffer::Room(size_t Length) {
  MoveGap(Size());
  if (GapLength() < Length) {
    // Grows by doubling while a text is built: only address space, as pages
    // not yet written cost nothing, and EndBuild gives back what is left over.
    FData.Resize(std::max(FGapStart + Length, 2 * FData.Capacity()));
    FGapEnd = FData.Capacity();
  }
  return FData.Data() + FGapStart;
}

void TTextBuffer::AppendText(const char* Source, size_t Length) {
  // Bytes a reader put in the room stay found where the storage moves.
  const auto Old = reinterpret_cast<uintptr_t>(FData.Data()), From = reinterpret_cast<uintptr_t>(Source);
  const bool InRoom = FData.Data() && From >= Old && From < Old + FData.Capacity();
  char* const Data = Room(Length);
  if (InRoom) Source = FData.Data() + (From - Old);
  if (Source != Data && Length != 0) std::memmove(Data, Source, Length);
  MoveIndexGap(LineCount() - 1);
  const size_t Base = FGapStart;
  FGapStart += Length;
  const char* P = Data;
  const char* const End = Data + Length;
  while (P < End) {
    const auto* Lf = static_cast<const char*>(std::memchr(P, '\n', static_cast<size_t>(End - P)));
    if (!Lf) break;
    const size_t Start = Base + static_cast<size_t>(Lf - Data) + 1;
    FLongestLine = std::max(FLongestLine, Start - 1 - FLastLineStart);
    if (FIndexGapStart == FIndexGapEnd) {
      // Doubling while built, as for the text.
      const size_t Count = LineCount() - 1;
      FStarts.Resize(std::max<size_t>(MinIndexGap, 2 * Count) * sizeof(size_t));
      FIndexGapEnd = FStarts.Capacity() / sizeof(size_t);
    }
    Starts()[FIndexGapStart++] = Start;
    FLastLineStart = Start;
    P = Lf + 1;
  }
  FLongestLine = std::max(FLongestLine, FGapStart - FLastLineStart);
}

void TTextBuffer::EndBuild(TLineBreak Style, TBreakRecords Breaks) {
  // What was reserved beyond a gap for typing goes back; the index keeps
  // only a little room.
  MoveGap(Size());
  const size_t Wanted = Size() + GapFor(Size(), 0);
  if (FData.Capacity() > Wanted) FData.Resize(Wanted);
  FGapEnd = FData.Capacity();
  MoveIndexGap(LineCount() - 1);
  const size_t Count = LineCount() - 1;
  FStarts.Resize((Count + std::max(MinIndexGap, Count / 64)) * sizeof(size_t));
  FIndexGapEnd = FStarts.Capacity() / sizeof(size_t);
  FLastLineStart = 0;
  FStyle = Style;
  const size_t BreakCount = LineCount() - 1;
  std::erase_if(Breaks, [&](const TBreakRecord& R) { return R.Line >= BreakCount || R.Break == Style; });
  const auto ByLine = [](const TBreakRecord& A, const TBreakRecord& B) { return A.Line < B.Line; };
  if (!std::is_sorted(Breaks.begin(), Breaks.end(), ByLine)) std::stable_sort(Breaks.begin(), Breaks.end(), ByLine);
  Breaks.erase(std::unique(Breaks.begin(), Breaks.end(),
                           [](const TBreakRecord& A, const TBreakRecord& B) { return A.Line == B.Line; }),
               Breaks.end());
  FBreaks = std::move(Breaks);
}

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
  // The starts up to Pos stay before the index gap; those of the removed
  // breaks go; the rest, counted from the end, need nothing.
  MoveIndexGap(FirstLine);
  FIndexGapEnd += RemovedBreaks;
  MoveGap(Pos);
  FGapEnd += Length;  // the replaced bytes join the gap
  EnsureGap(Value.size());
  if (!Value.empty()) std::memcpy(FData.Data() + FGapStart, Value.data(), Value.size());
  FGapStart += Value.size();
  ReindexAfterReplace(Pos, Length, Value);
  // A text of one style has no records to move: the common case costs nothing.
  if (!FBreaks.empty() || !Restored.empty())
    MoveBreaks(FirstLine, RemovedBreaks, static_cast<size_t>(std::count(Value.begin(), Value.end(), '\n')), Restored);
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

size_t TTextBuffer::LineOf(size_t Pos) const {
  // The number of line starts at or before Pos, by bisection over both
  // sides of the index gap.
  size_t Lo = 0, Hi = LineCount() - 1;
  while (Lo < Hi) {
    const size_t Mid = Lo + (Hi - Lo + 1) / 2;
    if (LineStart(Mid) <= Pos)
      Lo = Mid;
    else
      Hi = Mid - 1;
  }
  return Lo;
}

std::string_view TTextBuffer::Contiguous() {
  MoveGap(Size());
  return std::string_view(FData.Data(), Size());
}

void TTextBuffer::MoveGap(size_t Pos) {
  char* Base = FData.Data();
  if (Pos < FGapStart) {
    const size_t Count = FGapStart - Pos;
    std::memmove(Base + FGapEnd - Count, Base + Pos, Count);
    FGapStart -= Count;
    FGapEnd -= Count;
  } else if (Pos > FGapStart) {
    const size_t Count = Pos - FGapStart;
    std::memmove(Base + FGapStart, Base + FGapEnd, Count);
    FGapStart += Count;
    FGapEnd += Count;
  }
}

void TTextBuffer::EnsureGap(size_t Length) {
  if (GapLength() >= Length) return;
  // The mapping grows in place or moves its pages; only the text after the
  // gap is moved, to the new end.
  const size_t OldCapacity = FData.Capacity();
  FData.Resize(Size() + GapFor(Size(), Length));
  const size_t After = OldCapacity - FGapEnd;
  char* Base = FData.Data();
  if (After != 0) std::memmove(Base + FData.Capacity() - After, Base + FGapEnd, After);
  FGapEnd = FData.Capacity() - After;
}

// Index entries [0, Index) are from the start, the rest from the end; the
// entries that cross the gap change their reference.
void TTextBuffer::MoveIndexGap(size_t Index) {
  size_t* S = Starts();
  const size_t Total = Size();
  while (FIndexGapStart > Index) S[--FIndexGapEnd] = Total - S[--FIndexGapStart];
  while (FIndexGapStart < Index) S[FIndexGapStart++] = Total - S[FIndexGapEnd++];
}

void TTextBuffer::EnsureIndexGap(size_t Count) {
  if (IndexGapLength() >= Count) return;
  const size_t OldCapacity = FStarts.Capacity() / sizeof(size_t);
  const size_t Lines = LineCount() - 1;
  FStarts.Resize((Lines + std::max({Count, MinIndexGap, Lines / 64})) * sizeof(size_t));
  const size_t NewCapacity = FStarts.Capacity() / sizeof(size_t);
  const size_t After = OldCapacity - FIndexGapEnd;
  if (After != 0) std::memmove(Starts() + NewCapacity - After, Starts() + FIndexGapEnd, After * sizeof(size_t));
  FIndexGapEnd = NewCapacity - After;
}

// Each inserted line break adds a start before the index gap.
void TTextBuffer::ReindexAfterReplace(size_t Pos, size_t, std::string_view Inserted) {
  EnsureIndexGap(static_cast<size_t>(std::count(Inserted.begin(), Inserted.end(), '\n')));
  size_t* S = Starts();
  for (size_t i = Inserted.find('\n'); i != std::string_view::npos; i = Inserted.find('\n', i + 1))
    S[FIndexGapStart++] = Pos + i + 1;
  const size_t FirstLine = LineOf(Pos), LastLine = LineOf(Pos + Inserted.size());
  for (size_t Line = FirstLine; Line <= LastLine; ++Line)
    FLongestLine = std::max(FLongestLine, LineEnd(Line) - LineStart(Line));
}
