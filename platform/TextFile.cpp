#include "TextFile.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace orvane {

namespace {

constexpr uint64_t HighBits = 0x8080808080808080ull;

// What bytes 0x80 to 0x9F stand for in Windows-1252. The five it leaves
// unassigned are read as the C1 controls of the same value, so that any
// byte reads and writes back as itself.
constexpr std::array<char16_t, 32> Windows1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint64_t Load8(const unsigned char* P) {
  uint64_t W;
  std::memcpy(&W, P, sizeof W);
  return W;
}

bool InRange(unsigned Value, unsigned Lo, unsigned Hi) { return Value >= Lo && Value <= Hi; }

// Whether the bytes from P to End begin a well-formed sequence that the
// next block may complete.
bool CouldBeCut(const unsigned char* P, const unsigned char* End) {
  const auto Have = static_cast<size_t>(End - P);
  if (Have == 0 || Have >= 4) return false;
  // Two fillings cover every lead byte's range for the second byte.
  for (const unsigned char Fill : {0x80, 0xA0}) {
    unsigned char Probe[4] = {Fill, Fill, Fill, Fill};
    std::memcpy(Probe, P, Have);
    const size_t Len = Utf8SequenceLength(Probe, Probe + 4);
    if (Len > Have) return true;
  }
  return false;
}

// The length of the well-formed UTF-8 that Text begins with. It stops short
// of a sequence the end of a block cut, unless AtEnd; Invalid tells a byte
// that can't be UTF-8 from such a cut.
size_t ValidUtf8Prefix(const char* Text, size_t Length, bool AtEnd, bool& Invalid) {
  const auto* const Begin = reinterpret_cast<const unsigned char*>(Text);
  const auto* P = Begin;
  const auto* End = P + Length;
  Invalid = false;
  while (P < End) {
    if (End - P >= 8 && (Load8(P) & HighBits) == 0) {
      P += 8;
    } else if (*P < 0x80) {
      ++P;
    } else {
      const size_t Len = Utf8SequenceLength(P, End);
      if (Len == 0) {
        Invalid = AtEnd || !CouldBeCut(P, End);
        break;
      }
      P += Len;
    }
  }
  return static_cast<size_t>(P - Begin);
}

char* PutUtf8(char* Out, char32_t Code) {
  if (Code < 0x80) {
    *Out++ = static_cast<char>(Code);
  } else if (Code < 0x800) {
    *Out++ = static_cast<char>(0xC0 | (Code >> 6));
    *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    *Out++ = static_cast<char>(0xE0 | (Code >> 12));
    *Out++ = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    *Out++ = static_cast<char>(0xF0 | (Code >> 18));
    *Out++ = static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    *Out++ = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
  }
  return Out;
}

// The Windows-1252 byte for Code, or -1 where it has none.
int Windows1252Byte(char32_t Code) {
  if (Code < 0x80 || InRange(Code, 0xA0, 0xFF)) return static_cast<int>(Code);
  const auto* It = std::find(Windows1252High.begin(), Windows1252High.end(), Code);
  return It == Windows1252High.end() ? -1 : 0x80 + static_cast<int>(It - Windows1252High.begin());
}

TByteOrder OrderOf(TTextEncoding Encoding) {
  return Encoding == TTextEncoding::Utf16BE ? TByteOrder::Big : TByteOrder::Little;
}

const char* Find(const char* P, const char* End, char C) {
  if (P == End) return End;  // an empty text may have no storage at all
  const auto* Found = static_cast<const char*>(std::memchr(P, C, static_cast<size_t>(End - P)));
  return Found ? Found : End;
}

std::string_view BreakBytes(TLineBreak Break) {
  switch (Break) {
    case TLineBreak::CRLF: return "\r\n";
    case TLineBreak::CR: return "\r";
    case TLineBreak::LF: break;
  }
  return "\n";
}

// Room the buffer keeps beyond a text read whole, so that typing at its end
// starts without a move.
size_t RoomFor(uint64_t Size) { return static_cast<size_t>(Size + Size / 64 + (64u << 10)); }

const TBreakRecords NoBreaks;

}  // namespace

size_t TMemorySource::Read(char* Into, size_t Length) {
  const size_t N = std::min(Length, FBytes.size() - FAt);
  if (N != 0) std::memcpy(Into, FBytes.data() + FAt, N);
  FAt += N;
  return N;
}

