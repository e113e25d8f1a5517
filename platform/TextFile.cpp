#include "TextFile.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr uint64_t HighBits = 0x8080808080808080ull;

uint64_t Load8(const unsigned char* P) {
  uint64_t W;
  std::memcpy(&W, P, sizeof W);
  return W;
}

bool InRange(unsigned char C, unsigned char Lo, unsigned char Hi) { return C >= Lo && C <= Hi; }

// Length of the well-formed UTF-8 sequence at P (at most End), or 0: no
// overlong forms, no surrogates, nothing past U+10FFFF, nothing cut short.
size_t SequenceLength(const unsigned char* P, const unsigned char* End) {
  const unsigned char Lead = P[0];
  const size_t Avail = static_cast<size_t>(End - P);
  size_t Len;
  unsigned char Lo = 0x80, Hi = 0xBF;  // the range of the second byte
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Len = 2;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Len = 3;
    if (Lead == 0xE0) Lo = 0xA0;
    if (Lead == 0xED) Hi = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Len = 4;
    if (Lead == 0xF0) Lo = 0x90;
    if (Lead == 0xF4) Hi = 0x8F;
  } else {
    return 0;
  }
  if (Avail < Len || !InRange(P[1], Lo, Hi)) return 0;
  for (size_t i = 2; i < Len; ++i)
    if (!InRange(P[i], 0x80, 0xBF)) return 0;
  return Len;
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
      const size_t Len = SequenceLength(P, End);
      if (Len == 0) return false;
      P += Len;
    }
  }
  return true;
}

TLineBreak FirstLineBreak(std::string_view Bytes) {
  const size_t Lf = Bytes.find('\n');
  const size_t Cr = Bytes.substr(0, Lf).find('\r');
  if (Cr == std::string_view::npos) return TLineBreak::LF;
  return Cr + 1 < Bytes.size() && Bytes[Cr + 1] == '\n' ? TLineBreak::CRLF : TLineBreak::CR;
}

// Every CRLF and lone CR turned into "\n" where the text stands; runs between
// CRs move whole, and a text without CRs is not touched.
void NormaliseBreaksInPlace(std::string& Text) {
  char* const Begin = Text.data();
  const char* const End = Begin + Text.size();
  auto* Cr = static_cast<char*>(std::memchr(Begin, '\r', Text.size()));
  if (!Cr) return;
  char* Out = Cr;
  const char* P = Cr;
  while (P < End) {
    *Out++ = '\n';
    ++P;
    if (P < End && *P == '\n') ++P;
    const auto* Next = static_cast<const char*>(std::memchr(P, '\r', static_cast<size_t>(End - P)));
    const char* RunEnd = Next ? Next : End;
    std::memmove(Out, P, static_cast<size_t>(RunEnd - P));
    Out += RunEnd - P;
    P = RunEnd;
  }
  Text.resize(static_cast<size_t>(Out - Begin));
}

size_t CountHighBytes(std::string_view Bytes) {
  auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  const auto* End = P + Bytes.size();
  size_t Count = 0;
  for (; End - P >= 8; P += 8) Count += static_cast<size_t>(std::popcount(Load8(P) & HighBits));
  for (; P < End; ++P) Count += *P >> 7;
  return Count;
}

// Latin-1 bytes to UTF-8, line breaks normalised on the way.
std::string Latin1ToUtf8(std::string_view Bytes) {
  std::string Text(Bytes.size() + CountHighBytes(Bytes), '\0');
  auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  const auto* End = P + Bytes.size();
  char* Out = Text.data();
  while (P < End) {
    const unsigned char C = *P++;
    if (C >= 0x80) {
      *Out++ = static_cast<char>(0xC0 | (C >> 6));
      *Out++ = static_cast<char>(0x80 | (C & 0x3F));
    } else if (C == '\r') {
      *Out++ = '\n';
      if (P < End && *P == '\n') ++P;
    } else {
      *Out++ = static_cast<char>(C);
    }
  }
  Text.resize(static_cast<size_t>(Out - Text.data()));
  return Text;
}

// Whether UTF-8 Text holds nothing beyond U+00FF (and nothing malformed).
bool FitsLatin1(std::string_view Text) {
  auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const auto* End = P + Text.size();
  while (P < End) {
    if (End - P >= 8 && (Load8(P) & HighBits) == 0) {
      P += 8;
    } else if (*P < 0x80) {
      ++P;
    } else {
      if ((*P != 0xC2 && *P != 0xC3) || End - P < 2 || !InRange(P[1], 0x80, 0xBF)) return false;
      P += 2;
    }
  }
  return true;
}

