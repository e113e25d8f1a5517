#include "QtEditModel.h"

#include <QTextBoundaryFinder>

#include "TextBuffer.h"
#include "TextSearch.h"
#include "Utf8.h"

namespace orvane {

namespace {

// Boundaries are found this far on either side of a position: a cluster or
// a word longer than this is cut, a line of any length costs the same.
constexpr size_t WindowBytes = 2048;

bool IsBlank(QChar C) { return C.isSpace(); }

// A Replace All's edits are told to the view in runs of nearby edits, each
// as one change, instead of once an edit: a run ends before unchanged text
// longer than RunGap, or once its old text passes RunBytes.
constexpr size_t RunGap = 64 * 1024;
constexpr size_t RunBytes = 1u << 20;
// A single edit removing more than this, beyond undo, is told in blocks.
constexpr size_t RemoveBlock = 4u << 20;

// The numbers of a Replace All's step: 7 bits a byte, the high bit set on
// all bytes but the last.
void PutNumber(std::string& Out, size_t Value) {
  while (Value >= 0x80) {
    Out += static_cast<char>(0x80 | (Value & 0x7F));
    Value >>= 7;
  }
  Out += static_cast<char>(Value);
}

size_t NumberBytes(size_t Value) {
  size_t Bytes = 1;
  while (Value >= 0x80) {
    Value >>= 7;
    ++Bytes;
  }
  return Bytes;
}

size_t GetNumber(std::string_view In, size_t& At) {
  size_t Value = 0;
  for (int Shift = 0; At < In.size(); Shift += 7) {
    const auto Byte = static_cast<unsigned char>(In[At++]);
    Value |= static_cast<size_t>(Byte & 0x7F) << Shift;
    if (!(Byte & 0x80)) break;
  }
  return Value;
}

size_t CountBreaks(std::string_view Text) { return static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n')); }

}  // namespace

qsizetype TQtTextSpan::IndexOf(size_t Byte) const {
  const auto Relative = static_cast<uint32_t>(std::clamp(Byte, Begin, End) - Begin);
  return std::lower_bound(Offsets.begin(), Offsets.end(), Relative) - Offsets.begin();
}

TQtTextSpan MakeTextSpan(const TTextBuffer& Buffer, size_t Begin, size_t End) {
  TQtTextSpan Span;
  Span.Begin = Begin;
  Span.End = End;
  const std::string Bytes = Buffer.Substr(Begin, End - Begin);
  Span.Text.reserve(static_cast<qsizetype>(Bytes.size()));
  Span.Offsets.reserve(Bytes.size() + 1);
  size_t Pos = 0;
  while (Pos < Bytes.size()) {
    const auto At = static_cast<uint32_t>(Pos);
    const char32_t C = DecodeUtf8(Bytes, Pos);
    if (C > 0xFFFF) {
      Span.Text += QChar(QChar::highSurrogate(C));
      Span.Text += QChar(QChar::lowSurrogate(C));
      Span.Offsets.push_back(At);
      Span.Offsets.push_back(At);
    } else {
      Span.Text += QChar(static_cast<char16_t>(C));
      Span.Offsets.push_back(At);
    }
  }
  Span.Offsets.push_back(static_cast<uint32_t>(Bytes.size()));
  return Span;
}

void TQtEditModel::SetBuffer(TTextBuffer* Value) {
  FBuffer = Value;
  Reset();
}

void TQtEditModel::Reset() {
  FCaret = FAnchor = 0;
  FSteps.clear();
  FUndoCount = 0;
  FUndoBytes = 0;
  FMergeTyping = false;
  FSavePoint = 0;
}

void TQtEditModel::MarkSaved() {
  FSavePoint = FUndoCount;
  // Typing after a save is a step of its own, so that undo can stop there.
  FMergeTyping = false;
}

std::string TQtEditModel::SelectedText() const {
  return FBuffer ? FBuffer->Substr(SelectionStart(), SelectionEnd() - SelectionStart()) : std::string();
}

void TQtEditModel::SetCaret(size_t Pos, bool KeepAnchor) {
  FCaret = FBuffer ? StartOfCodePoint(std::min(Pos, FBuffer->Size())) : 0;
  if (!KeepAnchor) FAnchor = FCaret;
  FMergeTyping = false;
}

void TQtEditModel::Select(size_t Anchor, size_t Caret) {
  SetCaret(Anchor);
  SetCaret(Caret, true);
}

void TQtEditModel::SelectAll() {
  if (FBuffer) Select(0, FBuffer->Size());
}

// Boundaries ------------------------------------------------------------------

size_t TQtEditModel::StartOfCodePoint(size_t Pos) const {
  auto Continues = [this](size_t At) { return (static_cast<unsigned char>(FBuffer->At(At)) & 0xC0) == 0x80; };
  if (Pos >= FBuffer->Size() || !Continues(Pos)) return Pos;
  size_t Start = Pos;
  while (Start > 0 && Pos - Start < 3 && Continues(Start)) --Start;
  const std::string Bytes = FBuffer->Substr(Start, 4);
  size_t End = 0;
  DecodeUtf8(Bytes, End);
  return Start + End > Pos ? Start : Pos;
}

TQtTextSpan TQtEditModel::WindowAround(size_t Pos) const {
  const size_t Line = FBuffer->LineOf(Pos);
  const size_t LineStart = FBuffer->LineStart(Line), LineEnd = FBuffer->LineEnd(Line);
  size_t Begin = Pos - LineStart > WindowBytes ? Pos - WindowBytes : LineStart;
  size_t End = LineEnd - Pos > WindowBytes ? Pos + WindowBytes : LineEnd;
  // Cut on code points; the line's own ends are.
  while (Begin > LineStart && (static_cast<unsigned char>(FBuffer->At(Begin)) & 0xC0) == 0x80) --Begin;
  while (End < LineEnd && (static_cast<unsigned char>(FBuffer->At(End)) & 0xC0) == 0x80) --End;
  return MakeTextSpan(*FBuffer, Begin, End);
}

size_t TQtEditModel::PreviousCodePoint(size_t Pos) const {
  if (!FBuffer || Pos == 0) return 0;
  size_t Start = Pos - 1;
  while (Start > 0 && Pos - Start < 4 && (static_cast<unsigned char>(FBuffer->At(Start)) & 0xC0) == 0x80) --Start;
  const std::string Bytes = FBuffer->Substr(Start, Pos - Start);
  size_t End = 0;
  DecodeUtf8(Bytes, End);
  return End == Bytes.size() ? Start : Pos - 1;
}

bool TQtEditModel::IsGraphemeBoundary(size_t Pos) const {
  if (!FBuffer || Pos >= FBuffer->Size()) return true;
  const size_t Line = FBuffer->LineOf(Pos);
  if (Pos == FBuffer->LineStart(Line) || Pos == FBuffer->LineEnd(Line)) return true;
  const TQtTextSpan Span = WindowAround(Pos);
  const qsizetype Index = Span.IndexOf(Pos);
  if (Span.ByteOf(Index) != Pos) return false;
  QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Span.Text);
  Finder.setPosition(Index);
  return Finder.isAtBoundary();
}

size_t TQtEditModel::NextGrapheme(size_t Pos) const {
  if (!FBuffer) return 0;
  const size_t LineEnd = FBuffer->LineEnd(FBuffer->LineOf(Pos));
  if (Pos >= LineEnd) return std::min(Pos + 1, FBuffer->Size());
  const TQtTextSpan Span = WindowAround(Pos);
  QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Span.Text);
  Finder.setPosition(Span.IndexOf(Pos));
  const qsizetype Next = Finder.toNextBoundary();
  return Next < 0 ? Span.End : Span.ByteOf(Next);
}