// ---- Loading ----

TTextLoader::TTextLoader(TByteSource& Source, size_t BlockSize)
    : FSource(Source), FBlockSize(std::max<size_t>(BlockSize, 1)) {}

double TTextLoader::Progress() const {
  if (FMode == TMode::Done) return 1;
  const uint64_t Total = FSource.SizeHint();
  return Total == 0 ? 0 : std::min(1.0, static_cast<double>(FRead) / static_cast<double>(Total));
}

bool TTextLoader::Step() {
  switch (FMode) {
    case TMode::Start: Begin(); return true;
    case TMode::Utf8: return StepUtf8();
    case TMode::Decoded: return StepDecoded();
    case TMode::Done: break;
  }
  return false;
}

// A block, but no larger than what is left of the source as far as is
// known (and a little more, to meet the end), so that a small file costs
// no block-sized room.
size_t TTextLoader::ReadSize() const {
  const uint64_t Hint = FSource.SizeHint();
  if (Hint == 0 || Hint < FRead) return FBlockSize;
  return static_cast<size_t>(std::min<uint64_t>(FBlockSize, std::max<uint64_t>(Hint - FRead + 1, 64u << 10)));
}

size_t TTextLoader::ReadBlock(char* Into, size_t Length) {
  const size_t N = FSource.Read(Into, Length);
  FRead += N;
  return N;
}

// The first bytes tell a byte-order mark; without one of UTF-16, the file
// is taken for UTF-8 until a byte says otherwise.
void TTextLoader::Begin() {
  char Head[3];
  size_t Have = 0;
  while (Have < sizeof Head) {
    const size_t N = FSource.Read(Head + Have, sizeof Head - Have);
    if (N == 0) break;
    Have += N;
  }
  FRead = Have;
  const std::string_view First(Head, Have);
  if (const auto Utf16 = First.starts_with(Utf16LeBom)   ? std::optional(TTextEncoding::Utf16LE)
                         : First.starts_with(Utf16BeBom) ? std::optional(TTextEncoding::Utf16BE)
                                                         : std::nullopt) {
    FFormat = {*Utf16, true, TLineBreak::LF};
    FRaw.assign(First.substr(2));
    FMode = TMode::Decoded;
    return;
  }
  FFormat = {TTextEncoding::Utf8, First == Utf8Bom, TLineBreak::LF};
  FMode = TMode::Utf8;
  char* Room = FBuffer.Room(std::max(RoomFor(FSource.SizeHint()), Have));
  if (!FFormat.ByteOrderMark) {
    std::memcpy(Room, Head, Have);
    FCarried = Have;
  }
}

// The block is read into the buffer's room, after what the last one left,
// and made text where it lies.
bool TTextLoader::StepUtf8() {
  const size_t Length = ReadSize();
  char* Room = FBuffer.Room(FCarried + Length);
  const size_t N = ReadBlock(Room + FCarried, Length);
  const bool AtEnd = N == 0;
  FCarried += N;
  bool Invalid = false;
  const size_t Valid = ValidUtf8Prefix(Room, FCarried, AtEnd, Invalid);
  if (Invalid) {
    Restart();
    return true;
  }
  Normalise(Room, Valid, AtEnd);
  if (AtEnd) Finish();
  return FMode != TMode::Done;
}

// Not UTF-8 after all: the text so far goes, and the whole source is read
// again, byte for byte. A byte-order mark before bytes that don't follow it
// is just more characters, and is written back as such.
void TTextLoader::Restart() {
  FBuffer = TTextBuffer();
  FFormat = {TTextEncoding::Windows1252, false, TLineBreak::LF};
  FCarried = 0;
  FRaw.clear();
  FStyleKnown = false;
  FBreaks.clear();
  FSource.Rewind();
  FRead = 0;
  FMode = TMode::Decoded;
}

bool TTextLoader::StepDecoded() {
  const size_t Kept = FRaw.size();
  const size_t Length = ReadSize();
  FRaw.resize(Kept + Length);
  const size_t N = ReadBlock(FRaw.data() + Kept, Length);
  FRaw.resize(Kept + N);
  const bool AtEnd = N == 0;
  // A byte becomes at most three of UTF-8, two bytes of UTF-16 at most three.
  char* Room = FBuffer.Room(FCarried + 3 * FRaw.size());
  bool Invalid = false;
  const size_t Out = DecodeRaw(Room + FCarried, AtEnd, Invalid);
  if (Invalid) {
    Restart();
    return true;
  }
  FCarried += Out;
  Normalise(Room, FCarried, AtEnd);
  if (AtEnd) Finish();
  return FMode != TMode::Done;
}

