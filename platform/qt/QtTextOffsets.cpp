/*
 * Turns byte positions into UTF-16 offsets and back by counting only from the nearest earlier
 * mark. The first query fills the marks through Count, and Changed then patches them after an
 * edit. Changed reads the inserted bytes from the buffer, so it must run once the buffer holds the
 * new text.
 */
#include "QtTextOffsets.h"

#include <algorithm>
#include <string>

#include "QtDocumentText.h"
#include "TextBuffer.h"
#include "Utf8.h"

namespace orvane {

void TQtTextOffsets::Reset(const TTextBuffer* Buffer) {
  FBuffer = Buffer;
  FMarks.clear();
  FLength = 0;
}

// The end of a stretch of the text moved back onto a code point's start.
static size_t OnCodePoint(const TTextBuffer& Buffer, size_t Pos) {
  // A UTF-8 sequence has at most four bytes, so three steps back reach its start; a longer run of
  // stray continuation bytes isn't followed further.
  const size_t Limit = Pos > 3 ? Pos - 3 : 0;
  while (Pos > Limit && Pos < Buffer.Size() && (static_cast<unsigned char>(Buffer.At(Pos)) & 0xC0) == 0x80) --Pos;
  return Pos;
}

size_t TQtTextOffsets::CountRange(size_t From, size_t To) const {
  return Utf16Length(FBuffer->Substr(From, To - From));
}

size_t TQtTextOffsets::MarkRange(size_t From, size_t To, size_t Offset, std::vector<TMark>& Marks) const {
  while (From < To) {
    const size_t Next = std::min(To, std::max(From + 1, OnCodePoint(*FBuffer, From + MarkBytes)));
    Offset += CountRange(From, Next);
    From = Next;
    // The end itself gets no mark, as its offset is returned: 150,000 bytes of ASCII get marks at
    // 65,536 and 131,072.
    if (From < To) Marks.push_back({From, Offset});
  }
  return Offset;
}

void TQtTextOffsets::Count() const {
  // Even an empty text gets the mark at 0, so no marks means not counted yet.
  if (!FMarks.empty() || !FBuffer) return;
  FMarks.push_back({0, 0});
  FLength = MarkRange(0, FBuffer->Size(), 0, FMarks);
}

void TQtTextOffsets::Changed(size_t Pos, std::string_view Removed, size_t Inserted) {
  if (FMarks.empty()) return;
  const size_t RemovedUnits = Utf16Length(Removed);
  const size_t RemovedEnd = Pos + Removed.size();
  // Marks inside what went are dropped; those after it move.
  auto First = std::upper_bound(FMarks.begin(), FMarks.end(), Pos, [](size_t P, const TMark& M) { return P < M.Pos; });
  // A mark exactly at Pos stays, the one at 0 included, so Before is at least 1; one at RemovedEnd
  // survives and moves.
  auto Last = std::lower_bound(First, FMarks.end(), RemovedEnd, [](const TMark& M, size_t P) { return M.Pos < P; });
  const size_t Before = static_cast<size_t>(First - FMarks.begin());
  FMarks.erase(First, Last);
  // New marks inside a long insertion, then the rest moved by the change.
  std::vector<TMark> Inside;
  const size_t StartOffset = FMarks[Before - 1].Offset + CountRange(FMarks[Before - 1].Pos, Pos);
  const size_t InsertedUnits = MarkRange(Pos, Pos + Inserted, StartOffset, Inside) - StartOffset;
  for (size_t i = Before; i < FMarks.size(); ++i) {
    // Subtracting first can't wrap, since these marks lie at or after RemovedEnd: with 10 bytes
    // replaced by 4, a mark at 70,000 goes to 69,994.
    FMarks[i].Pos = FMarks[i].Pos - Removed.size() + Inserted;
    FMarks[i].Offset = FMarks[i].Offset - RemovedUnits + InsertedUnits;
  }
  FMarks.insert(FMarks.begin() + static_cast<std::ptrdiff_t>(Before), Inside.begin(), Inside.end());
  FLength = FLength - RemovedUnits + InsertedUnits;
}

size_t TQtTextOffsets::OffsetOf(size_t Pos) const {
  Count();
  if (FMarks.empty()) return 0;
  Pos = std::min(Pos, FBuffer->Size());
  const auto Mark = std::prev(
      std::upper_bound(FMarks.begin(), FMarks.end(), Pos, [](size_t P, const TMark& M) { return P < M.Pos; }));
  return Mark->Offset + CountRange(Mark->Pos, Pos);
}

size_t TQtTextOffsets::PosOf(size_t Offset) const {
  Count();
  if (FMarks.empty()) return 0;
  const auto Mark = std::prev(
      std::upper_bound(FMarks.begin(), FMarks.end(), Offset, [](size_t O, const TMark& M) { return O < M.Offset; }));
  size_t Pos = Mark->Pos, At = Mark->Offset;
  const size_t Size = FBuffer->Size();
  while (At < Offset && Pos < Size) {
    const std::string Chunk = FBuffer->Substr(Pos, std::min<size_t>(4, Size - Pos));
    size_t Used = 0;
    const char32_t C = DecodeUtf8(Chunk, Used);
    const size_t Units = C > 0xFFFF ? 2 : 1;
    if (At + Units > Offset) break;  // inside a surrogate pair
    At += Units;
    Pos += Used;
  }
  return Pos;
}

size_t TQtTextOffsets::Length() const {
  Count();
  return FLength;
}

}  // namespace orvane
