#pragma once

// The recovery journal: unsaved work that outlives a crash, a kill or a
// power cut.
//
// Each edit of an open document is appended to a journal file of its own;
// at the next open of that file, a journal that no running program holds is
// offered for recovery and replayed onto the file's text.
//
// Where: a folder "<app>" under $XDG_STATE_HOME (~/.local/state when unset),
// mode 0700; each journal a file "journal-XXXXXXXXXXXX" of mode 0600,
// created exclusively and never through a symbolic link, so that no other
// user can read what is typed nor plant a file for it to go to.
//
// Format: an 8-byte magic ("OrvJrn\x01\n"), then records, each
//
//   u32 payload length | u8 type | payload | u32 CRC-32C of all before it
//
// (integers little-endian). Type 1 is a mark: what the records after it
// apply to (a file loaded, reloaded or saved with its identity, its size and
// modification time, a checksum of its first and last MiB and the text's
// size in the buffer; or a new document with its caption). Type 2 is an
// edit: the buffer's own Replace(Pos, Length, text) in its internal positions
// and UTF-8 bytes with "\n" for every break, with the breaks that differ
// from the document's style (as TTextBuffer::Span gives them) and the line
// it went to. An edit of more than a MiB of text takes several records, all
// but the last flagged "more follows", which a reader takes all or none of.
// Numbers in payloads are LEB128 varints; a mark's identity fields are fixed
// u64, the text comes last.
//
// Why checksums: a power cut can leave the last record half written, or a
// file system can fill a torn tail with zeros or old bytes. A reader takes
// records up to the first one that is cut short or whose checksum fails,
// and applies nothing from there on: a partial edit applied would give a
// text the user never had.
//
// Why flock: a journal belongs to the program that writes it as long as that
// program runs. The writer holds an exclusive flock on it; the kernel drops
// it when the process ends, however it ends. So a journal whose lock can be
// taken belongs to a program that is gone, whatever became of its process
// number (reused after a reboot), and a reader holds the lock itself while
// it offers the journal, so that two programs never recover the same one.
//
// Flushing: an edit is appended in memory (constant work per keystroke). The
// owner calls Flush() now and then (a timer of a second, and focus loss):
// it writes what is pending into the page cache and starts a flush to the
// disk that runs beside the caller (TAsyncFlush, or a worker thread where the
// system has no asynchronous flush); Poll() tells when it has finished. A
// large insert is written out as it is appended, a MiB at a time, so that
// no second copy of it stays in memory. So a crash loses at most what came
// after the last flush that ended. A failed write or flush (a full disk, an
// I/O error) is reported once, through OnFailed and Error(); from then on
// appends are dropped at once, nothing is retried, and the journal file is
// removed (it no longer follows the document).
//
// Disk: a journal grows with each edit (some 20 bytes over the text typed)
// and is removed when the document is saved, closed or replaced. Past
// CompactionThreshold (64 MiB) of records since the last mark, and more
// than the text itself, CompactDue() says so, and Compact(Buffer) rewrites
// it as a new journal holding the current text once as its base: compacted
// whenever due, a journal holds the text at most once plus the larger of
// 64 MiB and the text's size in records. The rewrite goes a MiB a step
// (CompactStep) while editing goes on; as it comes only after more bytes
// than the text were journaled, it writes no more than the edits already
// did.
//
// Recovery, as the owner runs it at an open: JournalsFor(folder, path);
// for each, where JournalMatchesFile, load the file as usual and Replay onto
// it (a new document or a base: onto an empty text of the mark's style);
// where the file changed, offer RecoverableTexts instead; Discard() once
// recovered or refused. Several journals can name one file (two copies of
// the program editing it, or a crash amid Compact, which leaves the old
// journal beside a new one): the newest, last in the list, holds the
// latest text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileIO.h"
#include "TextBuffer.h"

