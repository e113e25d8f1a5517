#include "TextFile.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr uint64_t HighBits = 0x8080808080808080ull;

// What bytes 0x80 to 0x9F stand for in Windows-1252. The five it leaves
// unassigned are read as the C1 controls of the same value, so that any
// byte reads and writes back as itself.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint64_t Load8(const unsigned char* P) {
  uint64_t W;
  std::memcpy(&W, P, sizeof W);
  return W;
}

bool InRange(unsigned Value, unsigned Lo, unsigned Hi) { return Value >= Lo && Value <= Hi; }

// The character at P, P moved past it; false, P unmoved, where the bytes
// are not well-formed UTF-8.
bool NextCodePoint(const unsigned char*& P, const unsigned char* End, char32_t& Code) {
  const size_t Len = Utf8SequenceLength(P, End);
  if (Len == 0) return false;
  Code = Utf8CodePoint(P, Len);
  P += Len;
  return true;
}

bool IsValidUtf8(std::string_view Bytes) {
  auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  const auto* End = P + Bytes.size();
  while (P < End) {
    if (End - P >= 8 && (Load8(P) & HighBits) == 0) {
      P += 8;
    } else if (*P < 0x80) {
      ++P;
    } else {
      const size_t Len = Utf8SequenceLength(P, End);
      if (Len == 0) return false;
      P += Len;
    }
  }
  return true;
}

// ---- Windows-1252 ----

std::string Windows1252ToUtf8(std::string_view Bytes) {
  std::string Text;
  Text.reserve(Bytes.size() + Bytes.size() / 8);
  for (const char Byte : Bytes) {
    const auto C = static_cast<unsigned char>(Byte);
    if (C < 0x80)
      Text += Byte;
    else
      AppendUtf8(Text, C < 0xA0 ? Windows1252High[C - 0x80] : C);
  }
  return Text;
}

// The Windows-1252 byte for Code, or -1 where it has none.
int Windows1252Byte(char32_t Code) {
  if (Code < 0x80 || InRange(Code, 0xA0, 0xFF)) return static_cast<int>(Code);
  const auto* It = std::find(Windows1252High.begin(), Windows1252High.end(), Code);
  return It == Windows1252High.end() ? -1 : 0x80 + static_cast<int>(It - Windows1252High.begin());
}

bool Utf8ToWindows1252(std::string_view Text, std::string* Out) {
  auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const auto* End = P + Text.size();
  while (P < End) {
    char32_t Code;
    if (!NextCodePoint(P, End, Code)) return false;
    const int Byte = Windows1252Byte(Code);
    if (Byte < 0) return false;
    if (Out) *Out += static_cast<char>(Byte);
  }
  return true;
}

// ---- UTF-16 ----

enum class TByteOrder { Little, Big };

char16_t Unit(const char* P, TByteOrder Order) {
  const auto B0 = static_cast<unsigned char>(P[0]), B1 = static_cast<unsigned char>(P[1]);
  return static_cast<char16_t>(Order == TByteOrder::Big ? (B0 << 8) | B1 : (B1 << 8) | B0);
}

bool IsHighSurrogate(char32_t U) { return InRange(U, 0xD800, 0xDBFF); }
bool IsLowSurrogate(char32_t U) { return InRange(U, 0xDC00, 0xDFFF); }

// Units (without the byte-order mark) to UTF-8; false where they are cut
// short or hold a surrogate out of its pair.
bool Utf16ToUtf8(std::string_view Units, TByteOrder Order, std::string& Text) {
  if (Units.size() % 2 != 0) return false;
  Text.reserve(Units.size() / 2 * 3);
  for (size_t i = 0; i < Units.size(); i += 2) {
    char32_t Code = Unit(Units.data() + i, Order);
    if (IsHighSurrogate(Code)) {
      if (i + 2 >= Units.size()) return false;
      const char32_t Low = Unit(Units.data() + i + 2, Order);
      if (!IsLowSurrogate(Low)) return false;
      Code = 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00);
      i += 2;
    } else if (IsLowSurrogate(Code)) {
      return false;
    }
    AppendUtf8(Text, Code);
  }
  return true;
}