size_t TQtEditModel::PreviousGrapheme(size_t Pos) const {
  if (!FBuffer || Pos == 0) return 0;
  const size_t LineStart = FBuffer->LineStart(FBuffer->LineOf(Pos));
  if (Pos <= LineStart) return Pos - 1;
  const TQtTextSpan Span = WindowAround(Pos);
  QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Span.Text);
  Finder.setPosition(Span.IndexOf(Pos));
  const qsizetype Previous = Finder.toPreviousBoundary();
  return Previous < 0 ? Span.Begin : Span.ByteOf(Previous);
}

size_t TQtEditModel::NextWord(size_t Pos) const {
  if (!FBuffer) return 0;
  const size_t LineEnd = FBuffer->LineEnd(FBuffer->LineOf(Pos));
  if (Pos >= LineEnd) return std::min(Pos + 1, FBuffer->Size());
  bool PastWord = false;
  while (Pos < LineEnd) {
    const TQtTextSpan Span = WindowAround(Pos);
    QTextBoundaryFinder Finder(QTextBoundaryFinder::Word, Span.Text);
    qsizetype Index = Span.IndexOf(Pos);
    if (!PastWord) {
      Finder.setPosition(Index);
      Index = Finder.toNextBoundary();
      if (Index < 0) Index = Span.Text.size();
      PastWord = Index < Span.Text.size() || Span.End == LineEnd;
    }
    // Then over the blanks that follow.
    while (PastWord && Index < Span.Text.size() && IsBlank(Span.Text[Index])) ++Index;
    Pos = Span.ByteOf(Index);
    if (PastWord && Index < Span.Text.size()) break;
  }
  return Pos;
}

