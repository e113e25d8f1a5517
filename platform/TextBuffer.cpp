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

void TTextBuffer::Assign(std::string&& Value, TLineBreak Style, TBreakRecords Breaks) {
  FData = std::move(Value);
  FGapStart = FGapEnd = FData.size();
  IndexLines();
  // Room the loader left after the text is the first gap, so that the
  // first key typed does not move the whole text into a larger buffer.
  FData.resize(FData.capacity());
  FGapEnd = FData.size();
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
  // A text of one style has no records to move: the common case costs nothing.
  const bool Records = !FBreaks.empty() || !Restored.empty();
  const size_t FirstLine = Records ? LineOf(Pos) : 0;
  const size_t RemovedBreaks = Records ? LineOf(Pos + Length) - FirstLine : 0;
  MoveGap(Pos);
  FGapEnd += Length;  // the replaced bytes join the gap
  EnsureGap(Value.size());
  if (!Value.empty()) std::memcpy(FData.data() + FGapStart, Value.data(), Value.size());
  FGapStart += Value.size();
  ReindexAfterReplace(Pos, Length, Value);
  if (Records)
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