void AppendUnit(std::string& Out, char32_t U, TByteOrder Order) {
  const auto Hi = static_cast<char>(U >> 8), Lo = static_cast<char>(U & 0xFF);
  Out += Order == TByteOrder::Big ? Hi : Lo;
  Out += Order == TByteOrder::Big ? Lo : Hi;
}

bool Utf8ToUtf16(std::string_view Text, TByteOrder Order, std::string& Out) {
  auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const auto* End = P + Text.size();
  while (P < End) {
    char32_t Code;
    if (!NextCodePoint(P, End, Code)) return false;
    if (Code < 0x10000) {
      AppendUnit(Out, Code, Order);
    } else {
      AppendUnit(Out, 0xD800 + ((Code - 0x10000) >> 10), Order);
      AppendUnit(Out, 0xDC00 + ((Code - 0x10000) & 0x3FF), Order);
    }
  }
  return true;
}

std::optional<TTextEncoding> Utf16ByteOrderMark(std::string_view Bytes) {
  if (Bytes.starts_with("\xFF\xFE")) return TTextEncoding::Utf16LE;
  if (Bytes.starts_with("\xFE\xFF")) return TTextEncoding::Utf16BE;
  return std::nullopt;
}

TByteOrder OrderOf(TTextEncoding Encoding) {
  return Encoding == TTextEncoding::Utf16BE ? TByteOrder::Big : TByteOrder::Little;
}

// ---- Line breaks ----

const char* Find(const char* P, const char* End, char C) {
  const auto* Found = static_cast<const char*>(std::memchr(P, C, static_cast<size_t>(End - P)));
  return Found ? Found : End;
}

// Every CRLF and lone CR turned into "\n" where the text stands, runs
// between breaks moved whole; the first break's style found, and each break
// of another style recorded. A text without CRs is all LF and not touched.
void NormaliseBreaks(std::string& Text, TLineBreak& Style, TBreakRecords& Records) {
  Style = TLineBreak::LF;
  char* const Begin = Text.data();
  const char* const End = Begin + Text.size();
  const char* NextCr = Find(Begin, End, '\r');
  if (NextCr == End) return;
  const char* NextLf = Find(Begin, End, '\n');
  size_t Line = 0;
  if (NextLf > NextCr)
    Style = NextCr + 1 < End && NextCr[1] == '\n' ? TLineBreak::CRLF : TLineBreak::CR;
  else
    Line = static_cast<size_t>(std::count(static_cast<const char*>(Begin), NextCr, '\n'));  // all LF, the style
  NextLf = Find(NextCr, End, '\n');
  char* Out = Begin + (NextCr - Begin);
  const char* P = NextCr;
  while (P < End) {
    TLineBreak Break = TLineBreak::LF;
    if (P == NextCr) {
      Break = P + 1 < End && P[1] == '\n' ? TLineBreak::CRLF : TLineBreak::CR;
      P += Break == TLineBreak::CRLF ? 2 : 1;
      NextCr = Find(P, End, '\r');
    } else {
      ++P;
    }
    if (NextLf < P) NextLf = Find(P, End, '\n');
    *Out++ = '\n';
    if (Break != Style) Records.push_back({Line, Break});
    ++Line;
    const char* RunEnd = std::min(NextCr, NextLf);
    const auto Run = static_cast<size_t>(RunEnd - P);
    if (Out != P && Run != 0) std::memmove(Out, P, Run);
    Out += Run;
    P = RunEnd;
  }
  Text.resize(static_cast<size_t>(Out - Begin));
}

std::string_view BreakBytes(TLineBreak Break) {
  switch (Break) {
    case TLineBreak::CRLF: return "\r\n";
    case TLineBreak::CR: return "\r";
    case TLineBreak::LF: break;
  }
  return "\n";
}