size_t TQtEditModel::PreviousWord(size_t Pos) const {
  if (!FBuffer) return 0;
  const size_t LineStart = FBuffer->LineStart(FBuffer->LineOf(Pos));
  if (Pos <= LineStart) return Pos > 0 ? Pos - 1 : 0;
  while (Pos > LineStart) {
    const TQtTextSpan Span = WindowAround(Pos);
    QTextBoundaryFinder Finder(QTextBoundaryFinder::Word, Span.Text);
    qsizetype Index = Span.IndexOf(Pos);
    while (Index > 0 && IsBlank(Span.Text[Index - 1])) --Index;
    if (Index > 0) {
      Finder.setPosition(Index);
      Index = std::max<qsizetype>(0, Finder.toPreviousBoundary());
      // A word cut by the window's edge goes on before it.
      if (Index > 0 || Span.Begin == LineStart) return Span.ByteOf(Index);
    }
    Pos = Span.Begin;
  }
  return Pos;
}

std::pair<size_t, size_t> TQtEditModel::WordAt(size_t Pos) const {
  if (!FBuffer) return {0, 0};
  const size_t Line = FBuffer->LineOf(Pos);
  if (FBuffer->LineStart(Line) == FBuffer->LineEnd(Line)) return {Pos, Pos};
  if (Pos == FBuffer->LineEnd(Line)) Pos = PreviousCodePoint(Pos);
  const TQtTextSpan Span = WindowAround(Pos);
  const qsizetype Index = Span.IndexOf(Pos);
  QTextBoundaryFinder Finder(QTextBoundaryFinder::Word, Span.Text);
  Finder.setPosition(Index);
  qsizetype Start = Index;
  if (!Finder.isAtBoundary()) Start = std::max<qsizetype>(0, Finder.toPreviousBoundary());
  Finder.setPosition(Index);
  qsizetype End = Finder.toNextBoundary();
  if (End < 0) End = Span.Text.size();
  return {Span.ByteOf(Start), Span.ByteOf(End)};
}

// Commands ----------------------------------------------------------------------

bool TQtEditModel::InsertText(std::string_view Value, TQtEditKind Kind) {
  if (Value.empty() && !HasSelection()) return false;
  Edit(SelectionStart(), SelectionEnd() - SelectionStart(), Value, Kind);
  return true;
}

