/*
 * Runs searches, counts and replacements over texts cut into pieces in many ways and stepped with
 * small byte budgets, and expects the same result each time. Expected matches are written as marks
 * inside the text: Unmark turns them into byte spans, Cuts makes the pieces, and AllMatches
 * collects what a run reports. A search has to be compiled before a run is built on it, and a run
 * is stepped until Step returns true; only then are its matches, counts or errors read. The pieces
 * are views, so the string they were cut from must outlive the source and its runs.
 */
#include "TextSearch.h"

#include "TextBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace orvane;

namespace {

using TSpans = std::vector<std::pair<size_t, size_t>>;

// A text with its expected matches marked by [ and ]: the text without the
// marks, and where they were.
struct TMarked {
  std::string Text;
  TSpans Spans;
};

// Spans are byte offsets in the text without marks: "a [b]" gives "a b" and the span 2 to 3.
// Brackets are taken as marks wherever they stand, so a text under test can't contain one itself,
// and marks can't be nested, since there is only one Start.
TMarked Unmark(std::string_view Marked) {
  TMarked Out;
  size_t Start = 0;
  for (const char C : Marked) {
    if (C == '[') {
      // The start is the length so far, before anything of the match is added. A mark closed at
      // once therefore gives an empty span: "[]a[xx][]b[]" becomes "axxb" with 0-0, 1-3, 3-3 and
      // 4-4.
      Start = Out.Text.size();
    } else if (C == ']') {
      Out.Spans.emplace_back(Start, Out.Text.size());
    } else {
      Out.Text += C;
    }
  }
  return Out;
}

// The ways a text is cut into pieces: whole, at every position in two, and
// into pieces of one, two and three bytes.
std::vector<std::vector<std::string_view>> Cuts(std::string_view Text) {
  // The views point into the caller's text and copy nothing. A text of four bytes gives seven
  // cuts: one whole, three in two pieces, and three in even lengths.
  std::vector<std::vector<std::string_view>> Out{{Text}};
  // Starting at 1 and stopping before the end keeps both pieces from being empty. The cuts go by
  // bytes, so some of them fall inside a UTF-8 sequence or between CR and LF.
  for (size_t At = 1; At < Text.size(); ++At) Out.push_back({Text.substr(0, At), Text.substr(At)});
  for (size_t Length = 1; Length <= 3; ++Length) {
    std::vector<std::string_view> Pieces;
    // substr shortens the last piece to what is left: seven bytes in threes give 3, 3 and 1.
    for (size_t At = 0; At < Text.size(); At += Length) Pieces.push_back(Text.substr(At, Length));
    Out.push_back(Pieces);
  }
  return Out;
}

std::string Describe(const std::vector<std::string_view>& Pieces) {
  std::string Out;
  for (const auto Piece : Pieces) Out += std::to_string(Piece.size()) + " ";
  return "pieces of " + Out;
}

// Every match from the start, one after the other, in slices of Budget bytes.
TSpans AllMatches(const TTextSearch& Search, const TTextSource& Text, size_t Budget = SIZE_MAX) {
  // Matches are listed by way of a Replace All run whose edits are only noted down. With the Copy
  // target an edit's position counts in the source text, not in the result: for "aa" in "aaaaa"
  // the second edit is at 2, although the empty replacement has by then taken two bytes away.
  TSpans Out;
  TReplaceAllRun Run(Search, Text, "", TReplaceAllRun::TTarget::Copy,
                     [&](const TTextEdit& Edit) { Out.emplace_back(Edit.Pos, Edit.Pos + Edit.Removed); });
  // Step returns true when the run is finished, so the loop needs no body.
  while (!Run.Step(Budget)) {
  }
  // A run that stopped on an error would otherwise look like one that found fewer matches.
  EXPECT_EQ(Run.Error(), "");
  return Out;
}

// This uses EXPECT because gtest's ASSERT macros return without a value and can't stand in a
// function that returns one. After a failed compile the caller still gets the search, and a run of
// it reports the error.
TTextSearch Compiled(std::string_view Pattern, TSearchOptions Options) {
  TTextSearch Search;
  EXPECT_TRUE(Search.Compile(Pattern, Options)) << Search.Error();
  return Search;
}

// The three flags are, in order, match case, whole words and regular expression. Regex matches
// case; RegexAnyCase is the one that doesn't.
constexpr TSearchOptions Plain{false, false, false}, Case{true, false, false}, Words{false, true, false},
    CaseWords{true, true, false}, Regex{true, false, true}, RegexAnyCase{false, false, true},
    RegexWords{true, true, true};

// Pattern and Marked are C strings, so a NUL byte in a case would cut it short. Bytes that aren't
// valid UTF-8 are fine.
struct TCase {
  const char* Name;
  const char* Pattern;
  TSearchOptions Options;
  const char* Marked;
};

// Each case is searched whole and cut into pieces at every place (so that
// every match runs across a piece boundary in some cut), and in slices.
const TCase Cases[] = {
    // Literal text, by the options.
    {"any case", "needle", Plain, "a [NeEdLe], a [needle]; [needle][needle]"},
    {"match case", "Needle", Case, "needle [Needle] NEEDLE"},
    {"a pattern that overlaps itself", "aa", Case, "[aa][aa]a"},
    {"whole words", "can", Words, "can't cannot scan [can] [CAN]-x"},
    {"whole words, match case", "foo", CaseWords, "foo_bar [foo]-bar foo.bar Foo [foo]"},
    {"words of digits", "3", Words, "3.14 [3] 33 x3"},
    {"across a line break", "end\nstart", Plain, "the [end\nstart] of it"},
    {"a line's end and CRLF", "line\r\n", Case, "[line\r\n]line\r"},
    {"half of a CRLF", "a\r", Case, "a\r\nb"},
    {"non-ASCII in any case, as Unicode folds it", "straße", Plain, "[STRAẞE] [Straße] strasse"},
    {"Greek sigmas", "σίσυφος", Plain, "[ΣΊΣΥΦΟΣ] [σίσυφος]"},
    {"Cyrillic, match case", "Привет", Case, "привет [Привет]"},
    // Right-to-left text.
    {"Hebrew", "עולם", Words, "שלום [עולם] ועולם"},
    {"Arabic, whole words", "العالم", Words, "مرحبا [العالم] بالعالم"},
    {"an Arabic letter with its vowel mark", "س", Case, "سَلام [س]"},
    // Never inside a character or a grapheme cluster.
    {"a combining accent after the match", "cafe", Plain, "cafe\u0301 [cafe]"},
    {"an emoji's skin tone", "👍", Case, "👍🏽 [👍]"},
    {"between two flags", "🇷🇩", Case, "🇫🇷🇩🇪"},
    {"a flag", "🇩🇪", Case, "🇫🇷[🇩🇪]"},
    {"a family joined by ZWJ", "👩", Case, "👩\u200d👧 [👩]"},
    {"Devanagari cluster", "क्ष", Case, "क्षि [क्ष] "},
    {"Hangul jamo", "\u1112\u1161", Case, "\u1112\u1161\u11ab [\u1112\u1161]"},
    {"Han characters are words each", "中", Words, "[中]文 [中]"},
    // Invalid bytes around matches.
    {"invalid bytes around", "needle", Plain, "\xff[needle]\xfe\xc3[needle]\xe4\xb8[needle]\x80"},
    {"a cut sequence before", "é", Case, "\xc3[é]\xa9[é]"},
    // Regular expressions.
    {"a word ending", "\\bneedle\\w*ing\\b", Regex, "needles [needleking] needlessing_ [needlessing]"},
    {"lines", "^b.*$", Regex, "a\n[bcd]\n[b]\nab"},
    {"look-behind", "(?<=x)y+", Regex, "y x[yy] zy x[y]"},
    {"look-ahead", "a(?=bc)", Regex, "ab [a]bc"},
    {"groups", "(\\w+)@(\\w+)", Regex, "[me@there], [you@here]"},
    {"any case by Unicode", "école", RegexAnyCase, "[ÉCOLE] [école] ecole"},
    {"characters cut by pieces", "中文", Regex, "x[中文]y中"},
    {"a class of letters", "\\p{Arabic}+", Regex, "abc [مرحبا] d"},
    {"no match across invalid bytes", "a.b", Regex,
     "a\xff"
     "b [axb]"},
    {"whole words by expression", "\\w+", RegexWords, "[one] [two]"},
    {"a cluster at a time", "\\X", Regex, "[e\u0301][a]"},
    {"one code point is not a cluster", ".", Regex, "e\u0301"},
    {"empty matches", "x*", Regex, "[]a[xx][]b[]"},
    {"no empty match before an invalid byte", "x*", Regex, "[]|\xb8[]|[]"},
    {"a match at the very end", "z$", Regex, "zz a[z]"},
    {"a line start inside the match", "\n^t", Regex, "one[\nt]wo[\nt]hree"},
    {"a word's end", "a\\b", Regex, "ab [a] [a]"},
    {"a negative look-ahead", "a(?!b)", Regex, "ab [a]c [a]"},
    {"the last line, empty", "^$", Regex, "a\n[]\nb\n[]"},
};

TEST(TextSearchTest, FindsTheSameMatchesInAnyPiecesAndSlices) {
  // The loop variable hides the options constant Case, so inside the loop the name means the row
  // of the table.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TMarked Want = Unmark(Case.Marked);
    const TTextSearch Search = Compiled(Case.Pattern, Case.Options);
    for (const auto& Pieces : Cuts(Want.Text)) {
      SCOPED_TRACE(Describe(Pieces));
      const TPieceSource Source(Pieces);
      // ASSERT leaves the test at the first wrong cut, with the case and the piece sizes in the
      // trace, rather than reporting the same failure for every further cut.
      ASSERT_EQ(AllMatches(Search, Source), Want.Spans);
      if (Pieces.size() <= 2) {
        // The same source is searched again three bytes at a time, so a slice can end inside a
        // match. Cuts into more pieces get only the unlimited budget.
        ASSERT_EQ(AllMatches(Search, Source, 3), Want.Spans);
      }
    }
  }
}

