/*
 * Finds plain text and regular expressions in a document that lies in memory as separate pieces,
 * and steps through, counts and replaces the matches. Compile turns a pattern into a byte needle
 * or a PCRE2 program, and Scan hands a range of start positions to the scanner for it, which reads
 * pieces where they lie and copies into Seam where a match may cross from one to the next. A
 * candidate counts once Accepted finds its ends on boundaries. A scan whose budget of bytes is
 * spent tells where to resume, and the runs keep that place between steps, with whether an empty
 * match may be found there.
 */
#include "TextSearch.h"

#include "Utf8.h"

// Must come before pcre2.h: it makes the plain pcre2_ names stand for the library's 8-bit
// functions, which take UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane {

// ---------------------------------------------------------------------------
// Sources

void TTextSource::CopyTo(size_t From, size_t To, std::string& Out) const {
  // A range that runs past the end is cut short, so callers can ask for a few bytes beyond a
  // position without checking the size. The bytes are appended: Out keeps what it had.
  To = std::min(To, Size());
  while (From < To) {
    const TPiece Piece = PieceAt(From);
    const size_t Offset = From - Piece.Start;
    const size_t Take = std::min(To - From, Piece.Bytes.size() - Offset);
    Out.append(Piece.Bytes.data() + Offset, Take);
    From += Take;
  }
}

void TPieceSource::Assign(const std::vector<std::string_view>& Pieces) {
  FPieces.clear();
  FSize = 0;
  for (const auto Piece : Pieces) {
    // Empty pieces are left out, which keeps the starts strictly ascending and gives each position
    // one piece. Pieces of 3, 0 and 5 bytes are kept as two, starting at 0 and 3.
    if (Piece.empty()) continue;
    FPieces.push_back({FSize, Piece});
    FSize += Piece.size();
  }
}

TTextSource::TPiece TPieceSource::PieceAt(size_t Pos) const {
  // The first piece that starts after Pos is found, and the one before it holds Pos: with starts 0
  // and 3, position 3 gives the second piece. There must be at least one piece, or there is
  // nothing to step back to.
  const auto It = std::upper_bound(FPieces.begin(), FPieces.end(), Pos,
                                   [](size_t P, const TPiece& Piece) { return P < Piece.Start; });
  return *(It - 1);
}

namespace {

// ---------------------------------------------------------------------------
// PCRE2 for the Unicode properties the boundaries need

struct TPcre2Code {
  pcre2_code* Code = nullptr;
  explicit TPcre2Code(const char* Pattern) {
    int Error = 0;
    PCRE2_SIZE Offset = 0;
    Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_UCP, &Error,
                         &Offset, nullptr);
    if (!Code) throw std::logic_error("a built-in pattern does not compile");
    // The result isn't checked: without machine code pcre2_match interprets the pattern.
    pcre2_jit_compile(Code, PCRE2_JIT_COMPLETE);
  }
  ~TPcre2Code() { pcre2_code_free(Code); }
  TPcre2Code(const TPcre2Code&) = delete;
  TPcre2Code& operator=(const TPcre2Code&) = delete;
};

struct TMatchData {
  pcre2_match_data* Data;
  explicit TMatchData(uint32_t Pairs) : Data(pcre2_match_data_create(Pairs, nullptr)) {
    if (!Data) throw std::bad_alloc();
  }
  ~TMatchData() { pcre2_match_data_free(Data); }
  TMatchData(const TMatchData&) = delete;
  TMatchData& operator=(const TMatchData&) = delete;
};

// Characters that may join the one before or after them into a grapheme
// cluster (a superset of Extend, SpacingMark, Prepend, ZWJ, the regional
// indicators, Hangul and the controls): between two characters outside it,
// a cluster always ends.
constexpr const char* JoinerClass =
    "[\\p{M}\\p{Cf}\\p{Cc}\\p{Sk}\\p{Lm}\\p{Hangul}\\x{1F1E6}-\\x{1F1FF}\\x{0E33}\\x{0EB3}\\x{0D4E}\\x{111C2}"
    "\\x{111C3}\\x{1193F}\\x{11941}\\x{11A3A}\\x{11A84}-\\x{11A89}\\x{11D46}\\x{11F02}]";

// The classes of characters for words, by group: 1 ignored inside words
// (marks, format characters), 2 a word of its own each, 3 Katakana, 4 word
// characters, 5 digits, 6 between letters, 7 between digits, 8 between either.
constexpr const char* WordClasses =
    "([\\p{M}\\p{Cf}])|([\\p{Han}\\p{Hiragana}])|(\\p{Katakana})|([\\p{L}\\p{Pc}])|(\\p{N})"
    "|([:\\x{B7}\\x{387}\\x{5F4}\\x{2027}\\x{FE13}\\x{FE55}\\x{FF1A}])"
    "|([,;\\x{37E}\\x{589}\\x{60C}\\x{60D}\\x{66C}\\x{7F8}\\x{2044}\\x{FE10}\\x{FE14}\\x{FE50}\\x{FE54}\\x{FF0C}"
    "\\x{FF1B}])|(['.\\x{2018}\\x{2019}\\x{2024}\\x{FE52}\\x{FF07}\\x{FF0E}])";

struct TUnicodePatterns {
  TPcre2Code Cluster{"\\X"};
  TPcre2Code Joiner{JoinerClass};
  TPcre2Code Words{WordClasses};
};

const TUnicodePatterns& Patterns() {
  // Compiled once, at the first use. Matching only reads the compiled code, so threads can share
  // it; what a match writes goes to HelperMatchData.
  static const TUnicodePatterns P;
  return P;
}

pcre2_match_data* HelperMatchData() {
  // One per thread, since each match writes its result here; the offsets have to be read before
  // the next helper match on the thread. Ten pairs hold the whole match and the eight groups of
  // WordClasses. With too few, pcre2_match would return 0, which MatchOne takes for no match.
  thread_local TMatchData Data(10);
  return Data.Data;
}

// Whether Code matches the one code point in Bytes (valid UTF-8): 0 for
// no, else 1 + the highest group set (the only one, in a list of choices).
int MatchOne(const TPcre2Code& Code, std::string_view Bytes) {
  pcre2_match_data* Data = HelperMatchData();
  const int R = pcre2_match(Code.Code, reinterpret_cast<PCRE2_SPTR>(Bytes.data()), Bytes.size(), 0,
                            PCRE2_ANCHORED | PCRE2_NO_UTF_CHECK, Data, nullptr);
  return R > 0 ? R : 0;
}

std::string Encode(char32_t Code) {
  std::string Out;
  AppendUtf8(Out, Code);
  return Out;
}

bool IsJoiner(char32_t Code) {
  // ASCII is answered without PCRE2, which keeps the look-back over plain text cheap: there, the
  // control characters are what counts as a joiner.
  if (Code < 0x80) return Code < 0x20 || Code == 0x7F;
  return MatchOne(Patterns().Joiner, Encode(Code)) != 0;
}

// ---------------------------------------------------------------------------
// Code points around a position, across pieces

bool IsContinuation(unsigned char Byte) { return (Byte & 0xC0) == 0x80; }

// The sum, or SIZE_MAX where it would wrap: a huge budget added to position 100 must stay a far
// end, not become a place before it.
size_t AddCapped(size_t A, size_t B) { return A > SIZE_MAX - B ? SIZE_MAX : A + B; }