bool TQtEditModel::Overtype(std::string_view Value) {
  if (!FBuffer || HasSelection()) return InsertText(Value, TQtEditKind::Typing);
  const size_t LineEnd = FBuffer->LineEnd(FBuffer->LineOf(FCaret));
  const size_t End = FCaret < LineEnd ? std::min(NextGrapheme(FCaret), LineEnd) : FCaret;
  if (Value.empty() && End == FCaret) return false;
  Edit(FCaret, End - FCaret, Value, TQtEditKind::Typing);
  return true;
}

bool TQtEditModel::DeleteSelection() { return HasSelection() && InsertText({}); }

bool TQtEditModel::Backspace(bool Word) {
  if (HasSelection()) return DeleteSelection();
  const size_t From = Word ? PreviousWord(FCaret) : PreviousCodePoint(FCaret);
  if (!FBuffer || From == FCaret) return false;
  Edit(From, FCaret - From, {}, TQtEditKind::Other);
  return true;
}

bool TQtEditModel::Delete(bool Word) {
  if (HasSelection()) return DeleteSelection();
  const size_t To = Word ? NextWord(FCaret) : NextGrapheme(FCaret);
  if (!FBuffer || To == FCaret) return false;
  Edit(FCaret, To - FCaret, {}, TQtEditKind::Other);
  return true;
}

void TQtEditModel::Edit(size_t Pos, size_t Length, std::string_view Value, TQtEditKind Kind) {
  if (!FBuffer || (Length == 0 && Value.empty())) return;
  if (Length + Value.size() > FUndoLimit) return EditBeyondUndo(Pos, Length, Value);
  const bool Typing = Kind == TQtEditKind::Typing;
  // Typing over characters (overwrite mode) joins the typing before it as
  // well: what it removes follows what that step removed, within a line.
  TTextSpan Over;
  if (Length > 0 && Typing && FMergeTyping) Over = FBuffer->Span(Pos, Length);
  const bool Merge = Typing && FMergeTyping &&
                     (Length == 0 || (Over.Breaks.empty() && Over.Text.find('\n') == std::string::npos)) &&
                     FUndoCount == FSteps.size() && !FSteps.empty() && FSteps.back().Typing && !FSteps.back().Group &&
                     FSteps.back().Pos + FSteps.back().Inserted.size() == Pos;
  while (FSteps.size() > FUndoCount) {
    FUndoBytes -= FSteps.back().Bytes();
    FSteps.pop_back();
  }
  if (FSavePoint != NoSavePoint && FSavePoint > FUndoCount) FSavePoint = NoSavePoint;
  if (Merge) {
    FSteps.back().Inserted += Value;
    FSteps.back().Removed.Text += Over.Text;
    FUndoBytes += Value.size() + Over.Text.size();
  } else {
    FSteps.push_back({Pos, FBuffer->Span(Pos, Length), std::string(Value), FCaret, FAnchor, Typing, nullptr});
    FUndoBytes += FSteps.back().Bytes();
  }
  FUndoCount = FSteps.size();
  Apply(Pos, Merge ? std::string_view(Over.Text) : std::string_view(FSteps.back().Removed.Text), Value);
  FCaret = FAnchor = Pos + Value.size();
  FMergeTyping = Typing && Value.find('\n') == std::string_view::npos;
  Trim();
}

// An edit larger than the whole undo limit could never be undone, and
// taking it as a step would drop every step before it anyway. So the
// history goes at once, without the copy of what the edit removes and
// inserts that a step keeps; and what it removes is told a block at a time,
// so that deleting or replacing a selection of gigabytes never copies it.
void TQtEditModel::EditBeyondUndo(size_t Pos, size_t Length, std::string_view Value) {
  ClearHistory();
  RemoveInBlocks(Pos, Length);
  if (!Value.empty()) Apply(Pos, std::string_view(), Value);
  FCaret = FAnchor = Pos + Value.size();
  FMergeTyping = false;
}

// Replace All -------------------------------------------------------------------