// Words end only at spaces here, as a view's own rules might say: the
// search takes them from whoever gives them.
class TSpaceWords : public TTextBoundaries {
 public:
  // With every position a cluster boundary, a match may end between a letter and its combining
  // accent.
  bool IsGraphemeBoundary(const TTextSource&, size_t) const override { return true; }
  bool IsWordBoundary(const TTextSource& Text, size_t Pos) const override {
    // The test for 0 has to come first, because Pos - 1 would wrap around in a size_t. In "foo-bar
    // foo" the hyphen ends no word, so only the second "foo" is a whole word.
    return Pos == 0 || Pos >= Text.Size() || Text.Substr(Pos - 1, Pos + 1).find(' ') != std::string::npos;
  }
};

TEST(TextSearchTest, TakesItsBoundariesFromTheView) {
  const TMarked Text = Unmark("foo-bar [foo] e\u0301");
  const TPieceSource Source({Text.Text});
  const TSpaceWords Boundaries;
  TTextSearch Search;
  // The boundaries are declared before the search and so are destroyed after it.
  ASSERT_TRUE(Search.Compile("foo", Words, &Boundaries));
  EXPECT_EQ(AllMatches(Search, Source), Text.Spans);
  // Its clusters too: here an accent may be cut from its letter.
  ASSERT_TRUE(Search.Compile("e", Case, &Boundaries));
  EXPECT_EQ(AllMatches(Search, Source).size(), 1u);
  // Compiling again without boundaries goes back to the default rules, under which "e" followed by
  // its accent is one cluster and can't be matched in part.
  ASSERT_TRUE(Search.Compile("e", Case));
  EXPECT_EQ(AllMatches(Search, Source).size(), 0u);
}

