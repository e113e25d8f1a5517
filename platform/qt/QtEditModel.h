#pragma once

// Internal to the Qt backend. Qt Core only: the editing model is tested
// without a screen.

#include <QString>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TextBuffer.h"

namespace orvane {

class TTextSearch;
struct TTextEdit;

// A stretch of the document as UTF-16 for Qt's text classes, with the byte
// offset of every UTF-16 unit so that what they find maps back to the buffer.
struct TQtTextSpan {
  size_t Begin = 0, End = 0;  // bytes of the buffer
  QString Text;
  std::vector<uint32_t> Offsets;  // of each unit from Begin, and End - Begin last

  size_t ByteOf(qsizetype Index) const { return Begin + Offsets[static_cast<size_t>(Index)]; }
  // The unit that begins at Byte, or the next one.
  qsizetype IndexOf(size_t Byte) const;
};

// Bytes [Begin, End) of Buffer, which should begin and end on code points.
TQtTextSpan MakeTextSpan(const TTextBuffer& Buffer, size_t Begin, size_t End);

enum class TQtEditKind {
  Typing,  // joins the typing before it in one undo step
  Other,   // a paste, a deletion, a break: a step of its own
};

// The editing side of the memo: caret, anchor, selection, undo and the
// commands, over a buffer it does not own. Positions are byte offsets; the
// caret stops only between grapheme clusters, found with Qt's text boundary
// finder in a window around the caret, so that a line of any length costs
// the same. Undo keeps at most UndoLimit() bytes of text, dropping the
// oldest steps first.
class TQtEditModel {
 public:
  static constexpr size_t DefaultUndoLimit = size_t{64} << 20;

  TTextBuffer* Buffer() const { return FBuffer; }
  void SetBuffer(TTextBuffer* Value);
  // The whole text was replaced (a load, New): caret at the start and
  // nothing to undo, so that no undo brings back another document's text.
  void Reset();

  size_t Caret() const { return FCaret; }
  size_t Anchor() const { return FAnchor; }
  size_t SelectionStart() const { return std::min(FCaret, FAnchor); }
  size_t SelectionEnd() const { return std::max(FCaret, FAnchor); }
  bool HasSelection() const { return FCaret != FAnchor; }
  std::string SelectedText() const;
  // Pos is kept within the text and off the inside of a code point.
  void SetCaret(size_t Pos, bool KeepAnchor = false);
  void Select(size_t Anchor, size_t Caret);
  void SelectAll();

  // Boundaries. A line's end is one; past it the next move goes to the
  // next line.
  bool IsGraphemeBoundary(size_t Pos) const;
  size_t NextGrapheme(size_t Pos) const;
  size_t PreviousGrapheme(size_t Pos) const;
  size_t PreviousCodePoint(size_t Pos) const;
  // Ctrl+Right and Ctrl+Left: to the start of the next word (over the
  // blanks after a word) and to the start of this or the previous one.
  size_t NextWord(size_t Pos) const;
  size_t PreviousWord(size_t Pos) const;
  // The word, run of blanks or punctuation mark at Pos, for a double-click.
  std::pair<size_t, size_t> WordAt(size_t Pos) const;

  // The commands; each says whether the text changed.
  bool InsertText(std::string_view Value, TQtEditKind Kind = TQtEditKind::Other);
  // Typing in overwrite mode: Value takes the place of the grapheme cluster
  // at the caret (none at a line's end); a selection is replaced as typing
  // replaces it. Joins the typing before it in one undo step.
  bool Overtype(std::string_view Value);
  bool Backspace(bool Word = false);
  bool Delete(bool Word = false);
  bool DeleteSelection();
  bool Undo();
  bool Redo();
  bool CanUndo() const { return FUndoCount > 0; }
  bool CanRedo() const { return FUndoCount < FSteps.size(); }
  // The next typing starts a step of its own (the caret was moved).
  void BreakTyping() { FMergeTyping = false; }

  // The save point, as Qt's document keeps one: the place in the history
  // whose text was last loaded or saved. Undo and redo may come back to it;
  // an edit that drops the steps leading there, or the history's limit
  // dropping them, makes it unreachable, as ForgetSavePoint does.
  bool AtSavePoint() const { return FSavePoint == FUndoCount; }
  void MarkSaved();
  void ForgetSavePoint() { FSavePoint = NoSavePoint; }

  // Replace All: every match of Search becomes Replacement (a regular
  // expression's groups expanded), in one pass along the text, as ONE undo
  // step. With Undoable false, or once that step would outgrow the undo
  // limit, the history goes as with an edit beyond the limit (ask the user
  // first: see TQtReplaceAllCost). The caret stays on its text. What it
  // replaced stays replaced when the search stops with an Error.
  struct TReplaceAllResult {
    size_t Replaced = 0;
    std::string Error;
  };
  TReplaceAllResult ReplaceAll(const TTextSearch& Search, std::string_view Replacement, bool Undoable = true);

