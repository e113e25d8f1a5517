/*
 * Decodes byte strings to the end, one code point at a time, and compares the code points with
 * those expected.
 */
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;

namespace {

std::vector<char32_t> Decode(std::string_view Text) {
  std::vector<char32_t> Codes;
  // The loop has no step of its own: DecodeUtf8 moves Pos forward, and must do so on a bad byte
  // too, or this would never end.
  for (size_t Pos = 0; Pos < Text.size();) Codes.push_back(DecodeUtf8(Text, Pos));
  return Codes;
}

// Every byte belongs to one code point; a byte that begins nothing
// well-formed reads as U+FFFD on its own.
TEST(Utf8Test, DecodesWellFormedTextAndReplacesEachBadByte) {
  const struct {
    const char* Name;
    // A std::string with a given length, because a C string would end at the NUL.
    std::string Bytes;
    std::vector<char32_t> Codes;
  } Cases[] = {
      {"ASCII and NUL", std::string("a\0z", 3), {'a', 0, 'z'}},
      {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {0xE9, 0x4E2D, 0x1F600}},
      {"an overlong form", "\xC0\x80", {0xFFFD, 0xFFFD}},
      {"a surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"cut short at the end", "a\xF0\x9F\x98", {'a', 0xFFFD, 0xFFFD, 0xFFFD}},
      {"a lone continuation byte", "\x80z", {0xFFFD, 'z'}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Decode(Case.Bytes), Case.Codes);
  }
}

}  // namespace