TEST(TextSearchTest, CountsAndPlacesAMatchInTheCount) {
  const TMarked Want = Unmark("[needle] x [needle] y [needle]");
  const TTextSearch Search = Compiled("needle", Plain);
  // The text is 24 bytes with matches at 0, 9 and 18. The cut at 13 falls inside the second one.
  const TPieceSource Source({std::string_view(Want.Text).substr(0, 13), std::string_view(Want.Text).substr(13)});
  TCountRun Count(Search, Source);
  // Four bytes can't cover the text, so the first step must leave the count unfinished.
  EXPECT_FALSE(Count.Step(4));
  while (!Count.Step(4)) {
  }
  EXPECT_EQ(Count.Count(), 3u);
  EXPECT_EQ(Count.CountBefore(Want.Spans[1].first), 1u);
  // Matches are counted by where they start: the one at 18 is before position 19, though it ends
  // at 24. Before position 9 there is only the one at 0.
  EXPECT_EQ(Count.CountBefore(Want.Spans[2].first + 1), 3u);
}

// Find next and previous from a position, wrapping once around the end.
TEST(TextSearchTest, FindsNextAndPreviousAndSaysWhenItWrapped) {
  // The text is "ab x ab y ab", 12 bytes, with matches at 0-2, 5-7 and 10-12.
  const TMarked Text = Unmark("[ab] x [ab] y [ab]");  // the last at the end of the text
  const auto& S = Text.Spans;
  const size_t End = Text.Text.size();
  const struct {
    const char* Name;
    TFindRun::TDirection Direction;
    // Going forward, a match may start at From itself or later: 7 finds the one at 10, while 11 is
    // past its start and wraps to the one at 0. Going back from 10 passes over the match that
    // starts there and finds the one at 5.
    size_t From;
    bool Wrap;
    // An empty value means that nothing is found, which happens here only when wrapping is off.
    // Wrapped isn't compared for those rows.
    std::optional<std::pair<size_t, size_t>> Want;
    bool Wrapped;
  } Cases[] = {
      {"next from the start", TFindRun::TDirection::Next, 0, true, S[0], false},
      {"next from inside the first", TFindRun::TDirection::Next, 1, true, S[1], false},
      {"next reaches the end", TFindRun::TDirection::Next, S[1].second, true, S[2], false},
      {"next from the end wraps", TFindRun::TDirection::Next, End, true, S[0], true},
      {"next past the last wraps", TFindRun::TDirection::Next, S[2].first + 1, true, S[0], true},
      {"next without wrapping", TFindRun::TDirection::Next, End, false, std::nullopt, false},
      {"previous from the end", TFindRun::TDirection::Previous, End, true, S[2], false},
      {"previous from a match's start", TFindRun::TDirection::Previous, S[2].first, true, S[1], false},
      {"previous from the start wraps", TFindRun::TDirection::Previous, 0, true, S[2], true},
      {"previous before the first wraps", TFindRun::TDirection::Previous, S[0].first, true, S[2], true},
      {"previous without wrapping", TFindRun::TDirection::Previous, 0, false, std::nullopt, false},
  };
  const TTextSearch Search = Compiled("ab", Plain);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    for (const auto& Pieces : Cuts(Text.Text)) {
      SCOPED_TRACE(Describe(Pieces));
      const TPieceSource Source(Pieces);
      // Both values must have the same type for the list to be deduced, hence size_t{2}. A budget
      // of two makes the run stop and resume many times in the 12 bytes.
      for (const size_t Budget : {size_t{2}, SIZE_MAX}) {
        TFindRun Run(Search, Source, Case.From, Case.Direction, Case.Wrap);
        while (!Run.Step(Budget)) {
        }
        ASSERT_EQ(Run.Match().has_value(), Case.Want.has_value());
        if (Case.Want) {
          EXPECT_EQ(std::make_pair(Run.Match()->Start, Run.Match()->End), *Case.Want);
          EXPECT_EQ(Run.Wrapped(), Case.Wrapped);
        }
      }
    }
  }
}