// Tells a pass of edits along the text (each at or after the previous
// one's end, its Pos in the edited text's terms) as a few changes: each
// run of nearby edits as one, its old text rebuilt from the unchanged bytes
// between them and what they removed. Each is told once its edits are
// made, the text after it still the old one, as one edit would leave it.
class TQtEditModel::TNotifier {
 public:
  explicit TNotifier(TQtEditModel& Model) : FModel(Model) {}
  // Normally flushed already; when an error cut the pass short, its edits
  // are still told, but a failure to tell them can't add to that error.
  ~TNotifier() {
    try {
      Flush();
    } catch (...) {
    }
  }
  bool Listening() const { return static_cast<bool>(FModel.OnTextChanged); }
  // After Removed at Pos became Inserted bytes.
  void Edited(size_t Pos, std::string_view Removed, size_t Inserted) {
    if (!Listening()) return;
    if (FOpen && (Pos - FEnd > RunGap || FOld.size() > RunBytes)) Flush();
    if (!FOpen) {
      FOpen = true;
      FStart = FEnd = Pos;
      FOld.clear();
    }
    for (const TTextPiece& Piece : FModel.FBuffer->Pieces(FEnd, Pos - FEnd)) FOld += Piece.Text;
    FOld += Removed;
    FEnd = Pos + Inserted;
  }
  void Flush() {
    if (!FOpen) return;
    FOpen = false;
    if (FModel.OnTextChanged) FModel.OnTextChanged(FStart, FOld, FEnd - FStart);
  }

 private:
  TQtEditModel& FModel;
  bool FOpen = false;
  size_t FStart = 0, FEnd = 0;
  std::string FOld;
};

void TQtReplaceAllCost::Add(const TTextEdit& Edit) {
  FNumbers +=
      NumberBytes(Edit.Pos - std::min(Edit.Pos, FEnd)) + NumberBytes(Edit.Removed) + NumberBytes(Edit.Inserted.size());
  FEnd = Edit.Pos + Edit.Removed;
  FRemoved += Edit.Removed;
  FInserted += Edit.Inserted.size();
  ++FEdits;
}

void TQtEditModel::ClearHistory() {
  FSteps.clear();
  FUndoCount = 0;
  FUndoBytes = 0;
  FSavePoint = NoSavePoint;
}

void TQtEditModel::RemoveInBlocks(size_t Pos, size_t Length) {
  for (size_t End = Pos + Length; End > Pos;) {
    const size_t From = End - Pos > RemoveBlock ? std::max(Pos, StartOfCodePoint(End - RemoveBlock)) : Pos;
    Apply(From, FBuffer->Substr(From, End - From), std::string_view());
    End = From;
  }
}

TQtEditModel::TReplaceAllResult TQtEditModel::ReplaceAll(const TTextSearch& Search, std::string_view Replacement,
                                                         bool Undoable) {
  const std::unique_ptr<TReplaceAll> Run = BeginReplaceAll(Search, Replacement, Undoable);
  while (!Run->Step(SIZE_MAX)) {
  }
  return Run->Finish();
}

std::unique_ptr<TQtEditModel::TReplaceAll> TQtEditModel::BeginReplaceAll(const TTextSearch& Search,
                                                                         std::string_view Replacement, bool Undoable) {
  return std::unique_ptr<TReplaceAll>(new TReplaceAll(*this, Search, Replacement, Undoable));
}

class TQtEditModel::TReplaceAll::TImpl {
 public:
  TImpl(TQtEditModel& Model, const TTextSearch& Search, std::string_view Replacement, TReplaceAll& Owner)
      : Source(*Model.FBuffer),
        Notifier(Model),
        Run(Search, Source, std::string(Replacement), TReplaceAllRun::TTarget::InPlace,
            [&Owner](const TTextEdit& Edit) { Owner.Edit(Edit); }),
        CaretBefore(Model.FCaret),
        AnchorBefore(Model.FAnchor),
        Caret(Model.FCaret) {}

