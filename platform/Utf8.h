#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// The project's one UTF-8 decoder: what a file's bytes are checked with and
// what the text view reads the document with; and the UTF-16 pieces that
// documents and INI files share.

// Whether a sequence may encode a UTF-16 surrogate half: text decoded from a
// UTF-16 file keeps its lone halves that way, so that it writes back the same.
enum class TSurrogates { Refused, Allowed };

// Length of the well-formed UTF-8 sequence at P (at most End), or 0: no
// overlong forms, no surrogates unless allowed, nothing past U+10FFFF,
// nothing cut short.
size_t Utf8SequenceLength(const unsigned char* P, const unsigned char* End,
                          TSurrogates Surrogates = TSurrogates::Refused);

// The code point of the well-formed sequence of Len bytes at P.
char32_t Utf8CodePoint(const unsigned char* P, size_t Len);

// The code point at Pos in Text, Pos moved past it. A byte that begins no
// well-formed sequence reads as U+FFFD and counts one, so that every byte of
// the text belongs to exactly one code point.
char32_t DecodeUtf8(std::string_view Text, size_t& Pos);

// Whether Pos is not inside a sequence: a continuation byte never begins one.
inline bool IsUtf8Boundary(std::string_view Text, size_t Pos) {
  return Pos >= Text.size() || (static_cast<unsigned char>(Text[Pos]) & 0xC0) != 0x80;
}

// Code as UTF-8 at the end of Out; surrogate halves get their three-byte form.
void AppendUtf8(std::string& Out, char32_t Code);

// The byte-order marks that tell a file's encoding.
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeBom = "\xFF\xFE";
constexpr std::string_view Utf16BeBom = "\xFE\xFF";

enum class TByteOrder { Little, Big };

// The UTF-16 code unit in the two bytes at P.
inline char16_t Utf16Unit(const char* P, TByteOrder Order) {
  const auto B0 = static_cast<unsigned char>(P[0]), B1 = static_cast<unsigned char>(P[1]);
  return static_cast<char16_t>(Order == TByteOrder::Big ? (B0 << 8) | B1 : (B1 << 8) | B0);
}

inline bool IsHighSurrogate(char32_t U) { return U >= 0xD800 && U <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t U) { return U >= 0xDC00 && U <= 0xDFFF; }

// The character a high and a low surrogate stand for together.
inline char32_t CombineSurrogates(char32_t High, char32_t Low) {
  return 0x10000 + ((High - 0xD800) << 10) + (Low - 0xDC00);
}

// Code as UTF-16 at the end of Out: one unit, or a surrogate pair from
// U+10000 on. A lone surrogate half is written as the unit it is.
inline void AppendUtf16(std::string& Out, char32_t Code, TByteOrder Order) {
  const auto Put = [&](char32_t U) {
    const auto Hi = static_cast<char>(U >> 8), Lo = static_cast<char>(U & 0xFF);
    Out += Order == TByteOrder::Big ? Hi : Lo;
    Out += Order == TByteOrder::Big ? Lo : Hi;
  };
  if (Code < 0x10000) {
    Put(Code);
  } else {
    Put(0xD800 + ((Code - 0x10000) >> 10));
    Put(0xDC00 + ((Code - 0x10000) & 0x3FF));
  }
}

}  // namespace orvane