// The code point that ends at Pos (Pos > 0) and where it starts; a byte that
// ends no well-formed sequence reads as U+FFFD, one byte long, as DecodeUtf8
// reads it going forward.
char32_t CodePointBefore(const TTextSource& Text, size_t Pos, size_t& Start) {
  const size_t From = Pos >= 4 ? Pos - 4 : 0;
  std::string Bytes;
  Text.CopyTo(From, Pos, Bytes);
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  const size_t N = Bytes.size();
  // Looks back for the nearest lead byte and takes it only if its sequence ends exactly at Pos.
  // With E2 82 AC before Pos, length 2 meets the continuation byte 82 and goes on, length 3 meets
  // E2, and the result is U+20AC starting at Pos - 3. An ASCII byte falls through to the one-byte
  // case below.
  for (size_t Length = 2; Length <= N && Length <= 4; ++Length) {
    const unsigned char* Lead = P + N - Length;
    if (IsContinuation(*Lead)) continue;
    if (Utf8SequenceLength(Lead, P + N) == Length) {
      Start = Pos - Length;
      return Utf8CodePoint(Lead, Length);
    }
    break;
  }
  Start = Pos - 1;
  return P[N - 1] < 0x80 ? P[N - 1] : 0xFFFD;
}

// The code point that starts at Pos (Pos < Size()) and its length.
char32_t CodePointAt(const TTextSource& Text, size_t Pos, size_t& Length) {
  std::string Bytes;
  Text.CopyTo(Pos, Pos + 4, Bytes);
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  Length = Utf8SequenceLength(P, P + Bytes.size());
  // A sequence that is malformed, or cut off by the end of the text, gives up one byte, so a walk
  // forward still moves on.
  if (Length == 0) {
    Length = 1;
    return P[0] < 0x80 ? P[0] : 0xFFFD;
  }
  return Utf8CodePoint(P, Length);
}

// Whether an invalid byte starts at Pos. PCRE2 never starts a match there
// while it scans the text, though it reports an empty one when asked to
// start exactly there, as a search that resumes at a piece's seam does.
bool InvalidAt(const TTextSource& Text, size_t Pos) {
  if (Pos >= Text.Size()) return false;
  size_t Length = 0;
  // A U+FFFD that the text really holds is three bytes long; a length of 1 tells a bad byte from
  // it.
  return CodePointAt(Text, Pos, Length) == 0xFFFD && Length == 1;
}

// Whether Pos lies inside a well-formed sequence that starts before it.
bool InsideSequence(const TTextSource& Text, size_t Pos) {
  if (Pos == 0 || Pos >= Text.Size()) return false;
  // A lead byte is at most three bytes before a byte of its sequence. The byte at Pos is copied
  // too, as the last one, index N - 1.
  const size_t From = Pos >= 3 ? Pos - 3 : 0;
  std::string Bytes;
  Text.CopyTo(From, Pos + 1, Bytes);
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  const size_t N = Bytes.size();
  if (!IsContinuation(P[N - 1])) return false;
  for (size_t I = N - 1; I-- > 0;) {
    if (IsContinuation(P[I])) continue;
    const size_t Length = Utf8SequenceLength(P + I, P + N, TSurrogates::Refused);
    // The sequence is cut at N here: a lead whose bytes so far are right.
    const size_t Want = P[I] >= 0xF0 ? 4 : P[I] >= 0xE0 ? 3 : P[I] >= 0xC0 ? 2 : 1;
    // The sequence found fits in the copied bytes; Pos is inside it if it reaches the last of
    // them. A shorter one ends before Pos, and the byte there is a stray continuation byte.
    if (Length != 0) return I + Length > N - 1;
    // The copy ends at Pos, so a sequence that runs on past it is read again in full. For E2 82 AC
    // with Pos at 82, two bytes are at hand and three are wanted; the three together are well
    // formed, so Pos is inside.
    if (Want > N - I) {
      std::string Full;
      Text.CopyTo(From + I, From + I + Want, Full);
      const auto* F = reinterpret_cast<const unsigned char*>(Full.data());
      return Utf8SequenceLength(F, F + Full.size()) == Want;
    }
    return false;
  }
  return false;
}

size_t NextCodePoint(const TTextSource& Text, size_t Pos) {
  // At the end of the text this still moves on by one, so a scan that turned down an empty match
  // there passes its limit of Size() + 1 instead of trying the same place again.
  if (Pos >= Text.Size()) return Pos + 1;
  size_t Length = 0;
  CodePointAt(Text, Pos, Length);
  return Pos + Length;
}

// ---------------------------------------------------------------------------
// The default boundaries

class TDefaultBoundaries : public TTextBoundaries {
 public:
  bool IsGraphemeBoundary(const TTextSource& Text, size_t Pos) const override;
  bool IsWordBoundary(const TTextSource& Text, size_t Pos) const override;
};

// Quick answers come first: the ends of the text, the inside of a character, two ASCII characters.
// For the rest, it walks back to a place where a cluster surely starts and matches PCRE2's \X from
// there until a cluster ends at Pos (a boundary) or beyond it (none).
bool TDefaultBoundaries::IsGraphemeBoundary(const TTextSource& Text, size_t Pos) const {
  const size_t Size = Text.Size();
  if (Pos == 0 || Pos >= Size) return true;
  if (InsideSequence(Text, Pos)) return false;
  size_t BeforeStart = 0, Length = 0;
  const char32_t Before = CodePointBefore(Text, Pos, BeforeStart);
  const char32_t At = CodePointAt(Text, Pos, Length);
  if (Before < 0x80 && At < 0x80) return !(Before == '\r' && At == '\n');
  // Back to a place where a cluster surely begins: the text's start, after
  // a line feed, or between two characters that join nothing.
  size_t Anchor = Pos;
  char32_t Current = At;
  // Bounds the walk back through a long run of joining characters, which would otherwise cost the
  // whole run for each position asked about.
  constexpr size_t MaxLookBack = 1u << 20;
  while (Anchor > 0 && Pos - Anchor < MaxLookBack) {
    size_t PrevStart = 0;
    const char32_t Prev = CodePointBefore(Text, Anchor, PrevStart);
    if (Prev == '\n' || (!IsJoiner(Prev) && !IsJoiner(Current))) break;
    Current = Prev;
    Anchor = PrevStart;
  }
  // The very first step found characters that don't join, or a line feed before Pos: no cluster
  // has to be matched.
  if (Anchor == Pos) return true;
  // The clusters from there, with each invalid byte read as U+FFFD.
  std::string Raw;
  // The bytes after Pos let \X see whether the cluster runs on past it.
  Text.CopyTo(Anchor, Pos + 16, Raw);
  std::string Valid;
  // Starts and Origins run side by side and lead from an offset in Valid back to one in the text,
  // as a bad byte takes one byte there but three as U+FFFD. For "a", a bad byte and "b" from
  // Anchor 10, Starts is 0, 1, 4, 5 and Origins 10, 11, 12, 13: a cluster ending at 4 in Valid
  // ends at 12 in the text.
  std::vector<size_t> Starts;  // of each code point in Valid, and the end
  std::vector<size_t> Origins;
  for (size_t I = 0; I < Raw.size();) {
    Starts.push_back(Valid.size());
    Origins.push_back(Anchor + I);
    AppendUtf8(Valid, DecodeUtf8(Raw, I));
  }
  Starts.push_back(Valid.size());
  Origins.push_back(Anchor + Raw.size());
  pcre2_match_data* Data = HelperMatchData();
  for (size_t At2 = 0; At2 < Valid.size();) {
    const int R = pcre2_match(Patterns().Cluster.Code, reinterpret_cast<PCRE2_SPTR>(Valid.data()), Valid.size(), At2,
                              PCRE2_ANCHORED | PCRE2_NO_UTF_CHECK, Data, nullptr);
    if (R <= 0) return true;
    const size_t End = pcre2_get_ovector_pointer(Data)[1];
    const size_t Index = std::lower_bound(Starts.begin(), Starts.end(), End) - Starts.begin();
    const size_t Origin = Origins[std::min(Index, Origins.size() - 1)];
    if (Origin == Pos) return true;
    // This cluster began before Pos and ends after it, so Pos lies within it.
    if (Origin > Pos) return false;
    At2 = End;
  }
  return true;
}

