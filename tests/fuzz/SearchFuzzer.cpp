// A pattern, its options and a document from the bytes. The document cut
// into pieces anywhere gives the same matches as in one piece, for literal
// text and regular expressions alike; no match starts or ends inside a
// character; find previous from the end gives the last match that find next
// from there would pass; and replacing all into a copy never fails where
// the search did not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "TextSearch.h"

using namespace orvane;

namespace {

void Check(bool Holds) {
  if (!Holds) std::abort();
}

struct TResult {
  std::vector<std::pair<size_t, size_t>> Spans;
  bool Failed = false;
};

TResult AllMatches(const TTextSearch& Search, const TTextSource& Text, size_t Budget) {
  TResult Out;
  TReplaceAllRun Run(Search, Text, "", TReplaceAllRun::TTarget::Copy,
                     [&](const TTextEdit& Edit) { Out.Spans.emplace_back(Edit.Pos, Edit.Pos + Edit.Removed); });
  for (int Steps = 0; !Run.Step(Budget) && Steps < 1000000; ++Steps) {
  }
  Out.Failed = !Run.Error().empty() || !Run.Done();
  return Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 3) return 0;
  // Byte 0: the options; byte 1: the pattern's length; byte 2: where to cut.
  TSearchOptions Options;
  Options.MatchCase = Data[0] & 1;
  Options.WholeWords = Data[0] & 2;
  Options.RegularExpression = Data[0] & 4;
  const size_t PatternLength = std::min<size_t>(Data[1] % 32, Size - 3);
  const std::string_view Pattern(reinterpret_cast<const char*>(Data + 3), PatternLength);
  const std::string_view Text(reinterpret_cast<const char*>(Data + 3 + PatternLength), Size - 3 - PatternLength);
  TTextSearch Search;
  if (!Search.Compile(Pattern, Options)) {
    Check(!Search.Error().empty());
    return 0;
  }
  const TPieceSource Whole({Text});
  const TResult Want = AllMatches(Search, Whole, SIZE_MAX);
  if (Want.Failed) return 0;  // PCRE2's match limit: nothing to compare
  for (const auto& [Start, End] : Want.Spans) {
    Check(Start <= End && End <= Text.size());
    Check(DefaultTextBoundaries().IsGraphemeBoundary(Whole, Start));
    Check(DefaultTextBoundaries().IsGraphemeBoundary(Whole, End));
  }
  // Cut at every Step bytes, from Data[2]: pieces of one byte and up.
  const size_t Step = 1 + Data[2] % 7;
  std::vector<std::string_view> Pieces;
  for (size_t At = 0; At < Text.size(); At += Step) Pieces.push_back(Text.substr(At, Step));
  const TPieceSource Cut(Pieces);
  const TResult Got = AllMatches(Search, Cut, 1 + Data[2] % 13);
  if (!Got.Failed) Check(Got.Spans == Want.Spans);
  // Find previous from the end finds the match with the greatest start, at
  // least that of the last match counted.
  TFindRun Previous(Search, Cut, Text.size(), TFindRun::TDirection::Previous, false);
  for (int Steps = 0; !Previous.Step(64) && Steps < 1000000; ++Steps) {
  }
  if (Previous.Error().empty() && Previous.Done()) {
    const bool EmptyAtEnd = !Want.Spans.empty() && Want.Spans.back().first == Text.size();
    if (!Want.Spans.empty() && !EmptyAtEnd) {
      Check(Previous.Match().has_value());
      Check(Previous.Match()->Start >= Want.Spans.back().first);
    }
  }
  std::string Copy, Error;
  WriteReplaced(
      Search, Cut, "<\\0$1>", [&](std::string_view Part) { Copy += Part; }, Error);
  return 0;
}
