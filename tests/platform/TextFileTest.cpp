/*
 * Checks the conversion between a file's bytes and a text whose breaks are all "\n". DecodeText
 * yields a text, a format and break records; EncodeText takes the same three and must give the
 * file's bytes, or nothing when the encoding can't hold the text. One table of files serves both
 * the reading test and the round trip, and a second covers texts and refusals on the writing side.
 * The table tests run each row at several block sizes, because a result must not depend on where a
 * block ends. Further tests encode straight from a TTextBuffer and decode large inputs.
 */
#include "TextFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace orvane;

namespace {

using namespace std::string_literals;

// One file and what reading it must give. Breaks are numbered from zero in the order they occur,
// and a record pairs such a number with the kind of break found there. A file without a break is
// expected to have the style LF.
struct TDecodeCase {
  const char* Name;
  std::string Bytes;
  std::string Text;
  TTextFormat Format;
  // Rows leave this out when no break differs from the format's own.
  TBreakRecords Breaks = {};
};

// The middle member says whether the file starts with a byte-order mark. It is true in the UTF-16
// formats, since the table expects UTF-16 only after a mark, and false for Windows-1252, where the
// mark's bytes become text: "\xEF\xBB\xBF\xE9" reads as four characters.
constexpr TTextFormat Utf8Lf{TTextEncoding::Utf8, false, TLineBreak::LF};
constexpr TTextFormat Utf8Crlf{TTextEncoding::Utf8, false, TLineBreak::CRLF};
constexpr TTextFormat Utf8Cr{TTextEncoding::Utf8, false, TLineBreak::CR};
constexpr TTextFormat BomLf{TTextEncoding::Utf8, true, TLineBreak::LF};
constexpr TTextFormat BomCrlf{TTextEncoding::Utf8, true, TLineBreak::CRLF};
constexpr TTextFormat CpLf{TTextEncoding::Windows1252, false, TLineBreak::LF};
constexpr TTextFormat CpCrlf{TTextEncoding::Windows1252, false, TLineBreak::CRLF};
constexpr TTextFormat Utf16LeLf{TTextEncoding::Utf16LE, true, TLineBreak::LF};
constexpr TTextFormat Utf16LeCrlf{TTextEncoding::Utf16LE, true, TLineBreak::CRLF};
constexpr TTextFormat Utf16BeLf{TTextEncoding::Utf16BE, true, TLineBreak::LF};
constexpr TTextFormat Utf16BeCr{TTextEncoding::Utf16BE, true, TLineBreak::CR};

constexpr auto LF = TLineBreak::LF;
constexpr auto CRLF = TLineBreak::CRLF;
constexpr auto CR = TLineBreak::CR;

// The table is built on the first call and lives until the program ends, so the tests that share
// it can hold references to its rows.
const std::vector<TDecodeCase>& DecodeCases() {
  // A literal with a NUL inside needs the s suffix, or the string would stop at the NUL. A literal
  // is split after a hex escape when the next character is itself a hex digit: in "\xFE" "a" the a
  // would otherwise join the escape. To work out records, count breaks from the left:
  // "x\r\n\n\r\n\n\r" holds CRLF, LF, CRLF, LF, CR, so the style is CRLF and breaks 1, 3 and 4 are
  // recorded.
  static const std::vector<TDecodeCase> Cases = {
      {"Empty", "", "", Utf8Lf},
      {"NoBreak", "abc", "abc", Utf8Lf},
      {"Lf", "a\nb\n", "a\nb\n", Utf8Lf},
      {"Crlf", "a\r\nb\r\n", "a\nb\n", Utf8Crlf},
      {"Cr", "a\rb\r", "a\nb\n", Utf8Cr},
      {"LoneCrAtEnd", "abc\r", "abc\n", Utf8Cr},
      {"OnlyBreaks", "\r\n\r\n", "\n\n", Utf8Crlf},
      {"CrCr", "\r\r", "\n\n", Utf8Cr},
      // The first break is the document's style; each other one is recorded.
      {"MixedFirstLf", "a\nb\r\nc\rd", "a\nb\nc\nd", Utf8Lf, {{1, CRLF}, {2, CR}}},
      {"MixedFirstCrlf", "a\r\nb\nc\rd", "a\nb\nc\nd", Utf8Crlf, {{1, LF}, {2, CR}}},
      {"MixedFirstCr", "a\rb\r\nc\nd", "a\nb\nc\nd", Utf8Cr, {{1, CRLF}, {2, LF}}},
      {"CrThenCrlf", "\r\r\n", "\n\n", Utf8Cr, {{1, CRLF}}},
      {"LfThenCr", "\n\r", "\n\n", Utf8Lf, {{1, CR}}},
      {"CrlfThenLoneCr", "\r\n\r", "\n\n", Utf8Crlf, {{1, CR}}},
      {"LfLinesBeforeTheFirstCr", "a\nb\nc\n\rd\r\ne\n", "a\nb\nc\n\nd\ne\n", Utf8Lf, {{3, CR}, {4, CRLF}}},
      {"LfCrInsideCrlfFile", "x\r\n\n\r\n\n\r", "x\n\n\n\n\n", Utf8Crlf, {{1, LF}, {3, LF}, {4, CR}}},
      {"Nul", "a\0b\r\n\0"s, "a\0b\n\0"s, Utf8Crlf},
      {"Utf8Multibyte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n", Utf8Lf},
      {"Utf8Extremes", "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF",
       "\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", Utf8Lf},
      {"BomOnly", "\xEF\xBB\xBF", "", BomLf},
      {"Bom", "\xEF\xBB\xBFx\r\ny", "x\ny", BomCrlf},
      {"BomTwice", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx", BomLf},
      // Anything else is Windows-1252, byte by byte.
      {"Windows1252", "caf\xE9\r\n", "caf\xC3\xA9\n", CpCrlf},
      {"Windows1252Punctuation", "\x93hi\x94 \x96 \x80 \x85", "\xE2\x80\x9Chi\xE2\x80\x9D \xE2\x80\x93 \xE2\x82\xAC \xE2\x80\xA6",
       CpLf},
      {"Windows1252Unassigned", "\x81\x8D\x8F\x90\x9D\xFF", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC3\xBF", CpLf},
      {"Windows1252Mixed", "\xE9\n\r\n\r", "\xC3\xA9\n\n\n", CpLf, {{1, CRLF}, {2, CR}}},
      {"BomBeforeWindows1252", "\xEF\xBB\xBF\xE9", "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9", CpLf},
      {"LoneContinuation", "a\x80", "a\xE2\x82\xAC", CpLf},
      {"OverlongTwoByte", "\xC0\xAF", "\xC3\x80\xC2\xAF", CpLf},
      {"OverlongC1", "\xC1\xBF", "\xC3\x81\xC2\xBF", CpLf},
      {"OverlongThreeByte", "\xE0\x80\xAF", "\xC3\xA0\xE2\x82\xAC\xC2\xAF", CpLf},
      {"OverlongFourByte", "\xF0\x8F\xBF\xBF", "\xC3\xB0\xC2\x8F\xC2\xBF\xC2\xBF", CpLf},
      {"SurrogateLow", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", CpLf},
      {"SurrogateHigh", "\xED\xBF\xBF", "\xC3\xAD\xC2\xBF\xC2\xBF", CpLf},
      {"BeyondMaxF4", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC", CpLf},
      {"BeyondMaxF5", "\xF5\x80\x80\x80", "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", CpLf},
      {"TruncatedAtEnd", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A", CpLf},
      {"TruncatedMidText", "\xE2\x82x", "\xC3\xA2\xE2\x80\x9Ax", CpLf},
      {"TruncatedFourByte", "\xF0\x9F\x98", "\xC3\xB0\xC5\xB8\xCB\x9C", CpLf},
      {"InvalidAfterLongAscii", "0123456789abcdef\xFE", "0123456789abcdef\xC3\xBE", CpLf},
      {"Windows1252Nul", "\0\xE9"s, "\0\xC3\xA9"s, CpLf},
      // UTF-16 with its byte-order mark, when well formed.
      {"Utf16LeBomOnly", "\xFF\xFE", "", Utf16LeLf},
      {"Utf16Le", "\xFF\xFE" "a\0\r\0\n\0\xE9\0\n\0"s, "a\n\xC3\xA9\n", Utf16LeCrlf, {{1, LF}}},
      {"Utf16LeNulAndPair", "\xFF\xFE\0\0\x3D\xD8\x00\xDE"s, "\0\xF0\x9F\x98\x80"s, Utf16LeLf},
      {"Utf16Be", "\xFE\xFF\0a\0\r\x20\xAC\0\r\0\n"s, "a\n\xE2\x82\xAC\n", Utf16BeCr, {{1, CRLF}}},
      {"Utf16BeBomInside", "\xFE\xFF\xFE\xFF\0x"s, "\xEF\xBB\xBFx", Utf16BeLf},
      {"Utf16OddLength", "\xFF\xFEx", "\xC3\xBF\xC3\xBEx", CpLf},
      {"Utf16LoneHigh", "\xFF\xFE\x3D\xD8", "\xC3\xBF\xC3\xBE=\xC3\x98", CpLf},
      {"Utf16HighThenNoLow", "\xFF\xFE\x3D\xD8" "a\0"s, "\xC3\xBF\xC3\xBE=\xC3\x98" "a\0"s, CpLf},
      {"Utf16LoneLow", "\xFE\xFF\xDC\x00"s, "\xC3\xBE\xC3\xBF\xC3\x9C\0"s, CpLf},
      // Read in small blocks, these cross a block's end at every place.
      {"CrlfAfterMultibyte", "\xE2\x82\xAC\r\n\xE2\x82\xAC\r", "\xE2\x82\xAC\n\xE2\x82\xAC\n", Utf8Crlf, {{1, CR}}},
      {"LoneCrBeforeMultibyte", "\r\xC3\xA9\n", "\n\xC3\xA9\n", Utf8Cr, {{1, LF}}},
      {"MarkAfterTheStartIsText", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF", Utf8Lf},
      {"Utf16MarkAfterTheStartIsText", "ab\xFF\xFE", "ab\xC3\xBF\xC3\xBE", CpLf},
      {"InvalidLateReadsTheWholeFileAgain", "\xC3\xA9\r\nabcdefgh\n\xFF", "\xC3\x83\xC2\xA9\nabcdefgh\n\xC3\xBF", CpCrlf,
       {{1, LF}}},
      {"Utf16PairAndCrlf", "\xFF\xFE" "a\0\x3D\xD8\x00\xDE\r\0\n\0\r\0"s, "a\xF0\x9F\x98\x80\n\n", Utf16LeCrlf, {{1, CR}}},
      {"Utf16InvalidLate", "\xFF\xFE" "a\0b\0c\0\x00\xDC"s, "\xC3\xBF\xC3\xBE" "a\0b\0c\0\0\xC3\x9C"s, CpLf},
  };
  return Cases;
}

// Files are read and written in blocks; blocks this small cut every break,
// character, surrogate pair and byte-order mark of the tables somewhere.
constexpr size_t BlockSizes[] = {1, 2, 3, 4, 5, 7, TextBlockSize};

TEST(TextFileTest, DecodeTable) {
  for (const auto& C : DecodeCases())
    for (const size_t Block : BlockSizes) {
      // The row and block size appear in any failure below, which the loops would otherwise leave
      // unnamed.
      SCOPED_TRACE(std::string(C.Name) + ", blocks of " + std::to_string(Block));
      const TDecodedText D = DecodeText(C.Bytes, Block);
      EXPECT_EQ(D.Text, C.Text);
      EXPECT_EQ(D.Format, C.Format);
      EXPECT_EQ(D.Breaks, C.Breaks);
    }
}

// Every file reads and writes back byte for byte, mixed breaks included.
TEST(TextFileTest, DecodeThenEncodeGivesTheBytesBack) {
  for (const auto& C : DecodeCases())
    for (const size_t Block : BlockSizes) {
      SCOPED_TRACE(std::string(C.Name) + ", blocks of " + std::to_string(Block));
      // Read with the default block size, so that only the writer's blocks vary here.
      const TDecodedText D = DecodeText(C.Bytes);
      // EncodeText returns an optional, and an empty one never equals a string, so a refusal to
      // write fails here too.
      EXPECT_EQ(EncodeText(D.Text, D.Format, D.Breaks, Block), C.Bytes);
    }
}

// Every arrangement of breaks, bytes that are and aren't UTF-8, and
// byte-order marks, up to five symbols long, and every byte value.
TEST(TextFileTest, EveryShortFileAndEveryByteRoundTrips) {
  // Each symbol starts with a different byte, so no two arrangements give the same file.
  const std::string Symbols[] = {"\r", "\n", "x", "\xE9", "\xC3\xA9", "\xFF\xFE", "\xEF\xBB\xBF", std::string(1, '\0')};
  std::vector<std::string> Files{""};
  // Each pass extends the files of the previous length by every symbol. From and To bound that
  // length: pass 1 extends entry 0, the empty file, into entries 1 to 8, and pass 2 extends those
  // into 64 more. Five passes leave 37,449 files.
  for (size_t Length = 1, From = 0; Length <= 5; ++Length) {
    // Taken before the loop, because Files grows inside it and a live size would never be reached.
    const size_t To = Files.size();
    for (size_t i = From; i < To; ++i)
      for (const std::string& S : Symbols) Files.push_back(Files[i] + S);
    From = To;
  }
  std::string AllBytes;
  // An int counter, since an eight-bit one could never reach 256 and end the loop.
  for (int B = 0; B < 256; ++B) AllBytes += static_cast<char>(B);
  Files.push_back(AllBytes);
  // With either mark in front, the length is still even, but the bytes D8 D9 DA DB form two high
  // surrogates in a row in both byte orders. That isn't well-formed UTF-16, so these two files
  // test the fallback to Windows-1252 with the mark kept as text.
  Files.push_back("\xFF\xFE" + AllBytes);
  Files.push_back("\xFE\xFF" + AllBytes);
  for (const std::string& Bytes : Files) {
    const TDecodedText D = DecodeText(Bytes);
    const std::optional<std::string> Saved = EncodeText(D.Text, D.Format, D.Breaks);
    // An assertion, so that the first bad file ends the test instead of thousands reporting. The
    // message prints the bytes escaped, as many can't be shown.
    ASSERT_TRUE(Saved == Bytes) << ::testing::PrintToString(Bytes);
  }
}

// The reverse of a decoding row, with records that need not come from a real file. Bytes is
// nullopt where writing must be refused.
struct TEncodeCase {
  const char* Name;
  std::string Text;
  TTextFormat Format;
  TBreakRecords Breaks;
  std::optional<std::string> Bytes;
};

TEST(TextFileTest, EncodeTable) {
  // Windows-1252 can hold U+0081, because byte 0x81 is unassigned and stands for itself, but not
  // U+0080: byte 0x80 is the euro sign and would read back as that. UTF-8 output passes bytes
  // through unchecked, while the other encodings must decode the text first and so refuse broken
  // UTF-8.
  const TEncodeCase Cases[] = {
      {"Empty", "", Utf8Lf, {}, ""},
      {"EmptyWithBom", "", BomLf, {}, "\xEF\xBB\xBF"},
      {"Lf", "a\nb\n", Utf8Lf, {}, "a\nb\n"},
      {"Crlf", "a\nb\n", Utf8Crlf, {}, "a\r\nb\r\n"},
      {"Cr", "a\nb\n", Utf8Cr, {}, "a\rb\r"},
      {"EachLineItsOwnBreak", "a\nb\nc\nd", Utf8Crlf, {{0, LF}, {2, CR}}, "a\nb\r\nc\rd"},
      // "\r\n" would read back as one break: the empty line keeps its place.
      {"AnLfAfterALoneCrIsWrittenAsCrlf", "a\n\n\nb", Utf8Lf, {{0, CR}}, "a\r\r\n\nb"},
      {"RecordsBeyondTheTextAreIgnored", "a\nb", Utf8Lf, {{1, CR}, {5, CRLF}}, "a\nb"},
      {"BomCrlf", "\n\xC3\xA9", BomCrlf, {}, "\xEF\xBB\xBF\r\n\xC3\xA9"},
      {"Nul", "\0\n\0"s, Utf8Crlf, {}, "\0\r\n\0"s},
      {"Utf8TakesAnyBytes", "\xFF\n", Utf8Crlf, {}, "\xFF\r\n"},
      {"Windows1252", "caf\xC3\xA9\n\xC3\xBF\xE2\x82\xAC\xC2\x81", CpCrlf, {}, "caf\xE9\r\n\xFF\x80\x81"},
      {"Windows1252Nul", "\0\xC3\xA9"s, CpLf, {}, "\0\xE9"s},
      // What Windows-1252 can't hold is refused, never converted.
      {"Windows1252RefusesU0100", "\xC4\x80", CpLf, {}, std::nullopt},
      {"Windows1252RefusesAssignedC1", "\xC2\x80", CpLf, {}, std::nullopt},
      {"Windows1252RefusesEmoji", "x\xF0\x9F\x98\x80", CpLf, {}, std::nullopt},
      {"Windows1252RefusesBrokenUtf8", "\xC3", CpLf, {}, std::nullopt},
      {"Utf16Le", "a\n\xF0\x9F\x98\x80", Utf16LeCrlf, {}, "\xFF\xFE" "a\0\r\0\n\0\x3D\xD8\x00\xDE"s},
      {"Utf16Be", "\xE2\x82\xAC\nb", Utf16BeLf, {{0, CR}}, "\xFE\xFF\x20\xAC\0\r\0b"s},
      {"Utf16RefusesBrokenUtf8", "a\xFF", Utf16LeLf, {}, std::nullopt},
      {"Utf16RefusesACutCharacterAtTheEnd", "ab\xF0\x9F\x98", Utf16LeLf, {}, std::nullopt},
      {"BreaksAcrossBlocks", "\xC3\xA9\n\n\xF0\x9F\x98\x80\n", CpCrlf, {{1, CR}}, std::nullopt},
      {"AnLfAfterALoneCrAcrossBlocks", "ab\n\n\xC3\xA9\n", CpLf, {{0, CR}}, "ab\r\r\n\xE9\n"},
  };
  for (const auto& C : Cases)
    for (const size_t Block : BlockSizes) {
      SCOPED_TRACE(std::string(C.Name) + ", blocks of " + std::to_string(Block));
      EXPECT_EQ(EncodeText(C.Text, C.Format, C.Breaks, Block), C.Bytes);
      // The quick question and the real encoding must agree on every row. The answer depends on
      // the encoding and the text alone, not on the breaks or their records.
      EXPECT_EQ(EncodingHolds(C.Format.Encoding, C.Text), C.Bytes.has_value());
    }
}

// A Windows-1252 document that gained a character of another script is
// written as UTF-8 only when its format says so, and reads back the same.
TEST(TextFileTest, Windows1252DocumentChangedToUtf8ReadsBackTheSame) {
  // Byte 0x93 can't start a UTF-8 character, so this reads as Windows-1252. The style is CRLF, and
  // break 1 is recorded as LF.
  TDecodedText D = DecodeText("\x93q\x94\r\nx\n");
  // Added after the last break, so the records still number the right lines.
  const std::string Edited = D.Text + "\xE4\xB8\xAD";
  EXPECT_FALSE(EncodeText(Edited, D.Format, D.Breaks));
  // Only the encoding changes. The style and the records describe breaks, not characters, and stay
  // valid under the new encoding.
  D.Format.Encoding = TTextEncoding::Utf8;
  const std::optional<std::string> Saved = EncodeText(Edited, D.Format, D.Breaks);
  ASSERT_TRUE(Saved);
  EXPECT_EQ(*Saved, "\xE2\x80\x9Cq\xE2\x80\x9D\r\nx\n\xE4\xB8\xAD");
  const TDecodedText Again = DecodeText(*Saved);
  EXPECT_EQ(Again.Text, Edited);
  EXPECT_EQ(Again.Format, D.Format);
  EXPECT_EQ(Again.Breaks, D.Breaks);
}

// A save reads the buffer's text block by block, and a block may end inside
// a character.
TEST(TextFileTest, ACharacterAcrossABlockBoundaryIsEncodedWhole) {
  TTextBuffer Buffer(2);
  Buffer.Assign("a\xC3\xA9\xE2\x82\xAC\n", TLineBreak::CRLF);
  ASSERT_EQ(Buffer.PieceAt(0).Text, "a\xC3");  // a boundary between the two bytes of the é
  EXPECT_TRUE(EncodingHolds(TTextEncoding::Windows1252, Buffer));
  for (const size_t Block : BlockSizes) {
    TTextEncoder Encoder(Buffer, CpCrlf, Block);
    std::string Bytes;
    // Two ways out: a refusal yields no value and ends the loop, while an empty block marks the
    // end of the output. After a refusal the bytes collected so far fall short, and the comparison
    // below fails.
    while (const auto Next = Encoder.Next()) {
      if (Next->empty()) break;
      Bytes += *Next;
    }
    EXPECT_EQ(Bytes, "a\xE9\x80\r\n") << Block;
  }
  // Goes in between the "a" and the é, so the character that can't be held sits inside the text
  // and not at its end.
  Buffer.Replace(1, 0, "\xE4\xB8\xAD");
  EXPECT_FALSE(EncodingHolds(TTextEncoding::Windows1252, Buffer));
}

TEST(TextFileTest, EncodingNames) {
  EXPECT_EQ(EncodingName(TTextEncoding::Utf8), "UTF-8");
  EXPECT_EQ(EncodingName(TTextEncoding::Windows1252), "Windows-1252");
  EXPECT_EQ(EncodingName(TTextEncoding::Utf16LE), "UTF-16LE");
  EXPECT_EQ(EncodingName(TTextEncoding::Utf16BE), "UTF-16BE");
}

// A break of another kind after many lines costs one pass, not one per line.
TEST(TextFileTest, LargeFileWithOneOddBreakRoundTrips) {
  std::string Bytes;
  for (int i = 0; i < 400'000; ++i) Bytes += "line of text\n";
  Bytes += "last\r";
  const TDecodedText D = DecodeText(Bytes);
  // The 400,000 full lines end in breaks 0 to 399,999, so the lone "\r" is number 400,000 and the
  // only record.
  EXPECT_EQ(D.Breaks, (TBreakRecords{{400'000, CR}}));
  // Compared inside EXPECT_TRUE, so that a failure doesn't print over five million bytes twice.
  EXPECT_TRUE(EncodeText(D.Text, D.Format, D.Breaks) == Bytes);
}

// A large file must not cost a character-by-character build of the text; the
// bound is loose enough for a debug build on a slow machine.
TEST(TextFileTest, LargeFilesDecodeQuickly) {
  std::string Line(79, 'x');
  Line += "\r\n";
  std::string Bytes;
  Bytes.reserve(50u << 20);
  while (Bytes.size() + Line.size() <= (50u << 20)) Bytes += Line;
  // The only bytes beyond ASCII come last, so the encoding isn't settled until the whole input has
  // been read.
  Bytes += "\xC3\xA9";
  const auto Start = std::chrono::steady_clock::now();
  const TDecodedText D = DecodeText(Bytes);
  // Measured before the checks, so that their cost doesn't count against the bound.
  const auto Elapsed = std::chrono::steady_clock::now() - Start;
  EXPECT_EQ(D.Format.Encoding, TTextEncoding::Utf8);
  EXPECT_EQ(D.Format.LineBreak, TLineBreak::CRLF);
  EXPECT_TRUE(D.Breaks.empty());
  // Each "\r\n" shrinks by one byte. Lines are 81 bytes long and 647,269 of them fit; the two
  // bytes of the é are lost in the integer division, so the quotient is exactly the number of
  // lines.
  EXPECT_EQ(D.Text.size(), Bytes.size() - Bytes.size() / Line.size());
  EXPECT_LT(Elapsed, std::chrono::seconds(2));
}

}  // namespace