  // The same in steps, for a caller that runs it in slices with the window
  // painting between them: after each Step the listener of OnTextChanged
  // has been told every change so far, and the caret and the anchor wait at
  // the text's start. Finish ends it, its edits one undo step; Cancel, or
  // dropping it unfinished, puts the text back as it was, where it can
  // (CanCancel: not once the history has gone).
  class TReplaceAll {
   public:
    ~TReplaceAll();
    TReplaceAll(const TReplaceAll&) = delete;
    TReplaceAll& operator=(const TReplaceAll&) = delete;
    // Works on about Budget bytes of text; true when done.
    bool Step(size_t Budget);
    // How far it has come, from 0 to 1.
    double Progress() const;
    bool CanCancel() const { return FUndoable || !FStarted; }
    TReplaceAllResult Finish();
    void Cancel();

   private:
    friend class TQtEditModel;
    TReplaceAll(TQtEditModel& Model, const TTextSearch& Search, std::string_view Replacement, bool Undoable);
    void Edit(const TTextEdit& Edit);
    void Fail();
    class TImpl;
    TQtEditModel& FModel;
    bool FUndoable, FStarted = false, FEnded = false;
    std::unique_ptr<TImpl> FImpl;
  };
  std::unique_ptr<TReplaceAll> BeginReplaceAll(const TTextSearch& Search, std::string_view Replacement,
                                               bool Undoable = true);

  size_t UndoLimit() const { return FUndoLimit; }
  void SetUndoLimit(size_t Value);
  size_t UndoBytes() const { return FUndoBytes; }

  // After every change of the text: at Pos, the text Removed became
  // Inserted bytes.
  std::function<void(size_t Pos, std::string_view Removed, size_t Inserted)> OnTextChanged;

 private:
  // The undo step of a Replace All, kept small without a second copy of
  // the document. For each edit (in the order of the text) Edits holds
  // three numbers: the unchanged bytes since the previous edit's end (from
  // the text's start for the first), the edit's length in the document now
  // and its length out of it; Out holds, edit after edit, only the bytes
  // that are not in the document now, with the breaks they ended. Undo and
  // redo are the same swap: one pass along the text takes each edit's bytes
  // out of the buffer into a new Out as it puts the old Out's bytes back,
  // and the two lengths trade places. So the step costs the bytes one side
  // of the edits removed (for a word replaced everywhere, the matches times
  // its length) plus a few bytes an edit, never the document.
  struct TGroup {
    std::string Edits;        // three variable-length numbers an edit
    std::string Out;          // the bytes out of the document, in order
    TBreakRecords OutBreaks;  // by the index of the "\n" in Out
    size_t OutLines = 0;      // the "\n" bytes in Out
    size_t CaretAfter = 0;
    size_t Bytes() const { return Edits.size() + Out.size() + OutBreaks.size() * sizeof(TBreakRecord); }
  };
  class TNotifier;
  void SwapGroup(TGroup& Group);
  struct TStep;
  void SwapStep(TStep& Step);
  void ClearHistory();
  // Length bytes at Pos removed a block at a time, each block told.
  void RemoveInBlocks(size_t Pos, size_t Length);

  // One undoable edit: at Pos, Removed was replaced by Inserted. Removed
  // keeps the breaks of the lines it ended, so that an undo gives back the
  // file's bytes; Inserted was typed or pasted, and a redo types it again,
  // its breaks of the document's style.
  struct TStep {
    size_t Pos;
    TTextSpan Removed;
    std::string Inserted;
    size_t CaretBefore, AnchorBefore;
    bool Typing;
    std::unique_ptr<TGroup> Group;  // a Replace All, which the fields above don't hold
    size_t Bytes() const {
      return Removed.Text.size() + Removed.Breaks.size() * sizeof(TBreakRecord) + Inserted.size() +
             (Group ? Group->Bytes() : 0);
    }
  };

  void Edit(size_t Pos, size_t Length, std::string_view Value, TQtEditKind Kind);
  void EditBeyondUndo(size_t Pos, size_t Length, std::string_view Value);
  // Value as typed (its breaks of the document's style), or as Span() took
  // it (its own breaks).
  void Apply(size_t Pos, std::string_view Removed, std::string_view Value);
  void Apply(size_t Pos, std::string_view Removed, const TTextSpan& Value);
  void Trim();
  // The part of Pos's line that boundaries near Pos are found in.
  TQtTextSpan WindowAround(size_t Pos) const;
  size_t StartOfCodePoint(size_t Pos) const;

  TTextBuffer* FBuffer = nullptr;  // not owned: the memo's
  size_t FCaret = 0, FAnchor = 0;
  bool FMergeTyping = false;
  std::deque<TStep> FSteps;
  size_t FUndoCount = 0;  // FSteps[0, FUndoCount) are done, the rest undone
  static constexpr size_t NoSavePoint = SIZE_MAX;
  size_t FSavePoint = 0;  // the FUndoCount whose text was saved
  size_t FUndoBytes = 0;
  size_t FUndoLimit = DefaultUndoLimit;
};

// What the undo step of a Replace All would keep, summed edit by edit
// beforehand from a TReplaceAllRun into a copy (its edits' positions in the
// original text), so that a program can say before replacing that it
// could not be undone.
class TQtReplaceAllCost {
 public:
  void Add(const TTextEdit& Edit);
  // The larger side of the step (it holds what one side removed), with the
  // numbers of its edits; the breaks a mixed text records aside.
  size_t Bytes() const { return std::max(FRemoved, FInserted) + FNumbers; }
  size_t Edits() const { return FEdits; }

 private:
  size_t FEnd = 0, FRemoved = 0, FInserted = 0, FNumbers = 0, FEdits = 0;
};

}  // namespace orvane