namespace orvane {

// CRC-32C (Castagnoli) of Bytes, continued from Crc (0 to start).
uint32_t Crc32c(std::string_view Bytes, uint32_t Crc = 0);

enum class TJournalMarkKind : uint8_t {
  Load = 1,    // a file just read
  Reload = 2,  // the same file read again
  Save = 3,    // the text just written to a file (also Save As: a new path)
  New = 4,     // a new, empty document
  Base = 5     // the journal holds the text itself, as its next edit (Compact)
};

// What the edits after a mark apply to.
struct TJournalTarget {
  TJournalMarkKind Kind = TJournalMarkKind::New;
  // The document's file; for a new document, its caption.
  std::string Path;
  // The file as loaded or saved: its identity and the checksum of its first
  // and last MiB (JournalEdgeChecksum). None for a new document.
  std::optional<TFileIdentity> Identity;
  std::optional<uint64_t> Edges;
  // The buffer at the mark: its style and size. A text that doesn't have
  // them is not the one the edits were made on.
  TLineBreak Style = TLineBreak::LF;
  uint64_t TextSize = 0;
  // When the mark was written, nanoseconds since the epoch (set by the writer).
  int64_t TimeNs = 0;
  bool operator==(const TJournalTarget&) const = default;
};

// The checksum (TContentHash) of the first and the last MiB of the file
// open as Fd, read with pread; no value when it can't be read.
std::optional<uint64_t> JournalEdgeChecksum(int Fd);

// The target for the file Path, just loaded, reloaded or saved as Identity
// into Buffer: the edge checksum is read from the file where it still is
// that state, else left out.
TJournalTarget JournalFileTarget(TJournalMarkKind Kind, const std::string& Path, const TFileIdentity& Identity,
                                 const TTextBuffer& Buffer);
// The target for a new document, named Caption, as Buffer holds it.
TJournalTarget JournalNewTarget(const std::string& Caption, const TTextBuffer& Buffer);
// Both for a text kept elsewhere, of Style and TextSize (in its own units).
TJournalTarget JournalFileTarget(TJournalMarkKind Kind, const std::string& Path, const TFileIdentity& Identity,
                                 TLineBreak Style, uint64_t TextSize);
TJournalTarget JournalNewTarget(const std::string& Caption, TLineBreak Style, uint64_t TextSize);

// The folder of AppName's journals ($XDG_STATE_HOME/AppName, or
// ~/.local/state/AppName), made with mode 0700 where missing; empty when it
// can't be made or is not a folder of this user's own (Err, when given, says
// why).
std::string JournalFolder(const std::string& AppName, int* Err = nullptr);

// How far a journal's bytes have come.
enum class TJournalFlush {
  Done,     // all that was appended is on the disk
  Pending,  // some of it waits for the next Flush()
  Running,  // a flush runs beside the caller
  Failed    // writing failed once; nothing more is written
};

// Ways to stand in for the disk in tests. Each returns 0 or an errno value.
// With either, the folder is never flushed.
struct TJournalDiskHooks {
  // Writes all of Bytes to Fd.
  std::function<int(int Fd, std::string_view Bytes)> Write;
  // Flushes Fd to the disk, in place of the system's flush; runs on a
  // worker thread of the writer.
  std::function<int(int Fd)> Sync;
};

// A journal being written. No function raises or blocks on the disk's
// flush; a failure is reported once (OnFailed, on the caller's thread, from
// whichever call noticed it) and turns the writer into one that drops what
// it is given. One thread at a time.
class TJournalWriter {
 public:
  // Creates a new journal in Folder whose first mark is Target. A journal
  // that can't be made is a failed writer (Error() says why), reported
  // through OnFailed before the constructor returns.
  TJournalWriter(const std::string& Folder, const TJournalTarget& Target,
                 std::function<void(int Err)> OnFailed = nullptr, TJournalDiskHooks Hooks = {});
  // Removes the journal: the document was saved, closed or replaced, or
  // the program ends cleanly. A crash never runs this.
  ~TJournalWriter();
  TJournalWriter(const TJournalWriter&) = delete;
  TJournalWriter& operator=(const TJournalWriter&) = delete;

  // Buffer has just had Removed bytes at Pos replaced by its Inserted bytes
  // from Pos on (TTextBuffer::Replace, either form): journaled as the text
  // and breaks Buffer now holds there, which a replay puts back exactly.
  void Replaced(const TTextBuffer& Buffer, size_t Pos, size_t Removed, size_t Inserted);
  // The same for a text kept elsewhere (an owner's own text widget): Removed
  // units at Pos replaced by Inserted (UTF-8, "\n" for a break), which went
  // to line Line. Positions are in whatever units the owner replays them in;
  // such a journal is never compacted.
  void Replaced(uint64_t Pos, uint64_t Removed, uint64_t Line, std::string_view Inserted);
  // The edits from here on apply to Target: a save, a reload. (A New or an
  // Open of another file ends this journal; the owner starts another.)
  void Mark(const TJournalTarget& Target);