// Previous finds the last of overlapping matches too, and one far back.
TEST(TextSearchTest, FindsPreviousFarBackAndAmongOverlaps) {
  // In "aaa" the pattern matches at 0 and at 1. A forward run takes the one at 0 and goes on after
  // it, so it never reports the one at 1; a search backwards has to.
  std::string Text = "aaa" + std::string(300000, '.') + "b";
  const TPieceSource Source({Text});
  const TTextSearch Search = Compiled("aa", Case);
  TFindRun Run(Search, Source, Text.size(), TFindRun::TDirection::Previous);
  // Steps of 1000 bytes must carry the search back over 300,000 dots without losing its place.
  while (!Run.Step(1000)) {
  }
  ASSERT_TRUE(Run.Match());
  EXPECT_EQ(Run.Match()->Start, 1u);
  EXPECT_FALSE(Run.Wrapped());
}

TEST(TextSearchTest, ExplainsAnInvalidPattern) {
  const struct {
    const char* Pattern;
    TSearchOptions Options;
    const char* Message;
    // Offset counts bytes from 0, while the message of an expression counts characters from 1. For
    // "é(" the error is at the end: offset 3, because é takes two bytes, but character 3, after
    // two characters. The message about invalid UTF-8 counts bytes, so offset 1 reads as byte 2.
    size_t Offset;
  } Cases[] = {
      {"(abc", Regex, "Missing closing parenthesis at character 5 of the expression", 4},
      {"a{2,1}", Regex, "Numbers out of order in {} quantifier at character 6 of the expression", 5},
      {"[z-a]", Regex, "Range out of order in character class at character 4 of the expression", 3},
      {"é(", Regex, "Missing closing parenthesis at character 3 of the expression", 3},
      {"x\\", Regex, "\\ at end of pattern at character 3 of the expression", 2},
      {"", Plain, "Nothing to find", 0},
      {"a\xff", Plain, "The text to find is not valid UTF-8 (at byte 2)", 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Pattern);
    TTextSearch Search;
    EXPECT_FALSE(Search.Compile(Case.Pattern, Case.Options));
    EXPECT_FALSE(Search.Valid());
    EXPECT_EQ(Search.Error(), Case.Message);
    EXPECT_EQ(Search.ErrorOffset(), Case.Offset);
    // A run of it ends at once, with the reason.
    const TPieceSource Source({"abc"});
    TFindRun Run(Search, Source, 0, TFindRun::TDirection::Next);
    // The run is done as soon as it is built; no Step is called first.
    EXPECT_TRUE(Run.Done());
    EXPECT_EQ(Run.Error(), Case.Message);
  }
}

