#include "TextBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
// Room made for edits at once, so that typing rarely moves the whole text.
constexpr size_t MinGap = 64 * 1024;

// Asks for large pages behind a large block not yet touched: on a virtual
// machine a fault per small page can cost more than the copy into it.
void AdviseLargePages(const void* Data, size_t Size) {
  constexpr uintptr_t Page = 4096;
  if (Size < (4u << 20)) return;
  const auto Begin = (reinterpret_cast<uintptr_t>(Data) + Page - 1) & ~(Page - 1);
  const auto End = reinterpret_cast<uintptr_t>(Data) + Size;
  ::madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_HUGEPAGE);  // only advice: failure is no error
}
}  // namespace

std::string TTextBuffer::Substr(size_t Pos, size_t Length) const {
  Pos = std::min(Pos, Size());
  Length = std::min(Length, Size() - Pos);
  std::string Result;
  Result.reserve(Length);
  if (Pos < FGapStart) Result.append(FData, Pos, std::min(Length, FGapStart - Pos));
  const size_t Done = Result.size();
  if (Done < Length) Result.append(FData, Pos + Done + GapLength(), Length - Done);
  return Result;
}

bool TTextBuffer::Equals(std::string_view Other) const {
  if (Other.size() != Size()) return false;
  const std::string_view Data(FData);
  return Data.substr(0, FGapStart) == Other.substr(0, FGapStart) && Data.substr(FGapEnd) == Other.substr(FGapStart);
}

void TTextBuffer::Assign(std::string&& Value) {
  FData = std::move(Value);
  FGapStart = FGapEnd = FData.size();
  IndexLines();
}

void TTextBuffer::Replace(size_t Pos, size_t Length, std::string_view Value) {
  Pos = std::min(Pos, Size());
  Length = std::min(Length, Size() - Pos);
  MoveGap(Pos);
  FGapEnd += Length;  // the replaced bytes join the gap
  EnsureGap(Value.size());
  if (!Value.empty()) std::memcpy(FData.data() + FGapStart, Value.data(), Value.size());
  FGapStart += Value.size();
  ReindexAfterReplace(Pos, Length, Value);
}

size_t TTextBuffer::LineOf(size_t Pos) const {
  return static_cast<size_t>(std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Pos) - FLineStarts.begin()) - 1;
}

std::string_view TTextBuffer::Contiguous() {
  MoveGap(Size());
  return std::string_view(FData.data(), Size());
}

void TTextBuffer::MoveGap(size_t Pos) {
  char* Base = FData.data();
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
  // Grows by a share of the text, so that a long session of typing costs
  // few moves of the whole text.
  const size_t NewGap = std::max({Length, MinGap, Size() / 16});
  std::string Grown;
  Grown.reserve(Size() + NewGap);
  AdviseLargePages(Grown.data(), Grown.capacity());
  Grown.append(FData, 0, FGapStart);
  Grown.append(NewGap, '\0');
  Grown.append(FData, FGapEnd);
  FGapEnd = FGapStart + NewGap;
  FData = std::move(Grown);
}

void TTextBuffer::IndexLines() {
  const char* Begin = FData.data();
  const char* End = Begin + FData.size();
  // Counted first, the index is made in one piece: growing it would touch
  // twice the memory it ends up holding.
  FLineStarts.clear();
  FLineStarts.shrink_to_fit();
  FLineStarts.reserve(static_cast<size_t>(std::count(Begin, End, '\n')) + 1);
  AdviseLargePages(FLineStarts.data(), FLineStarts.capacity() * sizeof(size_t));
  FLineStarts.push_back(0);
  FLongestLine = 0;
  const char* P = Begin;
  while (P < End) {
    const auto* Lf = static_cast<const char*>(std::memchr(P, '\n', static_cast<size_t>(End - P)));
    if (!Lf) break;
    FLongestLine = std::max(FLongestLine, static_cast<size_t>(Lf - P));
    P = Lf + 1;
    FLineStarts.push_back(static_cast<size_t>(P - Begin));
  }
  FLongestLine = std::max(FLongestLine, static_cast<size_t>(End - P));
}

void TTextBuffer::ReindexAfterReplace(size_t Pos, size_t Removed, std::string_view Inserted) {
  // The starts that followed a removed line break go; the rest after the
  // edit shift by the change in length; each inserted line break adds one.
  auto First = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Pos);
  auto Last = std::upper_bound(First, FLineStarts.end(), Pos + Removed);
  const size_t Delta = Inserted.size() - Removed;  // modular: shifts either way
  for (auto It = Last; It != FLineStarts.end(); ++It) *It += Delta;
  std::vector<size_t> Added;
  for (size_t i = Inserted.find('\n'); i != std::string_view::npos; i = Inserted.find('\n', i + 1))
    Added.push_back(Pos + i + 1);
  First = FLineStarts.erase(First, Last);
  FLineStarts.insert(First, Added.begin(), Added.end());
  const size_t FirstLine = LineOf(Pos), LastLine = LineOf(Pos + Inserted.size());
  for (size_t Line = FirstLine; Line <= LastLine; ++Line)
    FLongestLine = std::max(FLongestLine, LineEnd(Line) - LineStart(Line));
}
