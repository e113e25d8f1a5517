#include "QtEditModel.h"

#include <QTextBoundaryFinder>

#include "TextBuffer.h"
#include "Utf8.h"

namespace orvane {

namespace {

// Boundaries are found this far on either side of a position: a cluster or
// a word longer than this is cut, a line of any length costs the same.
constexpr size_t WindowBytes = 2048;

bool IsBlank(QChar C) { return C.isSpace(); }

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
  if (!FBuffer) return true;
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
  const bool Merge = Typing && FMergeTyping && Length == 0 && FUndoCount == FSteps.size() && !FSteps.empty() &&
                     FSteps.back().Typing && FSteps.back().Pos + FSteps.back().Inserted.size() == Pos;
  while (FSteps.size() > FUndoCount) {
    FUndoBytes -= FSteps.back().Bytes();
    FSteps.pop_back();
  }
  if (FSavePoint != NoSavePoint && FSavePoint > FUndoCount) FSavePoint = NoSavePoint;
  if (Merge) {
    FSteps.back().Inserted += Value;
    FUndoBytes += Value.size();
  } else {
    FSteps.push_back({Pos, FBuffer->Span(Pos, Length), std::string(Value), FCaret, FAnchor, Typing});
    FUndoBytes += FSteps.back().Bytes();
  }
  FUndoCount = FSteps.size();
  Apply(Pos, Merge ? std::string_view() : std::string_view(FSteps.back().Removed.Text), Value);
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
  FSteps.clear();
  FUndoCount = 0;
  FUndoBytes = 0;
  FSavePoint = NoSavePoint;
  constexpr size_t Block = 4u << 20;
  for (size_t End = Pos + Length; End > Pos;) {
    const size_t From = End - Pos > Block ? std::max(Pos, StartOfCodePoint(End - Block)) : Pos;
    Apply(From, FBuffer->Substr(From, End - From), std::string_view());
    End = From;
  }
  if (!Value.empty()) Apply(Pos, std::string_view(), Value);
  FCaret = FAnchor = Pos + Value.size();
  FMergeTyping = false;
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
  const TStep& Step = FSteps[--FUndoCount];
  Apply(Step.Pos, Step.Inserted, Step.Removed);
  FCaret = Step.CaretBefore;
  FAnchor = Step.AnchorBefore;
  FMergeTyping = false;
  return true;
}

bool TQtEditModel::Redo() {
  if (!FBuffer || !CanRedo()) return false;
  const TStep& Step = FSteps[FUndoCount++];
  Apply(Step.Pos, Step.Removed.Text, Step.Inserted);
  FCaret = FAnchor = Step.Pos + Step.Inserted.size();
  FMergeTyping = false;
  return true;
}

}  // namespace orvane