  TBufferTextSource Source;
  TNotifier Notifier;
  TReplaceAllRun Run;
  std::unique_ptr<TGroup> Group = std::make_unique<TGroup>();
  size_t CaretBefore, AnchorBefore;
  // The caret follows its text; inside a match, to its end. It is in the
  // original text's terms until an edit at or after it places it.
  size_t Caret;
  bool CaretPlaced = false;
  ptrdiff_t Shift = 0;  // the edited text's length less the original's, so far
  size_t End = 0;       // the previous edit's end, in the edited text
};

TQtEditModel::TReplaceAll::TReplaceAll(TQtEditModel& Model, const TTextSearch& Search, std::string_view Replacement,
                                       bool Undoable)
    : FModel(Model), FUndoable(Undoable) {
  if (!Model.FBuffer) {
    FEnded = true;
    return;
  }
  FImpl = std::make_unique<TImpl>(Model, Search, Replacement, *this);
  // Meanwhile the caret waits where every text has a place.
  Model.FCaret = Model.FAnchor = 0;
  Model.FMergeTyping = false;
}

TQtEditModel::TReplaceAll::~TReplaceAll() {
  if (FEnded) return;
  try {
    Cancel();
  } catch (...) {
    // Cancel has left the text whole and the history dropped.
  }
}

double TQtEditModel::TReplaceAll::Progress() const {
  if (!FImpl) return 1.0;
  const size_t Size = std::max<size_t>(1, FModel.FBuffer->Size());
  return std::min(1.0, static_cast<double>(FImpl->Run.Progress()) / static_cast<double>(Size));
}

bool TQtEditModel::TReplaceAll::Step(size_t Budget) {
  if (FEnded) return true;
  try {
    const bool Done = FImpl->Run.Step(Budget);
    FImpl->Notifier.Flush();
    return Done;
  } catch (...) {
    Fail();
    throw;
  }
}

// Out of memory half-way: the text holds what was replaced, but no step can
// say how to undo it, so no step before it may be undone either.
void TQtEditModel::TReplaceAll::Fail() {
  FEnded = true;
  if (FStarted) FModel.ClearHistory();
  FModel.FCaret = FModel.FAnchor = std::min(FImpl->CaretBefore, FModel.FBuffer->Size());
  FImpl.reset();
}

void TQtEditModel::TReplaceAll::Edit(const TTextEdit& Edit) {
  TQtEditModel& M = FModel;
  TImpl& I = *FImpl;
  if (!FStarted) {
    FStarted = true;
    if (!FUndoable) M.ClearHistory();
  }
  if (!I.CaretPlaced) {
    const size_t OldPos = static_cast<size_t>(static_cast<ptrdiff_t>(Edit.Pos) - I.Shift);
    if (I.Caret <= OldPos) {
      I.Caret = I.Caret + Edit.Pos - OldPos;
      I.CaretPlaced = true;
    } else if (I.Caret < OldPos + Edit.Removed) {
      I.Caret = Edit.Pos + Edit.Inserted.size();
      I.CaretPlaced = true;
    }
  }
  I.Shift += static_cast<ptrdiff_t>(Edit.Inserted.size()) - static_cast<ptrdiff_t>(Edit.Removed);
  if (FUndoable && I.Group->Bytes() + Edit.Removed > M.FUndoLimit) {
    // It would not fit after all: beyond undo, as a larger edit is.
    FUndoable = false;
    I.Group.reset();
    M.ClearHistory();
  }
  if (FUndoable) {
    TTextSpan Removed = M.FBuffer->Span(Edit.Pos, Edit.Removed);
    M.FBuffer->Replace(Edit.Pos, Edit.Removed, Edit.Inserted);
    I.Notifier.Edited(Edit.Pos, Removed.Text, Edit.Inserted.size());
    TGroup& Group = *I.Group;
    PutNumber(Group.Edits, Edit.Pos - I.End);
    PutNumber(Group.Edits, Edit.Inserted.size());
    PutNumber(Group.Edits, Edit.Removed);
    for (const TBreakRecord& Break : Removed.Breaks)
      Group.OutBreaks.push_back({Group.OutLines + Break.Line, Break.Break});
    Group.OutLines += CountBreaks(Removed.Text);
    Group.Out += Removed.Text;
  } else if (Edit.Removed > RemoveBlock && I.Notifier.Listening()) {
    I.Notifier.Flush();
    M.RemoveInBlocks(Edit.Pos, Edit.Removed);
    if (!Edit.Inserted.empty()) M.Apply(Edit.Pos, std::string_view(), Edit.Inserted);
  } else {
    const std::string Removed = I.Notifier.Listening() ? M.FBuffer->Substr(Edit.Pos, Edit.Removed) : std::string();
    M.FBuffer->Replace(Edit.Pos, Edit.Removed, Edit.Inserted);
    I.Notifier.Edited(Edit.Pos, Removed, Edit.Inserted.size());
  }
  I.End = Edit.Pos + Edit.Inserted.size();
}