enum class TWordClass { Other, Ignored, Single, Katakana, Letter, Digit, MidLetter, MidNum, MidBoth };

// ASCII, the common case, is sorted by hand. Other characters go through WordClasses, whose group
// numbers are the cases below: MatchOne returns 1 more than the group, so a Katakana letter gives
// 4 and lands in case 3, and no match gives -1 and the default.
TWordClass ClassOf(char32_t Code) {
  if (Code < 0x80) {
    if ((Code >= 'a' && Code <= 'z') || (Code >= 'A' && Code <= 'Z') || Code == '_') return TWordClass::Letter;
    if (Code >= '0' && Code <= '9') return TWordClass::Digit;
    if (Code == ':') return TWordClass::MidLetter;
    if (Code == ',' || Code == ';') return TWordClass::MidNum;
    if (Code == '\'' || Code == '.') return TWordClass::MidBoth;
    return TWordClass::Other;
  }
  if (Code == 0xFFFD) return TWordClass::Other;
  switch (MatchOne(Patterns().Words, Encode(Code)) - 1) {
    case 1: return TWordClass::Ignored;
    case 2: return TWordClass::Single;
    case 3: return TWordClass::Katakana;
    case 4: return TWordClass::Letter;
    case 5: return TWordClass::Digit;
    case 6: return TWordClass::MidLetter;
    case 7: return TWordClass::MidNum;
    case 8: return TWordClass::MidBoth;
    default: return TWordClass::Other;
  }
}

// The class of the character before Pos, marks and format characters
// passed over (at most a few: a long run of marks ends the look).
TWordClass ClassBefore(const TTextSource& Text, size_t Pos, size_t& Start) {
  // Start comes back as the start of the character whose class is returned, so that IsWordBoundary
  // can look one character further from there. At the start of the text, or after 32 ignored
  // characters, the class is Other.
  for (int I = 0; I < 32 && Pos > 0; ++I) {
    const TWordClass Class = ClassOf(CodePointBefore(Text, Pos, Start));
    if (Class != TWordClass::Ignored) return Class;
    Pos = Start;
  }
  Start = Pos;
  return TWordClass::Other;
}

// The mirror of ClassBefore: End is the position just after the character whose class is returned,
// and the next look starts there.
TWordClass ClassAfter(const TTextSource& Text, size_t Pos, size_t& End) {
  for (int I = 0; I < 32 && Pos < Text.Size(); ++I) {
    size_t Length = 0;
    const TWordClass Class = ClassOf(CodePointAt(Text, Pos, Length));
    End = Pos + Length;
    if (Class != TWordClass::Ignored) return Class;
    Pos = End;
  }
  End = Pos;
  return TWordClass::Other;
}

bool IsWordLike(TWordClass C) { return C == TWordClass::Letter || C == TWordClass::Digit; }

bool TDefaultBoundaries::IsWordBoundary(const TTextSource& Text, size_t Pos) const {
  if (Pos == 0 || Pos >= Text.Size()) return true;
  // A word can't end within a grapheme cluster, so whatever splits one is ruled out before the
  // classes are asked.
  if (!IsGraphemeBoundary(Text, Pos)) return false;
  size_t Length = 0;
  // A mark or format character belongs to the character before it, so no word starts at one.
  if (ClassOf(CodePointAt(Text, Pos, Length)) == TWordClass::Ignored) return false;
  size_t BeforeStart = 0, AfterEnd = 0;
  const TWordClass Before = ClassBefore(Text, Pos, BeforeStart);
  const TWordClass After = ClassAfter(Text, Pos, AfterEnd);
  // Letters and digits run together in one word: "abc123" has no boundary at 3.
  if (IsWordLike(Before) && IsWordLike(After)) return false;
  if (Before == TWordClass::Katakana && After == TWordClass::Katakana) return false;
  // Whether the punctuation Mid can stand between two characters of the class Side: a colon
  // between letters, a comma between digits, a point or an apostrophe between either.
  const auto Joins = [](TWordClass Mid, TWordClass Side) {
    return Side == TWordClass::Letter
               ? Mid == TWordClass::MidLetter || Mid == TWordClass::MidBoth
               : Side == TWordClass::Digit && (Mid == TWordClass::MidNum || Mid == TWordClass::MidBoth);
  };
  // A letter, then an apostrophe, then a letter ("can't"), or digits
  // around a point or a comma ("3.14"): one word.
  if (IsWordLike(Before) && Joins(After, Before)) {
    // Pos is before the punctuation: in "can't" at 3, the "n" is before, the apostrophe after, and
    // the character beyond it must be of the same class as the "n". In "a.1" it is a digit, so the
    // boundary stays.
    size_t Unused = 0;
    if (ClassAfter(Text, AfterEnd, Unused) == Before) return false;
  }
  if (IsWordLike(After) && Joins(Before, After)) {
    // Pos is after the punctuation: the same test looking back, as in "can't" at 4, where the "n"
    // lies beyond the apostrophe.
    size_t Unused = 0;
    if (ClassBefore(Text, BeforeStart, Unused) == After) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Literal scanning

// How common a byte is in text, roughly: lower is rarer. The scan looks
// for the needle's two rarest bytes, so that few places need a comparison.
int Commonness(unsigned char C) {
  // The place in this list gives the rank: a space 100, "e" 99, down to "z" at 74. Newlines,
  // commas and points, then digits, other ASCII and bytes above ASCII rank below the letters. The
  // numbers matter only against each other.
  static constexpr std::string_view ByFrequency = " etaoinsrhldcumfpgwybvkxjqz";
  if (C >= 'A' && C <= 'Z') C = static_cast<unsigned char>(C + 32);
  const size_t At = ByFrequency.find(static_cast<char>(C));
  if (At != std::string_view::npos) return 100 - static_cast<int>(At);
  if (C >= '0' && C <= '9') return 60;
  if (C == '\n' || C == ',' || C == '.') return 70;
  return C < 0x80 ? 30 : 20;
}

// The first occurrence of Needle in Hay, ASCII letters in either case when
// Fold (Needle then in lower case): the places where its two rarest bytes
// are, 16 at a time, then a comparison.
const char* FindLiteral(const char* Hay, size_t HayLength, std::string_view Needle, bool Fold, size_t First,
                        size_t Second) {
  const size_t N = Needle.size();
  if (N == 0 || HayLength < N) return nullptr;
  // Folds the bytes of the hay; the needle must have been put in lower case already, as Compile
  // does.
  const auto Lower = [Fold](unsigned char C) -> unsigned char {
    return Fold && C >= 'A' && C <= 'Z' ? static_cast<unsigned char>(C + 32) : C;
  };
  const auto Same = [&](const char* At) {
    for (size_t I = 0; I < N; ++I)
      if (Lower(static_cast<unsigned char>(At[I])) != static_cast<unsigned char>(Needle[I])) return false;
    return true;
  };
  const auto Letter = [Fold](unsigned char C) { return Fold && C >= 'a' && C <= 'z'; };
  const auto A = static_cast<unsigned char>(Needle[First]), B = static_cast<unsigned char>(Needle[Second]);
  size_t I = 0;
  // The number of places where the needle can start with all of it inside Hay; at least 1 after
  // the test above.
  const size_t Candidates = HayLength - N + 1;
#if defined(__SSE2__)
  const __m128i AWant = _mm_set1_epi8(static_cast<char>(A));
  // Setting bit 0x20 turns "K" (0x4B) into "k" (0x6B), so one comparison covers both cases. Where
  // the byte wanted is no letter the mask is 0, since the bit would make different characters look
  // alike.
  const __m128i AMask = _mm_set1_epi8(static_cast<char>(Letter(A) ? 0x20 : 0));
  const __m128i BWant = _mm_set1_epi8(static_cast<char>(B));
  const __m128i BMask = _mm_set1_epi8(static_cast<char>(Letter(B) ? 0x20 : 0));
  // The 32 starts tested at once must all be candidates, which also keeps the loads inside Hay:
  // for a needle of 4 bytes in 35 there are 32 candidates, and the last byte loaded is at most 31
  // + 3 = 34.
  for (; I + 32 <= Candidates; I += 32) {
    const char* P = Hay + I;
    const __m128i A0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + First));
    const __m128i B0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + Second));
    const __m128i A1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + First + 16));
    const __m128i B1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + Second + 16));
    const __m128i Hit0 =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(A0, AMask), AWant), _mm_cmpeq_epi8(_mm_or_si128(B0, BMask), BWant));
    const __m128i Hit1 =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(A1, AMask), AWant), _mm_cmpeq_epi8(_mm_or_si128(B1, BMask), BWant));
    auto Bits = static_cast<uint32_t>(_mm_movemask_epi8(Hit0)) | (static_cast<uint32_t>(_mm_movemask_epi8(Hit1)) << 16);
    // Bit J stands for a start at I + J. They are taken from the lowest up, so the first hit that
    // compares equal is the first occurrence; Bits & (Bits - 1) drops the one just tried.
    while (Bits) {
      const auto J = static_cast<unsigned>(__builtin_ctz(Bits));
      if (Same(P + J)) return P + J;
      Bits &= Bits - 1;
    }
  }
