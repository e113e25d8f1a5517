#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TextBuffer.h"

namespace orvane {

// Finding and replacing in a document's UTF-8 text, of any size, without a
// copy of it: the search reads the text where it lies, as contiguous pieces.
//
// - Literal text (in any case when it is ASCII) is found by a scan for its
//   two rarest bytes, 32 places at a time; other text in any case, and
//   regular expressions, go through PCRE2 and its JIT, on
//   the UTF-8 itself: Perl syntax, Unicode properties for \w, \d, \b and
//   case (simple case folding: "ß" never matches "ss"), and invalid bytes in
//   the document are never part of a match.
// - A match may span pieces: a literal's ends are looked for across each
//   seam, and a regular expression that reaches a piece's end is carried on
//   over the next one (PCRE2's hard partial match) until it is decided.
//   What a search can't decide (a match that would run past MaxCarry) is an
//   error it reports, never a match silently missed.
// - No match starts or ends inside a character or a grapheme cluster (an
//   "e" never matches the start of "e" + a combining acute accent); with
//   WholeWords, both its ends are word boundaries. The boundaries are those
//   of a TTextBoundaries, which a view may give so that a search agrees with
//   its own caret and double-click.
// - Long work runs in slices (TFindRun, TCountRun, TReplaceAllRun): each
//   Step reads about the bytes it is given and returns, so that a user
//   interface stays responsive; dropping the object cancels it, and a new
//   one restarts it. None of them may outlive the text's next edit, except
//   TReplaceAllRun, which is made for a text it edits itself.

// The document's text as contiguous pieces: UTF-8, possibly with invalid
// bytes; a piece may end inside a character.
class TTextSource {
 public:
  struct TPiece {
    size_t Start = 0;  // the position of Bytes[0] in the text
    std::string_view Bytes;
  };

  virtual ~TTextSource() = default;
  virtual size_t Size() const = 0;
  // The piece that holds Pos (Pos < Size()), never empty.
  virtual TPiece PieceAt(size_t Pos) const = 0;
  // Bytes [From, To) of the text appended to Out.
  void CopyTo(size_t From, size_t To, std::string& Out) const;
  std::string Substr(size_t From, size_t To) const {
    std::string Out;
    CopyTo(From, To, Out);
    return Out;
  }
};

// A text buffer read as a search reads it: its own blocks, without a copy.
// Valid until the buffer's next edit, as the pieces are.
class TBufferTextSource : public TTextSource {
 public:
  explicit TBufferTextSource(const TTextBuffer& Buffer) : FBuffer(Buffer) {}
  size_t Size() const override { return FBuffer.Size(); }
  TPiece PieceAt(size_t Pos) const override {
    const TTextPiece Piece = FBuffer.PieceAt(Pos);
    return {Piece.Pos, Piece.Text};
  }

 private:
  const TTextBuffer& FBuffer;
};

// A text given as a list of pieces: a buffer's (a gap buffer's two, a block
// list's blocks) or a test's. The pieces must outlive it; empty ones are left out.
class TPieceSource : public TTextSource {
 public:
  TPieceSource() = default;
  explicit TPieceSource(const std::vector<std::string_view>& Pieces) { Assign(Pieces); }
  void Assign(const std::vector<std::string_view>& Pieces);
  size_t Size() const override { return FSize; }
  TPiece PieceAt(size_t Pos) const override;

