/*
 * Checks, decodes and encodes UTF-8 without keeping state. Utf8SequenceLength alone judges a
 * sequence; DecodeUtf8 advances by its answer, and Utf8CodePoint then joins the bits without
 * checking them again.
 */
#include "Utf8.h"

namespace orvane {

namespace {

bool InRange(unsigned char C, unsigned char Lo, unsigned char Hi) { return C >= Lo && C <= Hi; }

}  // namespace

// P must lie before End: the lead byte is read before any length check.
size_t Utf8SequenceLength(const unsigned char* P, const unsigned char* End, TSurrogates Surrogates) {
  const unsigned char Lead = P[0];
  if (Lead < 0x80) return 1;
  const auto Avail = static_cast<size_t>(End - P);
  size_t Len;
  unsigned char Lo = 0x80, Hi = 0xBF;  // the range of the second byte
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Len = 2;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Len = 3;
    // E0 80 80 would be an overlong zero; from A0 on, the value is at least U+0800.
    if (Lead == 0xE0) Lo = 0xA0;
    if (Lead == 0xED && Surrogates == TSurrogates::Refused) Hi = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Len = 4;
    if (Lead == 0xF0) Lo = 0x90;
    if (Lead == 0xF4) Hi = 0x8F;
  } else {
    return 0;
  }
  // The length test comes first, so that P[1] is never read past End.
  if (Avail < Len || !InRange(P[1], Lo, Hi)) return 0;
  for (size_t i = 2; i < Len; ++i)
    if (!InRange(P[i], 0x80, 0xBF)) return 0;
  return Len;
}

char32_t DecodeUtf8(std::string_view Text, size_t& Pos) {
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data()) + Pos;
  const size_t Len = Utf8SequenceLength(P, reinterpret_cast<const unsigned char*>(Text.data()) + Text.size());
  if (Len == 0) {
    ++Pos;
    return 0xFFFD;
  }
  Pos += Len;
  return Utf8CodePoint(P, Len);
}

char32_t Utf8CodePoint(const unsigned char* P, size_t Len) {
  if (Len == 1) return P[0];
  // The mask keeps the lead's value bits: for Len 3 it is 0x0F, so E2 82 AC grows from 0x2 through
  // 0x82 to U+20AC.
  char32_t C = P[0] & (0x7F >> Len);
  for (size_t i = 1; i < Len; ++i) C = (C << 6) | (P[i] & 0x3F);
  return C;
}

void AppendUtf8(std::string& Out, char32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    // U+00E9 becomes C3 A9: the upper bits, then the low six.
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

}  // namespace orvane