#endif
  // The candidates left over, fewer than 32, or all of them where there is no SSE2.
  for (; I < Candidates; ++I)
    if (Lower(static_cast<unsigned char>(Hay[I + First])) == A && Same(Hay + I)) return Hay + I;
  return nullptr;
}

// The end of Bytes without a sequence that may be cut short by its end.
size_t WholeCharactersEnd(const char* Bytes, size_t Length) {
  // Looks for the last lead byte and leaves it out if it needs more bytes than follow. Bytes
  // ending in E2 82 lose both, since E2 wants three. Three continuation bytes in a row end a
  // four-byte sequence or a malformed one, and are left as they are.
  for (size_t Back = 1; Back <= 3 && Back <= Length; ++Back) {
    const auto B = static_cast<unsigned char>(Bytes[Length - Back]);
    if (!IsContinuation(B)) {
      const size_t Want = B >= 0xF0 ? 4 : B >= 0xE0 ? 3 : B >= 0xC0 ? 2 : 1;
      return Want > Back ? Length - Back : Length;
    }
  }
  return Length;
}

std::string Thousands(size_t N) {
  std::string Digits = std::to_string(N), Out;
  for (size_t I = 0; I < Digits.size(); ++I) {
    // A comma goes where the digits still to come are a multiple of three: 1234567 gives
    // "1,234,567".
    if (I > 0 && (Digits.size() - I) % 3 == 0) Out += ',';
    Out += Digits[I];
  }
  return Out;
}

}  // namespace

const TTextBoundaries& DefaultTextBoundaries() {
  // It has no state, so one object serves all searches, and a pointer to it held by a search stays
  // good.
  static const TDefaultBoundaries Boundaries;
  return Boundaries;
}

// ---------------------------------------------------------------------------
// The search

struct TTextSearch::TImpl {
  // Not owned: boundaries passed to Compile must outlive the search.
  const TTextBoundaries* Boundaries = nullptr;
  bool WholeWords = false;
  // A literal searched for by bytes: Folded holds it in lower case when
  // ASCII letters match in either case.
  bool Literal = false, Fold = false;
  std::string Needle;
  size_t First = 0, Second = 0;  // the places of its two rarest bytes
  // Otherwise PCRE2.
  pcre2_code* Code = nullptr;
  pcre2_match_context* Context = nullptr;
  pcre2_jit_stack* Stack = nullptr;
  pcre2_match_data* Data = nullptr;
  uint32_t Groups = 0;
  size_t ContextBytes = 0;  // what a match may look at before its start
  // The bytes around a seam, kept so that its room is used again. Const scans write to it, as they
  // do to Data and Stack, so one search must not be scanned from two threads at once.
  mutable std::string Seam;

  ~TImpl() {
    // A literal search leaves these null, which the PCRE2 free functions accept.
    pcre2_match_data_free(Data);
    pcre2_jit_stack_free(Stack);
    pcre2_match_context_free(Context);
    pcre2_code_free(Code);
  }

  bool Accepted(const TTextSource& Text, size_t Start, size_t End) const {
    // Keeps a match from splitting what the user sees as one character: "e" isn't found in an "e"
    // followed by a combining accent, as the match would end within the cluster.
    if (!Boundaries->IsGraphemeBoundary(Text, Start)) return false;
    if (End != Start && !Boundaries->IsGraphemeBoundary(Text, End)) return false;
    return !WholeWords || (Boundaries->IsWordBoundary(Text, Start) && Boundaries->IsWordBoundary(Text, End));
  }

  TScan ScanLiteral(const TTextSource& Text, size_t From, size_t Limit, size_t Budget) const;
  TScan ScanPattern(const TTextSource& Text, size_t From, size_t Limit, bool SkipEmpty, size_t Budget) const;
  // PCRE2 on Subject from Offset; R as pcre2_match returns it.
  int Run(std::string_view Subject, size_t Offset, uint32_t Flags) const {
    // Stack exists only where JIT compiling succeeded. pcre2_jit_match skips the checks of
    // pcre2_match, so Flags must stay among the options that JIT code supports, as those of
    // ScanPattern are.
    return Stack ? pcre2_jit_match(Code, reinterpret_cast<PCRE2_SPTR>(Subject.data()), Subject.size(), Offset, Flags,
                                   Data, Context)
                 : pcre2_match(Code, reinterpret_cast<PCRE2_SPTR>(Subject.data()), Subject.size(), Offset, Flags, Data,
                               Context);
  }
  // Moves PCRE2's offsets by Base, the place of the subject in the text. R is 1 more than the
  // highest group set, so the groups from R on are filled in as unset: "(a)|(b)" on "a" gives R =
  // 2, and group 2 becomes a pair of npos. Thus a pattern match has an entry for each group of the
  // pattern, set or not.
  TTextMatch MatchAt(size_t Base, int R) const {
    TTextMatch Match;
    const PCRE2_SIZE* V = pcre2_get_ovector_pointer(Data);
    Match.Start = Base + V[0];
    Match.End = Base + V[1];
    const auto Count = static_cast<size_t>(R > 0 ? Groups + 1 : 1);
    for (size_t G = 0; G < Count; ++G) {
      if (G < static_cast<size_t>(R) && V[2 * G] != PCRE2_UNSET)
        Match.Groups.emplace_back(Base + V[2 * G], Base + V[2 * G + 1]);
      else
        Match.Groups.emplace_back(std::string::npos, std::string::npos);
    }
    return Match;
  }
};