TQtEditModel::TReplaceAllResult TQtEditModel::TReplaceAll::Finish() {
  if (FEnded) return {};
  FEnded = true;
  TQtEditModel& M = FModel;
  TImpl& I = *FImpl;
  TReplaceAllResult Result{I.Run.Replaced(), I.Run.Error()};
  I.Notifier.Flush();
  if (!FStarted) {
    M.FCaret = I.CaretBefore;
    M.FAnchor = I.AnchorBefore;
  } else {
    M.FCaret = M.FAnchor = I.CaretPlaced ? I.Caret : static_cast<size_t>(static_cast<ptrdiff_t>(I.Caret) + I.Shift);
    if (FUndoable) {
      // As any edit does: the undone steps go, and the save point with them.
      while (M.FSteps.size() > M.FUndoCount) {
        M.FUndoBytes -= M.FSteps.back().Bytes();
        M.FSteps.pop_back();
      }
      if (M.FSavePoint != NoSavePoint && M.FSavePoint > M.FUndoCount) M.FSavePoint = NoSavePoint;
      I.Group->CaretAfter = M.FCaret;
      M.FSteps.push_back({0, {}, {}, I.CaretBefore, I.AnchorBefore, false, std::move(I.Group)});
      M.FUndoBytes += M.FSteps.back().Bytes();
      M.FUndoCount = M.FSteps.size();
      M.Trim();
    }
  }
  FImpl.reset();
  return Result;
}

void TQtEditModel::TReplaceAll::Cancel() {
  if (FEnded) return;
  if (!CanCancel()) {
    Finish();
    return;
  }
  FEnded = true;
  TQtEditModel& M = FModel;
  try {
    FImpl->Notifier.Flush();
    if (FStarted) M.SwapGroup(*FImpl->Group);
  } catch (...) {
    M.ClearHistory();
    M.FCaret = M.FAnchor = std::min(FImpl->CaretBefore, M.FBuffer->Size());
    FImpl.reset();
    throw;
  }
  M.FCaret = FImpl->CaretBefore;
  M.FAnchor = FImpl->AnchorBefore;
  FImpl.reset();
}

void TQtEditModel::SwapStep(TStep& Step) {
  FUndoBytes -= Step.Bytes();
  try {
    SwapGroup(*Step.Group);
  } catch (...) {
    // Half swapped, the step no longer matches the text: no undo can be
    // trusted any more, but the text is whole.
    ClearHistory();
    FCaret = FAnchor = std::min(FCaret, FBuffer->Size());
    throw;
  }
  FUndoBytes += Step.Bytes();
}

