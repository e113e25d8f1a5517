#pragma once

// The document's side of keeping unsaved work: one recovery journal (see
// RecoveryJournal.h) for the text a window edits, started, ended and
// replayed onto by whoever runs the window's File menu, and fed with every
// edit by the text itself.
//
// A TMemo has one for its own text (TMemo::Journal()). An owner with a text
// widget of its own makes a TOwnTextJournal and calls Edited with each edit
// of that widget, in its own units (a QPlainTextEdit's contentsChange gives
// UTF-16 positions), and replays in the same units:
//
//   Journal.Size = [Edit] { return Edit->document()->characterCount() - 1; };
//   Journal.OnReplay = [Edit](const TJournalEdit& E) { ...select E.Pos, E.Removed; insert E.Inserted.Text };
//   connect(Edit->document(), &QTextDocument::contentsChange, [&](int Pos, int Removed, int Added) {
//     Journal.Edited(Pos, Removed, Line of Pos, the text of [Pos, Pos + Added) as UTF-8);
//   });
//
// Nothing is written until the first edit: a document nobody types in
// costs no file. What is written reaches the disk at the latest a second
// after it was typed, through Flush(), which the text's window calls from a
// timer and when it loses the focus; JournalPending tells it when to.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "RecoveryJournal.h"

namespace orvane {

class TDocumentJournal {
 public:
  TDocumentJournal() = default;
  virtual ~TDocumentJournal();
  TDocumentJournal(const TDocumentJournal&) = delete;
  TDocumentJournal& operator=(const TDocumentJournal&) = delete;

  // From now on edits go to a new journal in Folder, which ends the one
  // before: the text is the file Path just loaded, reloaded or saved (Kind
  // Load, Reload, Save), or a new document captioned Path (Kind New).
  void Start(const std::string& Folder, TJournalMarkKind Kind, const std::string& Path);
  // No journal any more: the document was saved and closed, or its changes
  // were given up. The file goes.
  void End();
  bool Started() const { return FStarted; }
  // The journal's file, once an edit made one; empty before.
  std::string FileName() const;

  // Whether Journal's edits can go onto the text as it is now: for a file,
  // the text just loaded from it; a new document or a base goes onto an
  // empty text.
  bool Fits(const TJournal& Journal) const;
  // Replays Journal's edits onto the text, which then holds the unsaved
  // work again; they are journaled anew as they are applied. False, with
  // the text as it was, when they don't fit.
  bool Replay(const TJournal& Journal);

  // Adds Text at the end of the text, as an edit: what a journal whose file
  // changed can still give, put into a new document.
  void Append(std::string_view Text);

  // Writes what is pending and starts its flush, without waiting; a
  // failure not yet told is told now, once, through OnFailed.
  void Flush();
  // Whether something waits for Flush (an edit, a flush running).
  bool FlushDue();
  // Told once when the journal can't be written (Err, the system's error
  // number): from then on this document has no recovery until the next
  // Start. Never told from inside an edit: the next Flush tells it.
  std::function<void(int Err)> OnFailed;
  // Told after an edit when nothing was pending before it: a Flush is due
  // in about a second.
  std::function<void()> JournalPending;
  // Stand-ins for the disk, for tests (see TJournalDiskHooks); taken by the
  // next journal started.
  TJournalDiskHooks DiskHooks;

 protected:
  // The text's style and size now (for a text kept elsewhere, LF and its
  // size in the owner's units).
  virtual TLineBreak TextStyle() const = 0;
  virtual uint64_t TextSize() const = 0;
  // Empties the text, taking Style for its breaks, before a new document's
  // edits go onto it.
  virtual void ClearText(TLineBreak Style) = 0;
  // Applies the edits; the number applied.
  virtual size_t ApplyEdits(const TJournal& Journal) = 0;
  virtual void AppendText(std::string_view Text) = 0;
  // The writer of the current journal, made at the first edit; null when
  // no journal is started or writing it failed.
  TJournalWriter* Writer();
  // After an edit: tells JournalPending where due.
  void AfterEdit();

 private:
  bool FStarted = false;
  bool FPending = false;
  std::string FFolder;
  TJournalTarget FTarget;
  std::unique_ptr<TJournalWriter> FWriter;
  std::optional<int> FUntold;  // a failure OnFailed has yet to hear of
};

// The journal of a TTextBuffer: the buffer tells it each edit.
class TBufferJournal : public TDocumentJournal {
 public:
  // Observes Buffer's edits while this object lives.
  explicit TBufferJournal(TTextBuffer& Buffer);
  ~TBufferJournal() override;
  // An idle moment: a step of compacting the journal where it is due.
  // True while steps remain.
  bool IdleStep();
  // The buffer's whole text was assigned, in place of OldSize bytes: an
  // edit of the whole text to the journal.
  void Assigned(size_t OldSize);
  // Tells the text's peer that the whole text changed; set by the memo.
  std::function<void()> TextReplaced;

 protected:
  TLineBreak TextStyle() const override { return FBuffer.Style(); }
  uint64_t TextSize() const override { return FBuffer.Size(); }
  void ClearText(TLineBreak Style) override;
  size_t ApplyEdits(const TJournal& Journal) override;
  void AppendText(std::string_view Text) override;

 private:
  TTextBuffer& FBuffer;
};

// The journal of an owner's own text widget (see the header's comment).
class TOwnTextJournal : public TDocumentJournal {
 public:
  // An edit of the owner's text: Removed units at Pos replaced by Inserted
  // (UTF-8, "\n" for each break), which went to line Line (from 0).
  void Edited(uint64_t Pos, uint64_t Removed, uint64_t Line, std::string_view Inserted);
  // The text's size in the owner's units.
  std::function<uint64_t()> Size;
  // Empties the owner's text.
  std::function<void()> Clear;
  // Applies one journaled edit to the owner's text, which then tells
  // Edited as for any edit; false stops the replay (the edit doesn't fit).
  std::function<bool(const TJournalEdit& Edit)> OnReplay;

 protected:
  TLineBreak TextStyle() const override { return TLineBreak::LF; }
  uint64_t TextSize() const override;
  void ClearText(TLineBreak Style) override;
  size_t ApplyEdits(const TJournal& Journal) override;
  void AppendText(std::string_view Text) override;
};

}  // namespace orvane