// Defined here, where TImpl is complete, because destroying or replacing FImpl needs its
// destructor.
TTextSearch::TTextSearch() = default;
TTextSearch::~TTextSearch() = default;
TTextSearch::TTextSearch(TTextSearch&&) noexcept = default;
TTextSearch& TTextSearch::operator=(TTextSearch&&) noexcept = default;

bool TTextSearch::Valid() const { return FImpl != nullptr; }

bool TTextSearch::Compile(std::string_view Pattern, const TSearchOptions& Options, const TTextBoundaries* Boundaries) {
  // The old search goes first and FImpl is set again only on success, so after a failure Valid is
  // false and the error and its offset tell why.
  FImpl.reset();
  FError.clear();
  FErrorOffset = 0;
  FOptions = Options;
  if (Pattern.empty()) {
    FError = "Nothing to find";
    return false;
  }
  {
    const auto* P = reinterpret_cast<const unsigned char*>(Pattern.data());
    for (size_t I = 0; I < Pattern.size();) {
      const size_t Length = Utf8SequenceLength(P + I, P + Pattern.size());
      if (Length == 0) {
        // The message counts bytes from 1 and FErrorOffset from 0: a bad second byte gives "at
        // byte 2" and offset 1.
        FError = "The text to find is not valid UTF-8 (at byte " + std::to_string(I + 1) + ")";
        FErrorOffset = I;
        return false;
      }
      I += Length;
    }
  }
  auto Impl = std::make_unique<TImpl>();
  Impl->Boundaries = Boundaries ? Boundaries : &DefaultTextBoundaries();
  Impl->WholeWords = Options.WholeWords;
  const bool Ascii =
      std::all_of(Pattern.begin(), Pattern.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
  // Plain text is searched by bytes when the case matters or when it is all ASCII, where lower
  // case is a matter of one bit. Text beyond ASCII in either case needs PCRE2's Unicode case
  // folding.
  if (!Options.RegularExpression && (Options.MatchCase || Ascii)) {
    Impl->Literal = true;
    Impl->Fold = !Options.MatchCase;
    Impl->Needle = Pattern;
    if (Impl->Fold)
      for (char& C : Impl->Needle)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
    const std::string& Needle = Impl->Needle;
    const auto Rarer = [&](size_t X, size_t Y) {
      return Commonness(static_cast<unsigned char>(Needle[X])) < Commonness(static_cast<unsigned char>(Needle[Y]));
    };
    // Picks the rarest byte, then the rarest at another place. For "the" the ranks are 98, 91 and
    // 99, so First is 1, the "h", and Second stays at 0, the "t". A needle of one byte has both at
    // 0.
    for (size_t I = 1; I < Needle.size(); ++I)
      if (Rarer(I, Impl->First)) Impl->First = I;
    Impl->Second = Impl->First == 0 ? Needle.size() - 1 : 0;
    for (size_t I = 0; I < Needle.size(); ++I)
      if (I != Impl->First && Rarer(I, Impl->Second)) Impl->Second = I;
    FImpl = std::move(Impl);
    return true;
  }
  // With PCRE2_MATCH_INVALID_UTF a bad byte in the document matches nothing instead of ending the
  // search with an error.
  uint32_t Flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (!Options.MatchCase) Flags |= PCRE2_CASELESS;
  if (Options.RegularExpression)
    // ^ also after a break at the end of a piece, where the next line
    // starts; so, at the text's end, on the empty line after a last break,
    // which the editor has too.
    Flags |= PCRE2_UCP | PCRE2_MULTILINE | PCRE2_ALT_CIRCUMFLEX;
  else
    Flags |= PCRE2_LITERAL;
  int Error = 0;
  PCRE2_SIZE Offset = 0;
  Impl->Code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Pattern.data()), Pattern.size(), Flags, &Error, &Offset, nullptr);
  if (!Impl->Code) {
    PCRE2_UCHAR Message[256];
    pcre2_get_error_message(Error, Message, sizeof Message);
    std::string Text(reinterpret_cast<const char*>(Message));
    if (!Text.empty()) Text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Text[0])));
    // The offset as the user counts: characters, from 1.
    size_t Characters = 0;
    for (size_t I = 0; I < Offset && I < Pattern.size(); ++I)
      Characters += !IsContinuation(static_cast<unsigned char>(Pattern[I]));
    FError = Text + " at character " + std::to_string(Characters + 1) + " of the expression";
    FErrorOffset = Offset;
    return false;
  }
  pcre2_pattern_info(Impl->Code, PCRE2_INFO_CAPTURECOUNT, &Impl->Groups);
  uint32_t LookBehind = 0;
  pcre2_pattern_info(Impl->Code, PCRE2_INFO_MAXLOOKBEHIND, &LookBehind);
  // PCRE2 gives the longest look-behind in characters, up to four bytes each; two more are added
  // to it. A pattern without one gets 8 bytes, and (?<=abc) gets 4 * (3 + 2) = 20.
  Impl->ContextBytes = 4 * (static_cast<size_t>(LookBehind) + 2);
  Impl->Context = pcre2_match_context_create(nullptr);
  // ScanPattern runs both whole and hard partial matches, so code is made for both. Where that
  // fails or no stack can be had, Stack stays null and Run uses pcre2_match.
  if (pcre2_jit_compile(Impl->Code, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD) == 0) {
    Impl->Stack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
    if (Impl->Stack) pcre2_jit_stack_assign(Impl->Context, nullptr, Impl->Stack);
  }
  Impl->Data = pcre2_match_data_create_from_pattern(Impl->Code, nullptr);
  if (!Impl->Context || !Impl->Data) throw std::bad_alloc();
  FImpl = std::move(Impl);
  return true;
}

TTextSearch::TScan TTextSearch::Scan(const TTextSource& Text, size_t From, size_t StartLimit, bool SkipEmptyAtFrom,
                                     size_t Budget) const {
  // One past the end of the text, so that an empty match at the very end, such as that of "$", is
  // still a start below the limit.
  StartLimit = std::min(StartLimit, Text.Size() + 1);
  if (!FImpl) return {std::nullopt, StartLimit, FError.empty() ? "Nothing to find" : FError};
  if (From >= StartLimit) return {std::nullopt, StartLimit, {}};
  // At least one byte, or a scan would return at From again and its caller would make no progress.
  Budget = std::max<size_t>(Budget, 1);
  return FImpl->Literal ? FImpl->ScanLiteral(Text, From, StartLimit, Budget)
                        : FImpl->ScanPattern(Text, From, StartLimit, SkipEmptyAtFrom, Budget);
}