TEST(TextSearchTest, ExpandsGroupsInTheReplacement) {
  const std::string Text = "mail me@there now";
  // The cut at 8 falls just after the @, so the match crosses it, with group 1 in the first piece
  // and group 2 in the second.
  const TPieceSource Source({std::string_view(Text).substr(0, 8), std::string_view(Text).substr(8)});
  const struct {
    const char* Pattern;
    TSearchOptions Options;
    // A group is written \1, $1 or ${1}; the braces part the number from text that follows, so
    // "${1}x" gives "mex". \0 and $& stand for the whole match, and a group that took no part
    // gives nothing. After a literal search the replacement is used as it stands.
    const char* Replacement;
    const char* Want;
  } Cases[] = {
      {"(\\w+)@(\\w+)", Regex, "\\2 at \\1", "there at me"},
      {"(\\w+)@(\\w+)", Regex, "$2-$1 ${1}x", "there-me mex"},
      {"(\\w+)@(\\w+)", Regex, "<$&> <\\0>", "<me@there> <me@there>"},
      {"(\\w+)@(\\w+)", Regex, "\\\\ $$ \\n\\t", "\\ $ \n\t"},
      {"(\\w+)@(\\w+)|(x)", Regex, "[\\3]", "[]"},
      {"me@there", Plain, "\\1 $1", "\\1 $1"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Replacement);
    const TTextSearch Search = Compiled(Case.Pattern, Case.Options);
    TFindRun Run(Search, Source, 0, TFindRun::TDirection::Next);
    while (!Run.Step(SIZE_MAX)) {
    }
    ASSERT_TRUE(Run.Match());
    EXPECT_EQ(Search.Expand(Source, *Run.Match(), Case.Replacement), Case.Want);
  }
}