 private:
  std::vector<TPiece> FPieces;
  size_t FSize = 0;
};

// Where the text's grapheme clusters and words begin and end, at a position
// between two characters. The default (DefaultTextBoundaries) follows
// Unicode's extended grapheme clusters (through PCRE2's \X) and, for words,
// letters, digits, marks and connectors as word characters, an apostrophe,
// a colon or a middle dot between letters and a comma or a point between
// digits inside a word, and each Han, Hiragana or Katakana character a word
// of its own. An invalid byte is a cluster of its own.
class TTextBoundaries {
 public:
  virtual ~TTextBoundaries() = default;
  virtual bool IsGraphemeBoundary(const TTextSource& Text, size_t Pos) const = 0;
  virtual bool IsWordBoundary(const TTextSource& Text, size_t Pos) const = 0;
};
const TTextBoundaries& DefaultTextBoundaries();

struct TSearchOptions {
  bool MatchCase = false;
  bool WholeWords = false;
  bool RegularExpression = false;
};

struct TTextMatch {
  size_t Start = 0, End = 0;
  // Regular expressions: each group's [start, end) in the text, group 0 the
  // whole match; a group that took no part is {npos, npos}.
  std::vector<std::pair<size_t, size_t>> Groups;
  size_t Length() const { return End - Start; }
};

class TTextSearch {
 public:
  // The longest stretch of text kept in hand to decide a match across
  // pieces; a regular expression whose match would need more is reported.
  static constexpr size_t MaxCarry = 64u << 20;

  TTextSearch();
  ~TTextSearch();
  TTextSearch(TTextSearch&&) noexcept;
  TTextSearch& operator=(TTextSearch&&) noexcept;

  // Prepares Pattern (UTF-8) with Options. False when it can't be searched
  // for; Error() then says why, as a find bar shows it ("Missing closing
  // parenthesis at character 4 of the expression").
  bool Compile(std::string_view Pattern, const TSearchOptions& Options, const TTextBoundaries* Boundaries = nullptr);
  bool Valid() const;
  const std::string& Error() const { return FError; }
  // Where in the pattern (a byte offset) the error was found.
  size_t ErrorOffset() const { return FErrorOffset; }
  const TSearchOptions& Options() const { return FOptions; }

  // The first match that starts in [From, StartLimit), StartLimit at most
  // Size() + 1, after reading about Budget bytes at most; an empty match at
  // From itself is passed over when SkipEmptyAtFrom. Without a match,
  // Resume tells where to go on: no match starts in [From, Resume).
  // What can't be decided (see MaxCarry) or what PCRE2 gives up on (its
  // match limits) stops the search with an Error, the message to show.
  struct TScan {
    std::optional<TTextMatch> Match;
    size_t Resume = 0;
    std::string Error;
  };
  TScan Scan(const TTextSource& Text, size_t From, size_t StartLimit, bool SkipEmptyAtFrom,
             size_t Budget = SIZE_MAX) const;

  // The text that replaces Match: Replacement itself for a literal search;
  // for a regular expression, with \0 to \9, $0 to $9 and ${N} for groups
  // (an unset group gives nothing), $& for the whole match, \n and \t for a
  // line break and a tab, \\ and $$ for themselves.
  std::string Expand(const TTextSource& Text, const TTextMatch& Match, std::string_view Replacement) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  std::string FError;
  size_t FErrorOffset = 0;
  TSearchOptions FOptions;
};

// Find next (the first match after From: starting at From or later, an
// empty match at From aside) or previous (the last one starting before
// From), wrapping around the end of the text once. Step until it is done.
class TFindRun {
 public:
  enum class TDirection { Next, Previous };
  TFindRun(const TTextSearch& Search, const TTextSource& Text, size_t From, TDirection Direction, bool Wrap = true);
  // Works on about Budget bytes of text; true when done.
  bool Step(size_t Budget);
  bool Done() const { return FDone; }
  const std::optional<TTextMatch>& Match() const { return FMatch; }
  // Whether the match was found after wrapping around the text's end (or start).
  bool Wrapped() const { return FWrapped; }
  // Bytes looked at so far, of about Text.Size(): a progress indicator.
  size_t Progress() const { return FProgress; }
  // Why the search stopped without deciding (Done, no match).
  const std::string& Error() const { return FError; }