// See TGroup: one pass along the text, each edit's bytes traded for Out's.
void TQtEditModel::SwapGroup(TGroup& Group) {
  std::string Edits, Out;
  TBreakRecords OutBreaks;
  size_t OutLines = 0;
  Edits.reserve(Group.Edits.size());
  Out.reserve(Group.Out.size());
  TNotifier Notifier(*this);
  size_t At = 0, OutAt = 0, Pos = 0;
  auto Breaks = Group.OutBreaks.begin();
  size_t LinesBefore = 0;  // the "\n" bytes in Group.Out before OutAt
  while (At < Group.Edits.size()) {
    const size_t Gap = GetNumber(Group.Edits, At), InDoc = GetNumber(Group.Edits, At),
                 Outside = GetNumber(Group.Edits, At);
    Pos += Gap;
    TTextSpan Taken = FBuffer->Span(Pos, InDoc);
    const std::string_view Back = std::string_view(Group.Out).substr(OutAt, Outside);
    const size_t BackLines = CountBreaks(Back);
    if (Breaks != Group.OutBreaks.end() && Breaks->Line < LinesBefore + BackLines) {
      TTextSpan Value{std::string(Back), {}};
      for (; Breaks != Group.OutBreaks.end() && Breaks->Line < LinesBefore + BackLines; ++Breaks)
        Value.Breaks.push_back({Breaks->Line - LinesBefore, Breaks->Break});
      FBuffer->Replace(Pos, InDoc, Value);
    } else {
      FBuffer->Replace(Pos, InDoc, Back);
    }
    Notifier.Edited(Pos, Taken.Text, Outside);
    LinesBefore += BackLines;
    OutAt += Outside;
    PutNumber(Edits, Gap);
    PutNumber(Edits, Outside);
    PutNumber(Edits, InDoc);
    for (const TBreakRecord& Break : Taken.Breaks) OutBreaks.push_back({OutLines + Break.Line, Break.Break});
    OutLines += CountBreaks(Taken.Text);
    Out += Taken.Text;
    Pos += Outside;
  }
  Notifier.Flush();
  Group.Edits = std::move(Edits);
  Group.Out = std::move(Out);
  Group.OutBreaks = std::move(OutBreaks);
  Group.OutLines = OutLines;
}

void TQtEditModel::Apply(size_t Pos, std::string_view Removed, std::string_view Value) {
  FBuffer->Replace(Pos, Removed.size(), Value);
  if (OnTextChanged) OnTextChanged(Pos, Removed, Value.size());
}

void TQtEditModel::Apply(size_t Pos, std::string_view Removed, const TTextSpan& Value) {
  FBuffer->Replace(Pos, Removed.size(), Value);
  if (OnTextChanged) OnTextChanged(Pos, Removed, Value.Text.size());
}

void TQtEditModel::SetUndoLimit(size_t Value) {
  FUndoLimit = Value;
  Trim();
}

// The oldest steps go first; a step larger than the whole limit goes too.
void TQtEditModel::Trim() {
  while (FUndoBytes > FUndoLimit && FUndoCount > 0) {
    FUndoBytes -= FSteps.front().Bytes();
    FSteps.pop_front();
    --FUndoCount;
    if (FSavePoint != NoSavePoint) FSavePoint = FSavePoint > 0 ? FSavePoint - 1 : NoSavePoint;
  }
}

bool TQtEditModel::Undo() {
  if (!FBuffer || !CanUndo()) return false;
  TStep& Step = FSteps[--FUndoCount];
  if (Step.Group) {
    SwapStep(Step);
  } else {
    Apply(Step.Pos, Step.Inserted, Step.Removed);
  }
  FCaret = Step.CaretBefore;
  FAnchor = Step.AnchorBefore;
  FMergeTyping = false;
  return true;
}

bool TQtEditModel::Redo() {
  if (!FBuffer || !CanRedo()) return false;
  TStep& Step = FSteps[FUndoCount++];
  if (Step.Group) {
    SwapStep(Step);
    FCaret = FAnchor = Step.Group->CaretAfter;
  } else {
    Apply(Step.Pos, Step.Removed.Text, Step.Inserted);
    FCaret = FAnchor = Step.Pos + Step.Inserted.size();
  }
  FMergeTyping = false;
  return true;
}

}  // namespace orvane