std::string_view BreakBytes(TLineBreak Style) {
  switch (Style) {
    case TLineBreak::CRLF: return "\r\n";
    case TLineBreak::CR: return "\r";
    case TLineBreak::LF: break;
  }
  return "\n";
}

size_t CountLineFeeds(std::string_view Text) {
  size_t Count = 0;
  const char* P = Text.data();
  const char* End = P + Text.size();
  while (P < End) {
    const auto* Lf = static_cast<const char*>(std::memchr(P, '\n', static_cast<size_t>(End - P)));
    if (!Lf) break;
    ++Count;
    P = Lf + 1;
  }
  return Count;
}

// memcpy may not be handed the null pointer of an empty view, even for no bytes.
char* Put(char* Out, std::string_view Bytes) {
  if (!Bytes.empty()) std::memcpy(Out, Bytes.data(), Bytes.size());
  return Out + Bytes.size();
}

// Text (UTF-8) to Latin-1 bytes; FitsLatin1 has vouched for it.
std::string Utf8ToLatin1(std::string_view Text, std::string_view Break) {
  std::string Bytes(Text.size() + CountLineFeeds(Text) * (Break.size() - 1), '\0');
  auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const auto* End = P + Text.size();
  char* Out = Bytes.data();
  while (P < End) {
    const unsigned char C = *P++;
    if (C >= 0x80)
      *Out++ = static_cast<char>(((C & 0x03) << 6) | (*P++ & 0x3F));
    else if (C == '\n')
      Out = Put(Out, Break);
    else
      *Out++ = static_cast<char>(C);
  }
  Bytes.resize(static_cast<size_t>(Out - Bytes.data()));
  return Bytes;
}

// Prefix followed by Text with every "\n" written as Break; runs between line
// feeds are copied whole.
std::string ExpandBreaks(std::string_view Prefix, std::string_view Text, std::string_view Break) {
  const size_t Extra = Break.size() == 1 ? 0 : CountLineFeeds(Text) * (Break.size() - 1);
  std::string Bytes(Prefix.size() + Text.size() + Extra, '\0');
  char* Out = Put(Bytes.data(), Prefix);
  if (Break == "\n") {
    Put(Out, Text);
    return Bytes;
  }
  const char* P = Text.data();
  const char* End = P + Text.size();
  while (P < End) {
    const auto* Lf = static_cast<const char*>(std::memchr(P, '\n', static_cast<size_t>(End - P)));
    const char* RunEnd = Lf ? Lf : End;
    Out = Put(Out, std::string_view(P, static_cast<size_t>(RunEnd - P)));
    if (!Lf) break;
    Out = Put(Out, Break);
    P = Lf + 1;
  }
  return Bytes;
}

}  // namespace

TDecodedText DecodeText(std::string_view Bytes) { return DecodeFileText(std::string(Bytes)); }

TDecodedText DecodeFileText(std::string&& Bytes) {
  TDecodedText Result;
  Result.Format.LineBreak = FirstLineBreak(Bytes);
  const bool Bom = Bytes.starts_with(Utf8Bom);
  if (IsValidUtf8(std::string_view(Bytes).substr(Bom ? Utf8Bom.size() : 0))) {
    Result.Format.ByteOrderMark = Bom;
    if (Bom) Bytes.erase(0, Utf8Bom.size());
    NormaliseBreaksInPlace(Bytes);
    Result.Text = std::move(Bytes);
  } else {
    // A byte-order mark before bytes that aren't UTF-8 is just three more
    // Latin-1 characters, and is written back as such.
    Result.Format.Encoding = TTextEncoding::Latin1;
    Result.Text = Latin1ToUtf8(Bytes);
  }
  return Result;
}

std::string EncodeText(std::string_view Text, TTextFormat& Format) {
  const std::string_view Break = BreakBytes(Format.LineBreak);
  if (Format.Encoding == TTextEncoding::Latin1) {
    if (FitsLatin1(Text)) return Utf8ToLatin1(Text, Break);
    Format.Encoding = TTextEncoding::Utf8;
  }
  return ExpandBreaks(Format.ByteOrderMark ? Utf8Bom : std::string_view(), Text, Break);
}