 private:
  bool StepNext(size_t Budget);
  bool StepPrevious(size_t Budget);
  const TTextSearch& FSearch;
  const TTextSource& FText;
  size_t FFrom;
  TDirection FDirection;
  bool FWrap;
  bool FDone = false, FWrapped = false;
  std::optional<TTextMatch> FMatch;
  size_t FProgress = 0;
  // Next: the next start position to look at and where this pass ends.
  size_t FPos = 0, FLimit = 0;
  bool FSkipEmpty = true;
  // Previous: the window [FLow, FHigh) being scanned forward from FPos for
  // its last match, and the window's size next time.
  size_t FLow = 0, FHigh = 0, FWindow = 0;
  std::optional<TTextMatch> FLast;
  std::string FError;
};

// Counts the matches of a whole text as find next steps through them (each
// one after the last, none overlapping), and the place of one of them in
// that order, for "3 of 1,204".
class TCountRun {
 public:
  TCountRun(const TTextSearch& Search, const TTextSource& Text);
  bool Step(size_t Budget);
  bool Done() const { return FDone; }
  size_t Count() const { return FCount; }
  // How many matches start before Pos, once the count has passed it.
  std::optional<size_t> CountBefore(size_t Pos) const;
  size_t Progress() const { return FPos; }
  const std::string& Error() const { return FError; }

 private:
  static constexpr size_t MarkBytes = 1u << 20;
  struct TMark {
    size_t Pos, Count;
    bool SkipEmpty;
  };
  const TTextSearch& FSearch;
  const TTextSource& FText;
  size_t FPos = 0, FCount = 0;
  bool FSkipEmpty = false, FDone = false;
  // Where the count stood about every MarkBytes, for CountBefore.
  std::vector<TMark> FMarks;
  std::string FError;
};

// One edit of a Replace All: Removed bytes at Pos become Inserted.
struct TTextEdit {
  size_t Pos = 0, Removed = 0;
  std::string Inserted;
};

// Replace All as a producer of edits, in the order of the text, none
// overlapping, each match's replacement expanded from the text as it was.
//
// Applying them in one pass, as one undo step, without a second copy:
// - In place (InPlace): the sink applies each edit to the text at once, at
//   its Pos, which is already in the edited text's terms, and the producer
//   goes on after the inserted bytes, reading the edited text (the source
//   must show the buffer as it is now: its pieces are asked for again at
//   every edit). In a gap buffer the gap then only moves forward, so the
//   whole pass moves each byte once; in a buffer of blocks each edit touches
//   its block. The undo step needs only each edit's position, inserted
//   length and removed bytes: for a word replaced by another, the matches
//   times the word's length, not the document.
// - Into a copy (Copy): Pos is in the original text's terms, which the sink
//   must not change; the sink writes the text between edits and each
//   Inserted into a new buffer or file (as WriteReplaced does).
// The producer never matches inside what it inserted.
class TReplaceAllRun {
 public:
  enum class TTarget { InPlace, Copy };
  using TSink = std::function<void(const TTextEdit&)>;
  TReplaceAllRun(const TTextSearch& Search, const TTextSource& Text, std::string Replacement, TTarget Target,
                 TSink Sink);
  bool Step(size_t Budget);
  bool Done() const { return FDone; }
  size_t Replaced() const { return FCount; }
  // Bytes the edits removed so far: what an undo step would keep.
  size_t RemovedBytes() const { return FRemoved; }
  size_t Progress() const { return FPos; }
  const std::string& Error() const { return FError; }

 private:
  const TTextSearch& FSearch;
  const TTextSource& FText;
  std::string FReplacement;
  TTarget FTarget;
  TSink FSink;
  size_t FPos = 0, FCount = 0, FRemoved = 0;
  bool FSkipEmpty = false, FDone = false;
  std::string FError;
};

// Writes Text with every match replaced to Write, in chunks: the text
// between matches straight from its pieces, each replacement expanded. Returns
// the number of replacements, or nothing with Error set.
std::optional<size_t> WriteReplaced(const TTextSearch& Search, const TTextSource& Text, std::string_view Replacement,
                                    const std::function<void(std::string_view)>& Write, std::string& Error);

}  // namespace orvane