  // Writes what is pending and starts its flush to the disk, without
  // waiting for it; a flush already running gets another once it ends.
  void Flush();
  // Looks in on the flush without waiting.
  TJournalFlush Poll();
  // 0, or the error that ended the journal.
  int Error() const;
  const std::string& FileName() const;

  // Bytes of records written since the last mark, and whether a rewrite as
  // a base of the current text is worth it.
  static constexpr uint64_t CompactionThreshold = 64ull << 20;
  uint64_t RecordBytes() const;
  bool CompactDue(const TTextBuffer& Buffer) const;
  // Replaces the journal with a new one holding Buffer's text as its base
  // (a Base mark with the last target's file, then the text as one edit),
  // a MiB a step: the first step starts it, each later one writes another
  // MiB; true while steps remain. Edits between steps go to both journals,
  // so the owner may step from idle time while the user types. After the
  // last step the new journal takes over and is flushed like any other; the
  // old one goes once that flush has ended. On failure the old one stays,
  // and the next try waits for twice as many records; a Mark drops a
  // compaction that runs.
  bool CompactStep(const TTextBuffer& Buffer);
  bool Compacting() const;
  // All steps at once.
  void Compact(const TTextBuffer& Buffer);

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

// One edit as a journal holds it: Removed bytes at Pos replaced by
// Inserted, which went to line Line (0-based) of the text.
struct TJournalEdit {
  uint64_t Pos = 0;
  uint64_t Removed = 0;
  uint64_t Line = 0;
  TTextSpan Inserted;
};

// A journal of a program that is gone, read and held: no one else can take
// it while this object lives.
class TJournal {
 public:
  TJournal(TJournal&& Other) noexcept;
  TJournal& operator=(TJournal&& Other) noexcept;
  ~TJournal();

  const std::string& FileName() const { return FFileName; }
  // What the edits apply to: the last mark.
  const TJournalTarget& Target() const { return FTarget; }
  // The edits after the last mark, in order.
  const std::vector<TJournalEdit>& Edits() const { return FEdits; }
  // When the journal was last written (its modification time).
  int64_t TimeNs() const { return FTimeNs; }
  // Bytes after the last whole record were dropped: a torn or damaged tail.
  bool Damaged() const { return FDamaged; }
  // Removes the journal file: recovered, or refused by the user.
  void Discard();

 private:
  friend std::optional<TJournal> OpenJournal(const std::string& FileName);
  TJournal() = default;
  std::string FFileName;
  int FFd = -1;
  TJournalTarget FTarget;
  std::vector<TJournalEdit> FEdits;
  int64_t FTimeNs = 0;
  bool FDamaged = false;
};

// The journal FileName, locked and read; no value when a running program
// holds it, or it is no journal (not even a first whole mark).
std::optional<TJournal> OpenJournal(const std::string& FileName);
// The journals in Folder that no running program holds and that hold
// edits, oldest first. A journal whose program ended without an edit after
// its last mark has nothing to give and is removed.
std::vector<TJournal> ListJournals(const std::string& Folder);
// Those of them whose target is the file Path (the same name, or the same
// file under another name).
std::vector<TJournal> JournalsFor(const std::string& Folder, const std::string& Path);

// Whether the file the journal applies to holds what it did at the mark:
// the same size, modification time and edge checksum (its device and inode
// may differ after a reboot or a restore). Always true for a new document
// and a base, which need no file.
bool JournalMatchesFile(const TJournal& Journal);
// Whether Buffer is the text the journal's edits were made on: its size and
// style at the mark.
bool JournalFitsText(const TJournal& Journal, const TTextBuffer& Buffer);
// Applies the journal's edits to Buffer, which holds the text it applies
// to (the file loaded, or an empty text of the mark's style for a new
// document or a base), through the same Replace an edit made; stops at the
// first edit that doesn't fit the text. The number applied: all of them
// for a whole journal, 0 when the text doesn't fit.
size_t Replay(const TJournal& Journal, TTextBuffer& Buffer);

// What a journal can still give when its file changed: each run of text
// typed or pasted in one go, in order, with the line it went to.
struct TRecoveredText {
  uint64_t Line = 0;
  std::string Text;
};
std::vector<TRecoveredText> RecoverableTexts(const TJournal& Journal);

}  // namespace orvane