// FRaw as UTF-8 at Out; what a block's end cut off stays in FRaw.
size_t TTextLoader::DecodeRaw(char* Out, bool AtEnd, bool& Invalid) {
  char* const Begin = Out;
  if (FFormat.Encoding == TTextEncoding::Windows1252) {
    for (const char Byte : FRaw) {
      const auto C = static_cast<unsigned char>(Byte);
      if (C < 0x80)
        *Out++ = Byte;
      else
        Out = PutUtf8(Out, C < 0xA0 ? Windows1252High[C - 0x80] : C);
    }
    FRaw.clear();
    return static_cast<size_t>(Out - Begin);
  }
  const TByteOrder Order = OrderOf(FFormat.Encoding);
  size_t i = 0;
  for (; i + 2 <= FRaw.size(); i += 2) {
    char32_t Code = Utf16Unit(FRaw.data() + i, Order);
    if (IsHighSurrogate(Code)) {
      if (i + 4 > FRaw.size()) break;
      const char32_t Low = Utf16Unit(FRaw.data() + i + 2, Order);
      if (!IsLowSurrogate(Low)) {
        Invalid = true;
        return 0;
      }
      Code = CombineSurrogates(Code, Low);
      i += 2;
    } else if (IsLowSurrogate(Code)) {
      Invalid = true;
      return 0;
    }
    Out = PutUtf8(Out, Code);
  }
  FRaw.erase(0, i);
  // Cut short at the end: an odd byte, or half a pair.
  Invalid = AtEnd && !FRaw.empty();
  return static_cast<size_t>(Out - Begin);
}

// The FCarried bytes of text at Text (the buffer's room) with every CRLF and
// lone CR made "\n" where they stand, runs between breaks moved whole; the
// first break's style found, and each break of another style recorded. The
// first Length bytes are complete characters; a CR at their end waits for
// the next block, unless AtEnd, as do the bytes after them.
void TTextLoader::Normalise(char* Text, size_t Length, bool AtEnd) {
  const size_t Total = FCarried;
  char* const End = Text + Length;
  const char* NextCr = Find(Text, End, '\r');
  const char* NextLf = Find(Text, End, '\n');
  const bool LfStyle = FStyleKnown && FFormat.LineBreak == TLineBreak::LF;
  char* Q = const_cast<char*>(LfStyle ? NextCr : std::min(NextCr, NextLf));
  char* Out = Q;
  size_t Line = FBuffer.LineCount() - 1;
  if (Q != End && FStyleKnown)
    Line += static_cast<size_t>(std::count(static_cast<const char*>(Text), static_cast<const char*>(Q), '\n'));
  while (Q < End) {
    if (FStyleKnown && FFormat.LineBreak == TLineBreak::LF && NextCr == End) {
      // Nothing after here needs a change: moved whole.
      if (Out != Q) std::memmove(Out, Q, static_cast<size_t>(End - Q));
      Out += End - Q;
      Q = End;
      break;
    }
    TLineBreak Break = TLineBreak::LF;
    if (*Q == '\r') {
      // A block's last CR waits to see whether an LF follows it.
      if (Q + 1 == End && Length == Total && !AtEnd) break;
      Break = Q + 1 < End && Q[1] == '\n' ? TLineBreak::CRLF : TLineBreak::CR;
      Q += Break == TLineBreak::CRLF ? 2 : 1;
    } else {
      ++Q;
    }
    *Out++ = '\n';
    if (!FStyleKnown) {
      FStyleKnown = true;
      FFormat.LineBreak = Break;
    } else if (Break != FFormat.LineBreak) {
      FBreaks.push_back({Line, Break});
    }
    ++Line;
    if (NextCr < Q) NextCr = Find(Q, End, '\r');
    if (NextLf < Q) NextLf = Find(Q, End, '\n');
    const char* RunEnd = std::min(NextCr, NextLf);
    const auto Run = static_cast<size_t>(RunEnd - Q);
    if (Out != Q && Run != 0) std::memmove(Out, Q, Run);
    Out += Run;
    Q += Run;
  }
  const auto Written = static_cast<size_t>(Out - Text), Taken = static_cast<size_t>(Q - Text);
  FBuffer.AppendText(Text, Written);
  // What waits for the next block moves up to the text's new end.
  FCarried = Total - Taken;
  if (FCarried != 0) std::memmove(Text + Written, Text + Taken, FCarried);
}

