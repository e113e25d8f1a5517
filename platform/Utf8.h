#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The project's one UTF-8 decoder: what a file's bytes are checked with and
// what the text view reads the document with.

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
