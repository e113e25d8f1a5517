/*
 * Keeps a recovery journal in step with a text, be it a TTextBuffer or an owner's own. Start
 * records what the text stands for, so the text has to be in place by then; the first edit makes
 * the writer from that record. A write failure is only stored in FUntold, and Flush passes it on
 * outside the edit. Replay puts a journal's edits back through the subclass's ApplyEdits.
 */
#include "DocumentJournal.h"

#include "FileIO.h"

namespace orvane {

TDocumentJournal::~TDocumentJournal() = default;

void TDocumentJournal::Start(const std::string& Folder, TJournalMarkKind Kind, const std::string& Path) {
  End();
  FStarted = true;
  FFolder = Folder;
  const std::optional<TFileIdentity> Identity = Kind == TJournalMarkKind::New ? std::nullopt : ReadFileIdentity(Path);
  // A file that is gone (or never was) leaves nothing to replay onto: its
  // edits are kept as those of a new document of that name.
  FTarget = Identity ? JournalFileTarget(Kind, Path, *Identity, TextStyle(), TextSize())
                     : JournalNewTarget(Path, TextStyle(), TextSize());
}

void TDocumentJournal::End() {
  FStarted = false;
  FPending = false;
  FWriter.reset();
  FUntold.reset();
}

std::string TDocumentJournal::FileName() const { return FWriter ? FWriter->FileName() : std::string(); }

TJournalWriter* TDocumentJournal::Writer() {
  if (!FStarted || FFolder.empty()) return nullptr;
  if (!FWriter)
    FWriter = std::make_unique<TJournalWriter>(
        FFolder, FTarget, [this](int Err) { FUntold = Err; }, DiskHooks);
  // A failed writer is kept rather than dropped, so later edits get null instead of opening
  // another journal; End or a new Start clears it.
  return FWriter->Error() == 0 ? FWriter.get() : nullptr;
}

void TDocumentJournal::AfterEdit() {
  // One call to JournalPending covers a run of edits, until Flush clears FPending.
  if (!FStarted || FPending) return;
  FPending = true;
  if (JournalPending) JournalPending();
}

bool TDocumentJournal::FlushDue() {
  if (FUntold) return true;
  if (!FWriter) return false;
  return FWriter->Poll() == TJournalFlush::Pending || FWriter->Poll() == TJournalFlush::Running;
}

void TDocumentJournal::Flush() {
  if (FWriter) {
    FWriter->Flush();
    FWriter->Poll();  // a flush that ended with an error says so here
  }
  FPending = FWriter && FWriter->Poll() != TJournalFlush::Done && FWriter->Poll() != TJournalFlush::Failed;
  // FUntold is emptied before the call, so OnFailed may itself call Start, End or Flush without
  // being told twice.
  if (const std::optional<int> Err = std::exchange(FUntold, std::nullopt); Err && OnFailed) OnFailed(*Err);
}

bool TDocumentJournal::Fits(const TJournal& Journal) const {
  const TJournalTarget& T = Journal.Target();
  if (T.Kind == TJournalMarkKind::New || T.Kind == TJournalMarkKind::Base) return true;
  // Positions in a file's journal count from the text it began with, so a different size or break
  // style would misplace them.
  return T.Style == TextStyle() && T.TextSize == TextSize();
}

bool TDocumentJournal::Replay(const TJournal& Journal) {
  if (!Fits(Journal)) return false;
  const TJournalTarget& T = Journal.Target();
  if (T.Kind == TJournalMarkKind::New || T.Kind == TJournalMarkKind::Base) {
    // The edits start from an empty text of the journal's style, and so
    // does the journal that follows them now.
    ClearText(T.Style);
    // A writer takes FTarget when it is made, so the first replayed edit has to make a new one
    // from the target changed below.
    FWriter.reset();
    FTarget.Style = T.Style;
    FTarget.TextSize = 0;
    if (T.Kind == TJournalMarkKind::Base) {
      FTarget.Kind = TJournalMarkKind::Base;
    } else {
      FTarget.Kind = TJournalMarkKind::New;
      FTarget.Identity.reset();
      FTarget.Edges.reset();
    }
  }
  // False also when only the first edits applied: 2 of 5 leaves those 2 in the text.
  return ApplyEdits(Journal) == Journal.Edits().size();
}

void TDocumentJournal::Append(std::string_view Text) {
  if (!Text.empty()) AppendText(Text);
}

// ---- A buffer's journal ----

TBufferJournal::TBufferJournal(TTextBuffer& Buffer) : FBuffer(Buffer) {
  FBuffer.SetEditObserver([this](const TTextBuffer& Text, size_t Pos, size_t Removed, size_t Inserted) {
    if (TJournalWriter* W = Writer()) W->Replaced(Text, Pos, Removed, Inserted);
    AfterEdit();
  });
}

// The observer captures this object, so it has to go first; the buffer must outlive the journal.
TBufferJournal::~TBufferJournal() { FBuffer.SetEditObserver(nullptr); }

void TBufferJournal::Assigned(size_t OldSize) {
  // Going from 10 bytes to 4 is journaled as 10 removed at 0 and 4 inserted.
  if (TJournalWriter* W = Writer()) W->Replaced(FBuffer, 0, OldSize, FBuffer.Size());
  AfterEdit();
}

bool TBufferJournal::IdleStep() {
  TJournalWriter* W = Writer();
  // A compaction already begun is carried on even if it would no longer count as due.
  if (!W || !(W->Compacting() || W->CompactDue(FBuffer))) return false;
  return W->CompactStep(FBuffer);
}

void TBufferJournal::ClearText(TLineBreak Style) {
  FBuffer.Assign(std::string_view(), Style);
  if (TextReplaced) TextReplaced();
}

size_t TBufferJournal::ApplyEdits(const TJournal& Journal) {
  // Qualified because the member Replay hides the free function.
  const size_t Applied = orvane::Replay(Journal, FBuffer);
  if (TextReplaced) TextReplaced();
  return Applied;
}

void TBufferJournal::AppendText(std::string_view Text) {
  FBuffer.Replace(FBuffer.Size(), 0, std::string(Text));
  if (TextReplaced) TextReplaced();
}

// ---- An owner's text ----

void TOwnTextJournal::Edited(uint64_t Pos, uint64_t Removed, uint64_t Line, std::string_view Inserted) {
  if (TJournalWriter* W = Writer()) W->Replaced(Pos, Removed, Line, Inserted);
  AfterEdit();
}

uint64_t TOwnTextJournal::TextSize() const { return Size ? Size() : 0; }

void TOwnTextJournal::ClearText(TLineBreak) {
  if (Clear) Clear();
}

size_t TOwnTextJournal::ApplyEdits(const TJournal& Journal) {
  size_t Applied = 0;
  if (!OnReplay) return Applied;
  for (const TJournalEdit& E : Journal.Edits()) {
    // Later positions build on the earlier edits, so the first refusal ends the replay.
    if (!OnReplay(E)) break;
    ++Applied;
  }
  return Applied;
}

void TOwnTextJournal::AppendText(std::string_view Text) {
  if (!OnReplay) return;
  TJournalEdit Edit;
  // An insertion at the end in the owner's units: with a size of 12 it goes in at 12. Without Size
  // the position is 0.
  Edit.Pos = TextSize();
  Edit.Inserted.Text = std::string(Text);
  OnReplay(Edit);
}

}  // namespace orvane