void TTextLoader::Finish() {
  FBuffer.EndBuild(FFormat.LineBreak, std::move(FBreaks));
  FBreaks = {};
  FMode = TMode::Done;
}

// ---- Saving ----

TTextEncoder::TTextEncoder(const TTextBuffer& Buffer, const TTextFormat& Format, size_t BlockSize)
    : FBuffer(&Buffer),
      FTotal(Buffer.Size()),
      FFormat(Format),
      FBreaks(Buffer.Breaks()),
      FBlockSize(std::max<size_t>(BlockSize, 1)) {}

TTextEncoder::TTextEncoder(std::string_view Text, const TTextFormat& Format, const TBreakRecords& Breaks,
                           size_t BlockSize)
    : FText(Text), FTotal(Text.size()), FFormat(Format), FBreaks(Breaks), FBlockSize(std::max<size_t>(BlockSize, 1)) {}

double TTextEncoder::Progress() const {
  return FTotal == 0 ? 1 : static_cast<double>(FDone) / static_cast<double>(FTotal);
}

// The text as it lies, a block at most at a time: a buffer's pieces are
// joined up to a block, so that a save writes large blocks (a character or
// a CRLF may still stand across two blocks).
std::string_view TTextEncoder::NextPiece() {
  if (FDone >= FTotal) return {};
  std::string_view Piece;
  if (FBuffer) {
    const TTextPiece Whole = FBuffer->PieceAt(FDone);
    Piece = Whole.Text.substr(FDone - Whole.Pos, FBlockSize);
    if (Piece.size() < FBlockSize && FDone + Piece.size() < FTotal) {
      FGathered.Clear();
      FGathered.Reserve(std::min(FBlockSize, FTotal - FDone));
      for (const TTextPiece& Part : FBuffer->Pieces(FDone, FBlockSize)) FGathered.Append(Part.Text);
      Piece = FGathered.View();
    }
  } else {
    Piece = FText.substr(FDone, FBlockSize);
  }
  FDone += Piece.size();
  return Piece;
}

std::optional<std::string_view> TTextEncoder::Next() {
  const bool Utf8 = FFormat.Encoding == TTextEncoding::Utf8;
  if (!FStarted) {
    FStarted = true;
    if (FFormat.ByteOrderMark) {
      if (Utf8) return Utf8Bom;
      FOut.clear();
      AppendUtf16(FOut, 0xFEFF, OrderOf(FFormat.Encoding));
      return std::string_view(FOut);
    }
  }
  const bool Plain = FFormat.LineBreak == TLineBreak::LF && FBreaks.empty();
  while (!FEnded) {
    const std::string_view In = NextPiece();
    if (In.empty()) {
      FEnded = true;
      // A character cut short at the very end is no character.
      if (!FCut.empty()) return std::nullopt;
      break;
    }
    if (!Plain) Expand(In);
    const std::string_view Expanded = Plain ? In : FExpanded.View();
    if (Utf8) return Expanded;
    if (!Transcode(Expanded, false)) {
      FEnded = true;
      return std::nullopt;
    }
    if (!FOut.empty()) return std::string_view(FOut);
  }
  return std::string_view();
}