// Replace All in place in a gap buffer and into a copy give the same text.
TEST(TextSearchTest, ReplacesAllInPlaceAndIntoACopyAlike) {
  const struct {
    const char* Pattern;
    TSearchOptions Options;
    const char* Replacement;
    const char* Text;
    // Replaced text isn't searched again, or "a" to "aa" would never end. Empty matches count at
    // each position including the end, which gives "-a-b-c-", and the empty last line also gets
    // its "> ".
    const char* Want;
  } Cases[] = {
      {"foo", Plain, "quux", "foo bar FOO foofoo", "quux bar quux quuxquux"},
      {"a", Case, "aa", "banana", "baanaanaa"},
      {"(\\w)(\\d)", Regex, "\\2\\1", "a1 b2 c", "1a 2b c"},
      {"x*", Regex, "-", "abc", "-a-b-c-"},
      {"^", Regex, "> ", "one\ntwo\n", "> one\n> two\n> "},
      {"e", Case, "E", "cafe\u0301 e", "cafe\u0301 E"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Pattern);
    const TTextSearch Search = Compiled(Case.Pattern, Case.Options);
    for (const auto& Pieces : Cuts(Case.Text)) {
      SCOPED_TRACE(Describe(Pieces));
      const TPieceSource Source(Pieces);
      std::string Copy, Error;
      // The callback gets the parts in order, kept text as well as replacements, so appending them
      // gives the whole result.
      const auto Count = WriteReplaced(
          Search, Source, Case.Replacement, [&](std::string_view Part) { Copy += Part; }, Error);
      ASSERT_TRUE(Count) << Error;
      EXPECT_EQ(Copy, Case.Want);
    }
    // In place, with the gap where each edit leaves it.
    TTextBuffer Buffer;
    Buffer.Assign(Case.Text);
    const TBufferTextSource Source(Buffer);
    // The run reads the same buffer that its callback changes. Each edit is made at once, and its
    // position must fit the buffer as the edits before it left it.
    TReplaceAllRun Run(Search, Source, Case.Replacement, TReplaceAllRun::TTarget::InPlace,
                       [&](const TTextEdit& Edit) { Buffer.Replace(Edit.Pos, Edit.Removed, Edit.Inserted); });
    while (!Run.Step(2)) {
    }
    EXPECT_EQ(Buffer.Text(), Case.Want);
  }
}

// A regular expression whose match is longer than any piece is carried on
// over all of them.
TEST(TextSearchTest, CarriesALongMatchOverManyPieces) {
  // The match is the whole text, 200,010 bytes: 6 for "start ", 200,000 x's and 4 for " end". In
  // pieces of 4096 that makes 49, the last of 3402 bytes.
  std::string Text = "start " + std::string(200000, 'x') + " end";
  std::vector<std::string_view> Pieces;
  for (size_t At = 0; At < Text.size(); At += 4096) Pieces.push_back(std::string_view(Text).substr(At, 4096));
  const TPieceSource Source(Pieces);
  const TTextSearch Search = Compiled("start x+ end", Regex);
  EXPECT_EQ(AllMatches(Search, Source), (TSpans{{0, Text.size()}}));
  // Here each slice ends long before the match does, so a match still open at the end of a slice
  // must not be reported short or dropped.
  EXPECT_EQ(AllMatches(Search, Source, 10000), (TSpans{{0, Text.size()}}));
}

}  // namespace