TTextSearch::TScan TTextSearch::TImpl::ScanLiteral(const TTextSource& Text, size_t From, size_t Limit,
                                                   size_t Budget) const {
  // Two ways take turns: starts whose match fits in the current piece are searched for where the
  // piece lies, then the last few starts in a copy that joins it to the bytes after it. Without a
  // hit, Resume is the first start not yet tried, or Limit when none is left.
  const size_t Size = Text.Size(), L = Needle.size();
  size_t Pos = From, Read = 0;
  while (Pos < Limit && Pos + L <= Size) {
    if (Read >= Budget) return {std::nullopt, Pos, {}};
    const TTextSource::TPiece Piece = Text.PieceAt(Pos);
    const size_t PieceEnd = Piece.Start + Piece.Bytes.size();
    // Starts wholly inside the piece, up to the limit and the budget.
    const size_t High = std::min({PieceEnd, Limit - 1 + L, AddCapped(Pos + L, Budget - Read)});
    if (High >= Pos + L) {
      // Shifted so that a position in the text can be used as an index into the piece.
      const char* Base = Piece.Bytes.data() - Piece.Start;
      const char* Hit = FindLiteral(Base + Pos, High - Pos, Needle, Fold, First, Second);
      if (Hit) {
        const auto Start = static_cast<size_t>(Hit - Base);
        if (Accepted(Text, Start, Start + L)) return {TTextMatch{Start, Start + L, {}}, Start, {}};
        // Found but not on the right boundaries: go on from the next character, not from the end
        // of the hit, as a good match may overlap this one.
        Read += Start + 1 - Pos;
        Pos = NextCodePoint(Text, Start);
        continue;
      }
      Read += High - L + 1 - Pos;
      Pos = High - L + 1;
    }
    // Cut short by the limit or the budget, which the top of the loop then deals with; or no start
    // is left in this piece, or no text follows for a match to run on into.
    if (High < PieceEnd || Pos >= PieceEnd || PieceEnd >= Size) continue;
    // Starts in the piece whose match runs on past its end.
    Seam.clear();
    // A match that starts in this piece reaches at most L - 1 bytes past its end. For 4 bytes, the
    // last three starts are left, and three bytes before the seam and three after it are searched.
    Text.CopyTo(Pos, PieceEnd + L - 1, Seam);
    // Starts from PieceEnd on belong to the next round, which finds them in their own piece.
    const size_t SeamStarts = std::min(PieceEnd, Limit) - Pos;
    size_t Offset = 0;
    const char* Hit = nullptr;
    while ((Hit = FindLiteral(Seam.data() + Offset, Seam.size() - Offset, Needle, Fold, First, Second)) != nullptr) {
      const auto Start = Pos + static_cast<size_t>(Hit - Seam.data());
      if (Start - Pos >= SeamStarts) break;
      if (Accepted(Text, Start, Start + L)) return {TTextMatch{Start, Start + L, {}}, Start, {}};
      Offset = Start - Pos + 1;
    }
    Read += PieceEnd - Pos;
    Pos = PieceEnd;
  }
  return {std::nullopt, Limit, {}};
}

// Each round runs PCRE2 once, on the piece itself where enough of it lies before Pos, or else on a
// copy in Seam. A partial match at the end of the subject moves Pos to its start and goes on in a
// copy, whose window doubles until PCRE2 can decide.
TTextSearch::TScan TTextSearch::TImpl::ScanPattern(const TTextSource& Text, size_t From, size_t Limit, bool SkipEmpty,
                                                   size_t Budget) const {
  const size_t Size = Text.Size();
  const size_t FirstWindow = std::max<size_t>(64 * 1024, 2 * ContextBytes);
  size_t Pos = From, Read = 0, Window = FirstWindow;
  bool UseSeam = false;
  const auto Failure = [&](int R) {
    PCRE2_UCHAR Message[256];
    pcre2_get_error_message(R, Message, sizeof Message);
    return TScan{std::nullopt, Pos,
                 "The search stopped at byte " + Thousands(Pos) + ": " + reinterpret_cast<const char*>(Message)};
  };
  while (Pos < Limit) {
    // A match being carried over pieces goes on whatever the budget: its
    // window is where the next slice would start again.
    if (Read >= Budget && !UseSeam) return {std::nullopt, Pos, {}};
    // After an empty match the caller resumes at the same place; this bars an empty match right
    // there, so it isn't found twice, but allows a longer one.
    const uint32_t Skip = SkipEmpty && Pos == From ? PCRE2_NOTEMPTY_ATSTART : 0;
    size_t Base = 0, End = 0;
    std::string_view Subject;
    if (Pos < Size && !UseSeam) {
      const TTextSource::TPiece Piece = Text.PieceAt(Pos);
      const size_t PieceEnd = Piece.Start + Piece.Bytes.size();
      // The piece will do only if the look-behind from Pos stays inside it or the text begins with
      // it. Otherwise "\b" or "^" would be judged without the characters before.
      if (Piece.Start == 0 || Pos - Piece.Start >= ContextBytes) {
        // In the piece itself, up to the limit and the budget.
        End = std::min({PieceEnd, std::max(Limit, Pos + 1), AddCapped(Pos, Budget - Read)});
        // A character cut by the end would read as invalid bytes. If nothing is left after Pos,
        // the copy below takes over and joins the character's parts.
        if (End < Size) End = Piece.Start + WholeCharactersEnd(Piece.Bytes.data(), End - Piece.Start);
        if (End > Pos) {
          Base = Piece.Start;
          // The subject starts at the piece's start, not at Pos, so that the pattern can look
          // back.
          Subject = Piece.Bytes.substr(0, End - Base);
        }
      }
    }
    if (Subject.empty()) {
      // A copy around the seam: the context before Pos, and a window after.
      Base = Pos >= ContextBytes ? Pos - ContextBytes : 0;
      End = std::min(Size, Pos + Window);
      Seam.clear();
      Text.CopyTo(Base, End, Seam);
      if (End < Size) Seam.resize(WholeCharactersEnd(Seam.data(), Seam.size()));
      End = Base + Seam.size();
      Subject = Seam;
    }
    const bool More = End < Size;
    // While more text follows, a match that reaches the end of the subject is reported as partial,
    // since the bytes beyond could lengthen or undo it. A subject that starts inside the text
    // mustn't count its start as the start of a line.
    const int R = Run(Subject, Pos - Base, Skip | (More ? PCRE2_PARTIAL_HARD : 0) | (Base > 0 ? PCRE2_NOTBOL : 0));
    if (R >= 0 || R == PCRE2_ERROR_NOMATCH) UseSeam = false;
    if (R >= 0) {
      TTextMatch Match = MatchAt(Base, R == 0 ? static_cast<int>(Groups) + 1 : R);
      // PCRE2 reports the leftmost match, so if it starts at or past the limit there is none
      // before it.
      if (Match.Start >= Limit) return {std::nullopt, Limit, {}};
      if (!InvalidAt(Text, Match.Start) && Accepted(Text, Match.Start, Match.End))
        return {std::move(Match), Match.Start, {}};
      // Turned down: try again from the next character after its start, so that matches
      // overlapping it aren't missed.
      Read += Match.Start + 1 - Pos;
      Pos = NextCodePoint(Text, Match.Start);
      Window = FirstWindow;
      continue;
    }
    if (R == PCRE2_ERROR_NOMATCH) {
      // Neither a match nor a partial one: nothing starts before End, and the next round begins
      // there.
      Read += End - Pos;
      Pos = End;
      if (!More) break;
      Window = FirstWindow;
      continue;
    }
    if (R == PCRE2_ERROR_PARTIAL) {
      const size_t Start = Base + pcre2_get_ovector_pointer(Data)[0];
      if (Start >= Limit) return {std::nullopt, Limit, {}};
      // The starts before the partial match are ruled out. The next round takes a copy from here,
      // with the match's whole beginning in it.
      if (Start > Pos) {
        Read += Start - Pos;
        Pos = Start;
      } else if (UseSeam) {
        // Undecided in the window: a longer one.
        if (Window >= MaxCarry)
          return {std::nullopt, Pos,
                  "The search stopped at byte " + Thousands(Pos) + ": a match there could run on past " +
                      Thousands(MaxCarry >> 20) + " MiB"};
        // Doubling keeps the bytes read again in proportion to the match's length. At MaxCarry the
        // search ends with an error instead of claiming that there is no match.
        Window = std::min(MaxCarry, 2 * Window);
        Read += Window / 2;
      }
      UseSeam = true;
      continue;
    }
    return Failure(R);
  }
  return {std::nullopt, Limit, {}};
}

