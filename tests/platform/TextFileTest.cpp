#include "TextFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct TDecodeCase {
  const char* Name;
  std::string Bytes;
  std::string Text;
  TTextFormat Format;
};

constexpr TTextFormat Utf8Lf{TTextEncoding::Utf8, false, TLineBreak::LF};
constexpr TTextFormat Utf8Crlf{TTextEncoding::Utf8, false, TLineBreak::CRLF};
constexpr TTextFormat Utf8Cr{TTextEncoding::Utf8, false, TLineBreak::CR};
constexpr TTextFormat BomLf{TTextEncoding::Utf8, true, TLineBreak::LF};
constexpr TTextFormat BomCrlf{TTextEncoding::Utf8, true, TLineBreak::CRLF};
constexpr TTextFormat Latin1Lf{TTextEncoding::Latin1, false, TLineBreak::LF};
constexpr TTextFormat Latin1Crlf{TTextEncoding::Latin1, false, TLineBreak::CRLF};

const std::vector<TDecodeCase>& DecodeCases() {
  static const std::vector<TDecodeCase> Cases = {
      {"Empty", "", "", Utf8Lf},
      {"NoBreak", "abc", "abc", Utf8Lf},
      {"Lf", "a\nb\n", "a\nb\n", Utf8Lf},
      {"Crlf", "a\r\nb\r\n", "a\nb\n", Utf8Crlf},
      {"Cr", "a\rb\r", "a\nb\n", Utf8Cr},
      {"LoneCrAtEnd", "abc\r", "abc\n", Utf8Cr},
      {"OnlyBreaks", "\r\n\r\n", "\n\n", Utf8Crlf},
      {"MixedFirstLfWins", "a\nb\r\nc\rd", "a\nb\nc\nd", Utf8Lf},
      {"MixedFirstCrlfWins", "a\r\nb\nc\rd", "a\nb\nc\nd", Utf8Crlf},
      {"MixedFirstCrWins", "a\rb\r\nc\nd", "a\nb\nc\nd", Utf8Cr},
      {"CrThenCrlf", "\r\r\n", "\n\n", Utf8Cr},
      {"Nul", "a\0b\r\n\0"s, "a\0b\n\0"s, Utf8Crlf},
      {"Utf8Multibyte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n", Utf8Lf},
      {"Utf8Extremes", "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF",
       "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", Utf8Lf},
      {"BomOnly", "\xEF\xBB\xBF", "", BomLf},
      {"Bom", "\xEF\xBB\xBFx\r\ny", "x\ny", BomCrlf},
      {"BomTwice", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx", BomLf},
      // Anything that isn't well-formed UTF-8 is read byte by byte as Latin-1.
      {"Latin1", "caf\xE9\r\n", "caf\xC3\xA9\n", Latin1Crlf},
      {"Latin1AllHigh", "\x80\xFF", "\xC2\x80\xC3\xBF", Latin1Lf},
      {"BomBeforeLatin1", "\xEF\xBB\xBF\xE9", "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9", Latin1Lf},
      {"LoneContinuation", "a\x80", "a\xC2\x80", Latin1Lf},
      {"OverlongTwoByte", "\xC0\xAF", "\xC3\x80\xC2\xAF", Latin1Lf},
      {"OverlongC1", "\xC1\xBF", "\xC3\x81\xC2\xBF", Latin1Lf},
      {"OverlongThreeByte", "\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF", Latin1Lf},
      {"OverlongFourByte", "\xF0\x8F\xBF\xBF", "\xC3\xB0\xC2\x8F\xC2\xBF\xC2\xBF", Latin1Lf},
      {"SurrogateLow", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", Latin1Lf},
      {"SurrogateHigh", "\xED\xBF\xBF", "\xC3\xAD\xC2\xBF\xC2\xBF", Latin1Lf},
      {"BeyondMaxF4", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80", Latin1Lf},
      {"BeyondMaxF5", "\xF5\x80\x80\x80", "\xC3\xB5\xC2\x80\xC2\x80\xC2\x80", Latin1Lf},
      {"TruncatedAtEnd", "ab\xE2\x82", "ab\xC3\xA2\xC2\x82", Latin1Lf},
      {"TruncatedMidText", "\xE2\x82x", "\xC3\xA2\xC2\x82x", Latin1Lf},
      {"TruncatedFourByte", "\xF0\x9F\x98", "\xC3\xB0\xC2\x9F\xC2\x98", Latin1Lf},
      {"InvalidAfterLongAscii", "0123456789abcdef\xFE", "0123456789abcdef\xC3\xBE", Latin1Lf},
      {"Latin1Nul", "\0\xE9"s, "\0\xC3\xA9"s, Latin1Lf},
  };
  return Cases;
}

TEST(TextFileTest, DecodeTable) {
  for (const auto& C : DecodeCases()) {
    SCOPED_TRACE(C.Name);
    const TDecodedText D = DecodeText(C.Bytes);
    EXPECT_EQ(D.Text, C.Text);
    EXPECT_EQ(D.Format, C.Format);
  }
}

// Every decode case whose breaks are of one style comes back byte for byte.
TEST(TextFileTest, DecodeThenEncodeGivesTheBytesBack) {
  for (const auto& C : DecodeCases()) {
    const std::string_view Name = C.Name;
    if (Name.starts_with("Mixed") || Name == "CrThenCrlf") continue;
    SCOPED_TRACE(C.Name);
    TDecodedText D = DecodeText(C.Bytes);
    const TTextFormat Before = D.Format;
    EXPECT_EQ(EncodeText(D.Text, D.Format), C.Bytes);
    EXPECT_EQ(D.Format, Before);
  }
}

TEST(TextFileTest, RoundTripOverEveryByteInEachStyle) {
  std::string AllBytes;
  for (int B = 0; B < 256; ++B)
    if (B != '\r' && B != '\n') AllBytes += static_cast<char>(B);
  const std::string Utf8Sample = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
  for (const std::string Break : {"\n", "\r\n", "\r"}) {
    for (const std::string& Body : {AllBytes, Utf8Sample, "\xEF\xBB\xBF" + Utf8Sample, std::string("plain")}) {
      for (const std::string& Bytes : {Break + Body + Break, Body + Break + Break + Body}) {
        SCOPED_TRACE(::testing::PrintToString(Bytes));
        TDecodedText D = DecodeText(Bytes);
        EXPECT_EQ(EncodeText(D.Text, D.Format), Bytes);
      }
    }
  }
}

TEST(TextFileTest, MixedBreaksAreWrittenInTheFirstStyle) {
  TDecodedText D = DecodeText("a\r\nb\nc\rd\r\n");
  EXPECT_EQ(EncodeText(D.Text, D.Format), "a\r\nb\r\nc\r\nd\r\n");
}

struct TEncodeCase {
  const char* Name;
  std::string Text;
  TTextFormat Format;
  std::string Bytes;
  TTextEncoding EncodingAfter;
};

TEST(TextFileTest, EncodeTable) {
  const TEncodeCase Cases[] = {
      {"Empty", "", Utf8Lf, "", TTextEncoding::Utf8},
      {"EmptyWithBom", "", BomLf, "\xEF\xBB\xBF", TTextEncoding::Utf8},
      {"Lf", "a\nb\n", Utf8Lf, "a\nb\n", TTextEncoding::Utf8},
      {"Crlf", "a\nb\n", Utf8Crlf, "a\r\nb\r\n", TTextEncoding::Utf8},
      {"Cr", "a\nb\n", Utf8Cr, "a\rb\r", TTextEncoding::Utf8},
      {"BomCrlf", "\n\xC3\xA9", BomCrlf, "\xEF\xBB\xBF\r\n\xC3\xA9", TTextEncoding::Utf8},
      {"Nul", "\0\n\0"s, Utf8Crlf, "\0\r\n\0"s, TTextEncoding::Utf8},
      {"Latin1", "caf\xC3\xA9\n\xC3\xBF\xC2\x80", Latin1Crlf, "caf\xE9\r\n\xFF\x80", TTextEncoding::Latin1},
      {"Latin1Nul", "\0\xC3\xA9"s, Latin1Lf, "\0\xE9"s, TTextEncoding::Latin1},
      // One character past U+00FF turns the whole document into UTF-8.
      {"Latin1GainsEuro", "caf\xC3\xA9 \xE2\x82\xAC\n", Latin1Crlf, "caf\xC3\xA9 \xE2\x82\xAC\r\n",
       TTextEncoding::Utf8},
      {"Latin1GainsU0100", "\xC4\x80", Latin1Lf, "\xC4\x80", TTextEncoding::Utf8},
      {"Latin1GainsEmoji", "x\xF0\x9F\x98\x80", Latin1Lf, "x\xF0\x9F\x98\x80", TTextEncoding::Utf8},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextFormat Format = C.Format;
    EXPECT_EQ(EncodeText(C.Text, Format), C.Bytes);
    EXPECT_EQ(Format.Encoding, C.EncodingAfter);
    EXPECT_EQ(Format.LineBreak, C.Format.LineBreak);
    EXPECT_EQ(Format.ByteOrderMark, C.Format.ByteOrderMark);
  }
}

// The switch to UTF-8 sticks: the saved file must read back as what was saved.
TEST(TextFileTest, Latin1DocumentSavedAsUtf8ReadsBackTheSame) {
  TDecodedText D = DecodeText("caf\xE9\r\n");
  const std::string Edited = D.Text + "\xE2\x82\xAC";
  const std::string Saved = EncodeText(Edited, D.Format);
  const TDecodedText Again = DecodeText(Saved);
  EXPECT_EQ(Again.Text, Edited);
  EXPECT_EQ(Again.Format, D.Format);
}

// A large file must not cost a character-by-character build of the text; the
// bound is loose enough for a debug build on a slow machine.
TEST(TextFileTest, LargeFilesDecodeQuickly) {
  std::string Line(79, 'x');
  Line += "\r\n";
  std::string Bytes;
  Bytes.reserve(50u << 20);
  while (Bytes.size() + Line.size() <= (50u << 20)) Bytes += Line;
  Bytes += "\xC3\xA9";
  const auto Start = std::chrono::steady_clock::now();
  const TDecodedText D = DecodeText(Bytes);
  const auto Elapsed = std::chrono::steady_clock::now() - Start;
  EXPECT_EQ(D.Format.Encoding, TTextEncoding::Utf8);
  EXPECT_EQ(D.Text.size(), Bytes.size() - Bytes.size() / Line.size());
  EXPECT_LT(Elapsed, std::chrono::seconds(2));
}

}  // namespace