// Prefix followed by Text with each "\n" written as the break Breaks records
// for its line, or else as Style; runs between line feeds are copied whole.
// An LF right after a CR (an empty line after one that ends with a lone CR,
// as edits in a mixed file can make) is written as CRLF: as "\r\n" the two
// would read back as one break, and the empty line would be lost.
std::string ExpandBreaks(std::string_view Prefix, std::string_view Text, TLineBreak Style,
                         const TBreakRecords& Breaks) {
  std::string Bytes;
  const bool Plain = Style == TLineBreak::LF && Breaks.empty();
  const size_t LineFeeds = Plain ? 0 : static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n'));
  Bytes.reserve(Prefix.size() + Text.size() + LineFeeds);  // a break takes at most one byte more
  Bytes.append(Prefix);
  if (Plain) {
    Bytes.append(Text);
    return Bytes;
  }
  const std::string_view StyleBytes = BreakBytes(Style);
  auto Record = Breaks.begin();
  const char* P = Text.data();
  const char* End = P + Text.size();
  for (size_t Line = 0;; ++Line) {
    const char* Lf = Find(P, End, '\n');
    Bytes.append(P, static_cast<size_t>(Lf - P));
    if (Lf == End) break;
    while (Record != Breaks.end() && Record->Line < Line) ++Record;
    std::string_view Break = Record != Breaks.end() && Record->Line == Line ? BreakBytes(Record->Break) : StyleBytes;
    if (Break == "\n" && !Bytes.empty() && Bytes.back() == '\r') Break = "\r\n";
    Bytes.append(Break);
    P = Lf + 1;
  }
  return Bytes;
}

}  // namespace

TDecodedText DecodeText(std::string_view Bytes) { return DecodeFileText(std::string(Bytes)); }

TDecodedText DecodeFileText(std::string&& Bytes) {
  TDecodedText Result;
  const auto Utf16 = Utf16ByteOrderMark(Bytes);
  if (Utf16 && Utf16ToUtf8(std::string_view(Bytes).substr(2), OrderOf(*Utf16), Result.Text)) {
    Result.Format.Encoding = *Utf16;
    Result.Format.ByteOrderMark = true;
  } else if (const bool Bom = Bytes.starts_with(Utf8Bom);
             IsValidUtf8(std::string_view(Bytes).substr(Bom ? Utf8Bom.size() : 0))) {
    Result.Format.ByteOrderMark = Bom;
    if (Bom) Bytes.erase(0, Utf8Bom.size());
    Result.Text = std::move(Bytes);
  } else {
    // A byte-order mark before bytes that don't follow it is just more
    // characters, and is written back as such.
    Result.Format.Encoding = TTextEncoding::Windows1252;
    Result.Text = Windows1252ToUtf8(Bytes);
  }
  NormaliseBreaks(Result.Text, Result.Format.LineBreak, Result.Breaks);
  return Result;
}

bool EncodingHolds(TTextEncoding Encoding, std::string_view Text) {
  switch (Encoding) {
    case TTextEncoding::Utf8: return true;
    case TTextEncoding::Windows1252: return Utf8ToWindows1252(Text, nullptr);
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE: return IsValidUtf8(Text);
  }
  return false;
}

std::optional<std::string> EncodeText(std::string_view Text, const TTextFormat& Format, const TBreakRecords& Breaks) {
  if (Format.Encoding == TTextEncoding::Utf8)
    return ExpandBreaks(Format.ByteOrderMark ? Utf8Bom : std::string_view(), Text, Format.LineBreak, Breaks);
  if (!EncodingHolds(Format.Encoding, Text)) return std::nullopt;
  const std::string Expanded = ExpandBreaks({}, Text, Format.LineBreak, Breaks);
  std::string Bytes;
  if (Format.Encoding == TTextEncoding::Windows1252) {
    Bytes.reserve(Expanded.size());
    Utf8ToWindows1252(Expanded, &Bytes);
    return Bytes;
  }
  const TByteOrder Order = OrderOf(Format.Encoding);
  Bytes.reserve(2 * Expanded.size() + 2);
  if (Format.ByteOrderMark) AppendUnit(Bytes, 0xFEFF, Order);
  Utf8ToUtf16(Expanded, Order, Bytes);
  return Bytes;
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