// In a regular expression's replacement, \0 to \9, $0 to $9, $& and ${N} stand for groups, $$ for
// a dollar, \n and \t for a line break and a tab; a backslash before another character gives that
// character. A group that is unset or doesn't exist gives nothing. Text is read here, so it must
// still hold the match.
std::string TTextSearch::Expand(const TTextSource& Text, const TTextMatch& Match, std::string_view Replacement) const {
  if (!FOptions.RegularExpression) return std::string(Replacement);
  std::string Out;
  const auto Group = [&](size_t N) {
    if (N < Match.Groups.size() && Match.Groups[N].first != std::string::npos)
      Text.CopyTo(Match.Groups[N].first, Match.Groups[N].second, Out);
    else if (N == 0 && Match.Groups.empty())
      Text.CopyTo(Match.Start, Match.End, Out);
  };
  for (size_t I = 0; I < Replacement.size(); ++I) {
    const char C = Replacement[I];
    // A NUL stands for "nothing follows", so a backslash or dollar at the very end is kept as it
    // is.
    const char Next = I + 1 < Replacement.size() ? Replacement[I + 1] : '\0';
    if (C == '\\' && Next != '\0') {
      ++I;
      if (Next >= '0' && Next <= '9')
        Group(static_cast<size_t>(Next - '0'));
      else if (Next == 'n')
        Out += '\n';
      else if (Next == 't')
        Out += '\t';
      else
        Out += Next;
    } else if (C == '$' && Next >= '0' && Next <= '9') {
      ++I;
      Group(static_cast<size_t>(Next - '0'));
    } else if (C == '$' && Next == '&') {
      ++I;
      Group(0);
    } else if (C == '$' && Next == '$') {
      ++I;
      Out += '$';
    } else if (C == '$' && Next == '{') {
      const size_t Close = Replacement.find('}', I + 2);
      const std::string_view Digits =
          Close == std::string_view::npos ? std::string_view() : Replacement.substr(I + 2, Close - I - 2);
      // Five digits at most keep the number within range. "${12}" is group 12, while "$12" is
      // group 1 and then a "2". If the braces hold no such number, the dollar is written and what
      // follows is taken as ordinary text.
      if (!Digits.empty() && Digits.size() <= 5 &&
          std::all_of(Digits.begin(), Digits.end(), [](char D) { return D >= '0' && D <= '9'; })) {
        Group(static_cast<size_t>(std::stoul(std::string(Digits))));
        I = Close;
      } else {
        Out += C;
      }
    } else {
      Out += C;
    }
  }
  return Out;
}

// ---------------------------------------------------------------------------
// Runs

TFindRun::TFindRun(const TTextSearch& Search, const TTextSource& Text, size_t From, TDirection Direction, bool Wrap)
    : FSearch(Search), FText(Text), FFrom(std::min(From, Text.Size())), FDirection(Direction), FWrap(Wrap) {
  if (Direction == TDirection::Next) {
    FPos = FFrom;
    FLimit = Text.Size() + 1;
  } else {
    // Scans run forward only, so the search backwards takes windows of starts from FLow up to
    // FHigh, the nearest first, and keeps the last match of a window. FHigh itself is excluded: a
    // match found starts before FFrom.
    FHigh = FFrom;
    FWindow = 64 * 1024;
    FLow = FHigh > FWindow ? FHigh - FWindow : 0;
    FPos = FLow;
    FSkipEmpty = false;
  }
  if (!Search.Valid()) {
    FDone = true;
    FError = Search.Error();
  }
}

bool TFindRun::Step(size_t Budget) {
  if (FDone) return true;
  return FDirection == TDirection::Next ? StepNext(Budget) : StepPrevious(Budget);
}

bool TFindRun::StepNext(size_t Budget) {
  while (!FDone && Budget > 0) {
    const size_t Before = FPos;
    auto Scan = FSearch.Scan(FText, FPos, FLimit, FSkipEmpty, Budget);
    if (!Scan.Error.empty()) {
      FError = std::move(Scan.Error);
      FDone = true;
      break;
    }
    if (Scan.Match) {
      FMatch = std::move(Scan.Match);
      FDone = true;
      break;
    }
    FPos = Scan.Resume;
    FSkipEmpty = false;
    // Counts at least 1 even where the position stays, so the loop ends.
    const size_t Used = std::max<size_t>(FPos - Before, 1);
    FProgress += Used;
    Budget = Budget > Used ? Budget - Used : 0;
    if (FPos >= FLimit) {
      // Wraps once, to the starts before FFrom, which the first pass didn't try; from 0 there are
      // none.
      if (FWrap && !FWrapped && FFrom > 0) {
        FWrapped = true;
        FPos = 0;
        FLimit = FFrom;
      } else {
        FDone = true;
      }
    }
  }
  return FDone;
}