// In with each "\n" written as the break Breaks records for its line, or
// else as the style; runs between line feeds are copied whole. An LF right
// after a CR (an empty line after one that ends with a lone CR, as edits in
// a mixed file can make) is written as CRLF: as "\r\n" the two would read
// back as one break, and the empty line would be lost.
void TTextEncoder::Expand(std::string_view In) {
  FExpanded.Clear();
  // Every line feed may become two bytes.
  FExpanded.Reserve(2 * In.size());
  const std::string_view StyleBytes = BreakBytes(FFormat.LineBreak);
  const char* P = In.data();
  const char* End = P + In.size();
  for (;;) {
    const char* Lf = Find(P, End, '\n');
    if (Lf != P) {
      FExpanded.Append(std::string_view(P, static_cast<size_t>(Lf - P)));
      FLastWasCr = Lf[-1] == '\r';
    }
    if (Lf == End) break;
    while (FRecord < FBreaks.size() && FBreaks[FRecord].Line < FLine) ++FRecord;
    std::string_view Break =
        FRecord < FBreaks.size() && FBreaks[FRecord].Line == FLine ? BreakBytes(FBreaks[FRecord].Break) : StyleBytes;
    if (Break == "\n" && FLastWasCr) Break = "\r\n";
    FExpanded.Append(Break);
    FLastWasCr = Break.back() == '\r';
    ++FLine;
    P = Lf + 1;
  }
}

// UTF-8 to the file's encoding in FOut; a character cut by the block's end
// waits in FCut for the rest. False where the encoding can't hold one.
bool TTextEncoder::Transcode(std::string_view In, bool AtEnd) {
  std::string_view Text = In;
  if (!FCut.empty()) {
    FCut.append(In);
    Text = FCut;
  }
  FOut.clear();
  const bool Cp = FFormat.Encoding == TTextEncoding::Windows1252;
  const TByteOrder Order = OrderOf(FFormat.Encoding);
  auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const auto* End = P + Text.size();
  while (P < End) {
    char32_t Code = *P;
    if (Code < 0x80) {
      ++P;
    } else {
      const size_t Len = Utf8SequenceLength(P, End);
      if (Len == 0) {
        if (AtEnd || !CouldBeCut(P, End)) return false;
        break;
      }
      Code = Utf8CodePoint(P, Len);
      P += Len;
    }
    if (Cp) {
      const int Byte = Windows1252Byte(Code);
      if (Byte < 0) return false;
      FOut += static_cast<char>(Byte);
    } else {
      AppendUtf16(FOut, Code, Order);
    }
  }
  std::string Cut(reinterpret_cast<const char*>(P), static_cast<size_t>(End - P));
  FCut = std::move(Cut);
  return true;
}

// ---- The whole text at once ----

TDecodedText DecodeText(std::string_view Bytes, size_t BlockSize) {
  TMemorySource Source(Bytes);
  TTextLoader Loader(Source, BlockSize);
  while (Loader.Step()) {
  }
  const TTextBuffer Buffer = Loader.TakeBuffer();
  return {Buffer.Text(), Loader.Format(), Buffer.Breaks()};
}

namespace {
bool Holds(TTextEncoder& Encoder) {
  for (;;) {
    const std::optional<std::string_view> Block = Encoder.Next();
    if (!Block) return false;
    if (Block->empty()) return true;
  }
}
}  // namespace

bool EncodingHolds(TTextEncoding Encoding, std::string_view Text) {
  if (Encoding == TTextEncoding::Utf8) return true;
  TTextEncoder Encoder(Text, {Encoding, false, TLineBreak::LF}, NoBreaks);
  return Holds(Encoder);
}

bool EncodingHolds(TTextEncoding Encoding, const TTextBuffer& Buffer) {
  if (Encoding == TTextEncoding::Utf8) return true;
  // A character may stand across two of the buffer's pieces: the encoder
  // carries it from one to the next.
  TTextEncoder Encoder(Buffer, {Encoding, false, TLineBreak::LF});
  return Holds(Encoder);
}

std::optional<std::string> EncodeText(std::string_view Text, const TTextFormat& Format, const TBreakRecords& Breaks,
                                      size_t BlockSize) {
  TTextEncoder Encoder(Text, Format, Breaks, BlockSize);
  std::string Bytes;
  Bytes.reserve(Text.size() + 4);
  for (;;) {
    const std::optional<std::string_view> Block = Encoder.Next();
    if (!Block) return std::nullopt;
    if (Block->empty()) return Bytes;
    Bytes.append(*Block);
  }
}

std::string EncodingName(TTextEncoding Encoding) {
  switch (Encoding) {
    case TTextEncoding::Utf8: return "UTF-8";
    case TTextEncoding::Windows1252: return "Windows-1252";
    case TTextEncoding::Utf16LE: return "UTF-16LE";
    case TTextEncoding::Utf16BE: return "UTF-16BE";
  }
  return "UTF-8";
}

}  // namespace orvane