bool TFindRun::StepPrevious(size_t Budget) {
  while (!FDone && Budget > 0) {
    const size_t Before = FPos;
    auto Scan = FSearch.Scan(FText, FPos, FHigh, FSkipEmpty, Budget);
    if (!Scan.Error.empty()) {
      FError = std::move(Scan.Error);
      FDone = true;
      break;
    }
    if (Scan.Match) {
      // Goes on after the match's start, not its end, as the last start is wanted even if matches
      // overlap: before position 3 in "aaa", "aa" is found at 0 and then at 1, and 1 is the
      // answer.
      FPos = NextCodePoint(FText, Scan.Match->Start);
      FSkipEmpty = false;
      FLast = std::move(Scan.Match);
    } else {
      FPos = Scan.Resume;
      FSkipEmpty = false;
    }
    const size_t Used = std::max<size_t>(FPos > Before ? FPos - Before : 0, 1);
    FProgress += Used;
    Budget = Budget > Used ? Budget - Used : 0;
    if (FPos < FHigh) continue;
    // This window is done: its last match, or the window before it.
    if (FLast) {
      FMatch = std::move(FLast);
      FDone = true;
      break;
    }
    // How far down this pass goes: to the start of the text, or after wrapping to FFrom, since the
    // starts below were tried already.
    const size_t Bottom = FWrapped ? FFrom : 0;
    if (FLow <= Bottom) {
      if (FWrap && !FWrapped) {
        FWrapped = true;
        // One past the end, so that an empty match at the end of the text is among the starts.
        FHigh = FText.Size() + 1;
        FWindow = 64 * 1024;
      } else {
        FDone = true;
        break;
      }
    } else {
      FHigh = FLow;
      // A near match is found in a small window, while a far one costs few rounds: 64 KiB, 128 KiB
      // and so on, up to 16 MiB.
      FWindow = std::min<size_t>(2 * FWindow, 16u << 20);
    }
    const size_t NewBottom = FWrapped ? FFrom : 0;
    FLow = FHigh > NewBottom + FWindow ? FHigh - FWindow : NewBottom;
    FPos = FLow;
    if (FLow >= FHigh) FDone = true;
  }
  return FDone;
}

TCountRun::TCountRun(const TTextSearch& Search, const TTextSource& Text) : FSearch(Search), FText(Text) {
  if (!Search.Valid()) {
    FDone = true;
    FError = Search.Error();
  }
  // A mark at 0 gives CountBefore a mark at or before whatever position it is asked for.
  FMarks.push_back({0, 0, false});
}

bool TCountRun::Step(size_t Budget) {
  const size_t Limit = FText.Size() + 1;
  while (!FDone && Budget > 0) {
    const size_t Before = FPos;
    auto Scan = FSearch.Scan(FText, FPos, Limit, FSkipEmpty, Budget);
    if (!Scan.Error.empty()) {
      FError = std::move(Scan.Error);
      FDone = true;
      break;
    }
    if (Scan.Match) {
      ++FCount;
      // The next scan starts at the match's end, where an empty match must not be counted again.
      // "a*" in "ba" counts 3: empty at 0, then "a" from 1 to 2, then empty at 2.
      FSkipEmpty = Scan.Match->End == Scan.Match->Start;
      FPos = Scan.Match->End;
    } else {
      FPos = Scan.Resume;
      FSkipEmpty = false;
    }
    // Marks lie at least MarkBytes apart and hold what a scan needs to take up the count from
    // there, so CountBefore needn't start at 0.
    if (FPos >= FMarks.back().Pos + MarkBytes) FMarks.push_back({FPos, FCount, FSkipEmpty});
    const size_t Used = std::max<size_t>(FPos - Before, 1);
    Budget = Budget > Used ? Budget - Used : 0;
    if (FPos >= Limit) FDone = true;
  }
  return FDone;
}

std::optional<size_t> TCountRun::CountBefore(size_t Pos) const {
  // The count hasn't come that far yet.
  if (!FDone && Pos > FPos) return std::nullopt;
  auto It =
      std::upper_bound(FMarks.begin(), FMarks.end(), Pos, [](size_t P, const TMark& Mark) { return P < Mark.Pos; });
  const TMark& Mark = *(It - 1);
  size_t Count = Mark.Count, At = Mark.Pos;
  bool SkipEmpty = Mark.SkipEmpty;
  while (At < Pos) {
    // Counts again from the nearest mark, with the same steps as Step, the matches that start
    // before Pos.
    const auto Scan = FSearch.Scan(FText, At, Pos, SkipEmpty);
    if (!Scan.Match) break;
    ++Count;
    SkipEmpty = Scan.Match->End == Scan.Match->Start;
    At = Scan.Match->End;
  }
  return Count;
}

TReplaceAllRun::TReplaceAllRun(const TTextSearch& Search, const TTextSource& Text, std::string Replacement,
                               TTarget Target, TSink Sink)
    : FSearch(Search), FText(Text), FReplacement(std::move(Replacement)), FTarget(Target), FSink(std::move(Sink)) {
  if (!Search.Valid()) {
    FDone = true;
    FError = Search.Error();
  }
}

bool TReplaceAllRun::Step(size_t Budget) {
  while (!FDone && Budget > 0) {
    const size_t Before = FPos;
    auto Scan = FSearch.Scan(FText, FPos, FText.Size() + 1, FSkipEmpty, Budget);
    if (!Scan.Error.empty()) {
      FError = std::move(Scan.Error);
      FDone = true;
      break;
    }
    if (Scan.Match) {
      // Expanded before the sink gets the edit, because an edit made in place changes the text
      // that the groups point into.
      TTextEdit Edit{Scan.Match->Start, Scan.Match->Length(), FSearch.Expand(FText, *Scan.Match, FReplacement)};
      FSkipEmpty = Edit.Removed == 0;
      // In place, the sink must have put the edit into the text before the next scan, which goes
      // on after the inserted bytes so that they aren't searched. Where "ab" at 10 becomes "xyz",
      // that is 13; when the text stays as it is, it is 12.
      FPos = FTarget == TTarget::InPlace ? Edit.Pos + Edit.Inserted.size() : Scan.Match->End;
      ++FCount;
      FRemoved += Edit.Removed;
      FSink(Edit);
    } else {
      FPos = Scan.Resume;
      FSkipEmpty = false;
    }
    const size_t Used = std::max<size_t>(FPos > Before ? FPos - Before : 0, 1);
    Budget = Budget > Used ? Budget - Used : 0;
    // The size is asked for again in each round, as edits in place change it. The position at the
    // very end still gets its scan, for an empty match there.
    if (FPos > FText.Size()) FDone = true;
  }
  return FDone;
}

// Hands the text to Write in order, the stretches between matches as they lie in the pieces and
// the replacement for each match. On an error there is no count, and what was written by then is
// only the beginning.
std::optional<size_t> WriteReplaced(const TTextSearch& Search, const TTextSource& Text, std::string_view Replacement,
                                    const std::function<void(std::string_view)>& Write, std::string& Error) {
  size_t Written = 0, Count = 0;  // Written: the text before it is out
  const auto WriteText = [&](size_t To) {
    while (Written < To) {
      const TTextSource::TPiece Piece = Text.PieceAt(Written);
      const size_t Offset = Written - Piece.Start;
      const size_t Take = std::min(To - Written, Piece.Bytes.size() - Offset);
      Write(Piece.Bytes.substr(Offset, Take));
      Written += Take;
    }
  };
  // Plain replacement text is the same for each match and is written as it is, without a copy from
  // Expand.
  const bool Literal = !Search.Options().RegularExpression;
  size_t Pos = 0;
  bool SkipEmpty = false;
  const size_t Limit = Text.Size() + 1;
  while (Pos < Limit) {
    auto Scan = Search.Scan(Text, Pos, Limit, SkipEmpty);
    if (!Scan.Error.empty()) {
      Error = std::move(Scan.Error);
      return std::nullopt;
    }
    if (!Scan.Match) break;
    WriteText(Scan.Match->Start);
    if (Literal)
      Write(Replacement);
    else
      Write(Search.Expand(Text, *Scan.Match, Replacement));
    Written = Scan.Match->End;
    SkipEmpty = Scan.Match->End == Scan.Match->Start;
    Pos = Scan.Match->End;
    ++Count;
  }
  WriteText(Text.Size());
  return Count;
}

}  // namespace orvane
