#include "RecoveryJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include "AsyncFlush.h"
#include "SysUtils.h"

namespace orvane {

// ---- CRC-32C ----

namespace {

constexpr uint32_t CrcPolynomial = 0x82F63B78u;  // Castagnoli, bits reversed

// Eight tables, so that a loop step folds eight bytes with independent
// lookups (about 2 GB/s, against 400 MB/s a byte at a time).
struct TCrcTables {
  uint32_t T[8][256];
  constexpr TCrcTables() : T{} {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t C = i;
      for (int k = 0; k < 8; ++k) C = (C >> 1) ^ ((C & 1) != 0 ? CrcPolynomial : 0);
      T[0][i] = C;
    }
    for (uint32_t i = 0; i < 256; ++i)
      for (int s = 1; s < 8; ++s) T[s][i] = (T[s - 1][i] >> 8) ^ T[0][T[s - 1][i] & 0xFF];
  }
};
constexpr TCrcTables CrcTables;

}  // namespace

uint32_t Crc32c(std::string_view Bytes, uint32_t Crc) {
  const auto& T = CrcTables.T;
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  size_t N = Bytes.size();
  uint32_t C = ~Crc;
  if constexpr (std::endian::native == std::endian::little) {
    for (; N >= 8; P += 8, N -= 8) {
      uint64_t W;
      std::memcpy(&W, P, sizeof W);
      W ^= C;
      C = T[7][W & 0xFF] ^ T[6][(W >> 8) & 0xFF] ^ T[5][(W >> 16) & 0xFF] ^ T[4][(W >> 24) & 0xFF] ^
          T[3][(W >> 32) & 0xFF] ^ T[2][(W >> 40) & 0xFF] ^ T[1][(W >> 48) & 0xFF] ^ T[0][W >> 56];
    }
  }
  for (; N > 0; ++P, --N) C = (C >> 8) ^ T[0][(C ^ *P) & 0xFF];
  return ~C;
}

// ---- The format ----

namespace {

constexpr std::string_view Magic("OrvJrn\x01\n", 8);
constexpr uint8_t MarkRecord = 1, EditRecord = 2;
constexpr size_t RecordHead = 5, RecordTail = 4;  // length and type; checksum
// An insert is journaled in records of at most this much text, so that
// neither the writer nor the pending bytes ever hold a large paste twice;
// the records of one edit are flagged so that a reader takes all or none.
constexpr size_t EditChunk = 1u << 20;
// Pending bytes are written out once they reach this much.
constexpr size_t WriteOutAt = 1u << 20;
constexpr uint64_t EdgeBytes = 1u << 20;
// A file in the folder that never got its first mark, this old, is left
// over from a writer killed while it began.
constexpr int64_t StaleSeconds = 60;

void PutU32(std::string& S, uint32_t V) {
  for (int i = 0; i < 4; ++i) S.push_back(static_cast<char>((V >> (8 * i)) & 0xFF));
}

void PutU64(std::string& S, uint64_t V) {
  for (int i = 0; i < 8; ++i) S.push_back(static_cast<char>((V >> (8 * i)) & 0xFF));
}

void PutVarint(std::string& S, uint64_t V) {
  for (; V >= 0x80; V >>= 7) S.push_back(static_cast<char>((V & 0x7F) | 0x80));
  S.push_back(static_cast<char>(V));
}

uint32_t GetU32(const char* P) {
  uint32_t V = 0;
  for (int i = 0; i < 4; ++i) V |= static_cast<uint32_t>(static_cast<unsigned char>(P[i])) << (8 * i);
  return V;
}

// Reads a payload; any read past its end, or a malformed number, clears Ok.
struct TCursor {
  std::string_view Rest;
  bool Ok = true;

  uint8_t U8() {
    if (Rest.empty()) return Bad();
    const auto V = static_cast<uint8_t>(Rest[0]);
    Rest.remove_prefix(1);
    return V;
  }
  uint64_t U64() {
    if (Rest.size() < 8) return Bad();
    uint64_t V = 0;
    for (int i = 0; i < 8; ++i) V |= static_cast<uint64_t>(static_cast<unsigned char>(Rest[i])) << (8 * i);
    Rest.remove_prefix(8);
    return V;
  }
  uint64_t Varint() {
    uint64_t V = 0;
    for (int Shift = 0; Shift < 64; Shift += 7) {
      const uint8_t B = U8();
      if (!Ok) return 0;
      if (Shift == 63 && B > 1) return Bad();
      V |= static_cast<uint64_t>(B & 0x7F) << Shift;
      if ((B & 0x80) == 0) return V;
    }
    return Bad();
  }
  uint8_t Bad() {
    Ok = false;
    Rest = {};
    return 0;
  }
};

// A record appended to S: the caller's payload between its head and its
// checksum.
template <typename TPayload>
void AppendRecord(std::string& S, uint8_t Type, TPayload&& Payload) {
  const size_t Start = S.size();
  PutU32(S, 0);
  S.push_back(static_cast<char>(Type));
  Payload(S);
  const auto Length = static_cast<uint32_t>(S.size() - Start - RecordHead);
  for (int i = 0; i < 4; ++i) S[Start + static_cast<size_t>(i)] = static_cast<char>((Length >> (8 * i)) & 0xFF);
  PutU32(S, Crc32c(std::string_view(S).substr(Start)));
}

void PutMark(std::string& S, const TJournalTarget& T) {
  S.push_back(static_cast<char>(T.Kind));
  S.push_back(static_cast<char>(T.Style));
  PutVarint(S, T.TextSize);
  PutU64(S, static_cast<uint64_t>(T.TimeNs));
  S.push_back(static_cast<char>((T.Identity ? 1 : 0) | (T.Edges ? 2 : 0)));
  if (T.Identity) {
    PutU64(S, T.Identity->Device);
    PutU64(S, T.Identity->Inode);
    PutU64(S, static_cast<uint64_t>(T.Identity->Size));
    PutU64(S, static_cast<uint64_t>(T.Identity->ModifiedNs));
    PutU64(S, static_cast<uint64_t>(T.Identity->ChangedNs));
  }
  if (T.Edges) PutU64(S, *T.Edges);
  S += T.Path;
}

bool ParseMark(std::string_view Payload, TJournalTarget& T) {
  TCursor C{Payload};
  const uint8_t Kind = C.U8(), Style = C.U8();
  if (Kind < 1 || Kind > 5 || Style > 2) return false;
  T.Kind = static_cast<TJournalMarkKind>(Kind);
  T.Style = static_cast<TLineBreak>(Style);
  T.TextSize = C.Varint();
  T.TimeNs = static_cast<int64_t>(C.U64());
  const uint8_t Flags = C.U8();
  T.Identity.reset();
  T.Edges.reset();
  if ((Flags & 1) != 0) {
    TFileIdentity Id;
    Id.Device = C.U64();
    Id.Inode = C.U64();
    Id.Size = static_cast<int64_t>(C.U64());
    Id.ModifiedNs = static_cast<int64_t>(C.U64());
    Id.ChangedNs = static_cast<int64_t>(C.U64());
    T.Identity = Id;
  }
  if ((Flags & 2) != 0) T.Edges = C.U64();
  T.Path = std::string(C.Rest);
  return C.Ok && Flags <= 3;
}

bool ParseEdit(std::string_view Payload, TJournalEdit& E, bool& More) {
  TCursor C{Payload};
  const uint64_t Flags = C.Varint();
  More = (Flags & 1) != 0;
  E.Pos = C.Varint();
  E.Removed = C.Varint();
  E.Line = C.Varint();
  const uint64_t Breaks = C.Varint();
  if (!C.Ok || Flags > 1 || Breaks > C.Rest.size() / 2) return false;
  E.Inserted.Breaks.clear();
  for (uint64_t i = 0; i < Breaks; ++i) {
    const uint64_t Index = C.Varint();
    const uint8_t Break = C.U8();
    if (!C.Ok || Break > 2 || (!E.Inserted.Breaks.empty() && Index <= E.Inserted.Breaks.back().Line)) return false;
    E.Inserted.Breaks.push_back({static_cast<size_t>(Index), static_cast<TLineBreak>(Break)});
  }
  E.Inserted.Text = std::string(C.Rest);
  // Each break record names a "\n" of the text.
  const auto Lfs = static_cast<uint64_t>(std::count(E.Inserted.Text.begin(), E.Inserted.Text.end(), '\n'));
  return E.Inserted.Breaks.empty() || E.Inserted.Breaks.back().Line < Lfs;
}

// The breaks of Buffer's lines ended within [From, From + Length), by the
// index of their "\n" in that range: as Span() gives them, without the copy
// of the text.
TBreakRecords BreaksIn(const TTextBuffer& Buffer, size_t From, size_t Length) {
  TBreakRecords Result;
  const TBreakRecords& All = Buffer.Breaks();
  if (All.empty()) return Result;
  const size_t FirstLine = Buffer.LineOf(From), EndLine = Buffer.LineOf(From + Length);
  auto It = std::lower_bound(All.begin(), All.end(), FirstLine,
                             [](const TBreakRecord& R, size_t Line) { return R.Line < Line; });
  for (; It != All.end() && It->Line < EndLine; ++It) Result.push_back({It->Line - FirstLine, It->Break});
  return Result;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int WriteAllTo(int Fd, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t N = ::write(Fd, Bytes.data(), Bytes.size());
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return errno;
    // A full disk or a file size limit can show up as a write of nothing.
    if (N == 0) return ENOSPC;
    Bytes.remove_prefix(static_cast<size_t>(N));
  }
  return 0;
}

int SyncData(int Fd) {
  while (::fdatasync(Fd) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

void SyncFolder(int Fd) {
  while (::fsync(Fd) != 0 && errno == EINTR) {
  }
}

std::string RandomName() {
  static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 Rng(std::random_device{}() ^ static_cast<uint64_t>(NowNs()) ^
                                          (static_cast<uint64_t>(::getpid()) << 32));
  std::string Name = "journal-";
  for (int i = 0; i < 12; ++i) Name += Alphabet[Rng() % (sizeof Alphabet - 1)];
  return Name;
}

bool IsJournalName(std::string_view Name) { return Name.size() == 20 && Name.substr(0, 8) == "journal-"; }

// A new journal file in Folder, of mode 0600, locked: its descriptor, or
// minus the error.
int CreateJournalFile(const std::string& Folder, std::string& FileName) {
  if (Folder.empty()) return -ENOENT;
  for (int Attempt = 0; Attempt < 16; ++Attempt) {
    std::string Name = Folder + PathDelim + RandomName();
    const int Fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (Fd < 0) {
      if (errno == EEXIST) continue;
      return -errno;
    }
    if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) {
      FileName = std::move(Name);
      return Fd;
    }
    // A reader looking into the folder holds the new, empty file for a
    // moment: another name rather than a wait.
    const int Err = errno;
    ::unlink(Name.c_str());
    ::close(Fd);
    if (Err != EWOULDBLOCK) return -Err;
  }
  return -EEXIST;
}

// Flushes on a thread of its own where the system has no asynchronous
// flush (or a test stands in for the disk). Shared with that thread, which
// outlives the writer when it is dropped while a flush still runs: the
// caller never waits for the disk.
struct TSyncWorker {
  std::mutex Lock;
  std::condition_variable Wake;
  // To flush: the worker's own descriptors, closed after; the folder's
  // only once, for the journal's name.
  int Fd = -1, FolderFd = -1;
  bool Quit = false, Busy = false;
  std::optional<int> Result;
  std::function<int(int)> Sync;

  ~TSyncWorker() { Drop(); }
  void Drop() {
    for (int* Each : {&Fd, &FolderFd})
      if (*Each >= 0) ::close(std::exchange(*Each, -1));
  }

  static void Run(const std::shared_ptr<TSyncWorker>& W) {
    std::unique_lock Guard(W->Lock);
    for (;;) {
      W->Wake.wait(Guard, [&] { return W->Quit || W->Fd >= 0; });
      if (W->Quit) return;
      const int Fd = std::exchange(W->Fd, -1), FolderFd = std::exchange(W->FolderFd, -1);
      W->Busy = true;
      Guard.unlock();
      const int Err = W->Sync ? W->Sync(Fd) : SyncData(Fd);
      ::close(Fd);
      // Some file systems refuse to flush a folder; the name then lasts as
      // the file system keeps it, which is no reason to give up the journal.
      if (FolderFd >= 0) {
        SyncFolder(FolderFd);
        ::close(FolderFd);
      }
      Guard.lock();
      W->Busy = false;
      W->Result = Err;
    }
  }
};

}  // namespace

// ---- Targets and the folder ----

std::optional<uint64_t> JournalEdgeChecksum(int Fd) {
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) return std::nullopt;
  const auto Size = static_cast<uint64_t>(St.st_size);
  TContentHash Hash;
  // Read a piece at a time into the same small buffer: a megabyte's buffer
  // would be fresh pages from the system at every call, whose faults cost
  // more than the read on a virtual machine.
  constexpr size_t PieceBytes = 64 * 1024;
  const auto Piece = std::make_unique_for_overwrite<char[]>(PieceBytes);
  const auto ReadAt = [&](uint64_t From, uint64_t Length) {
    for (uint64_t Done = 0; Done < Length;) {
      const size_t Want = static_cast<size_t>(std::min<uint64_t>(PieceBytes, Length - Done));
      const ssize_t N = ::pread(Fd, Piece.get(), Want, static_cast<off_t>(From + Done));
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) return false;
      Hash.Add(std::string_view(Piece.get(), static_cast<size_t>(N)));
      Done += static_cast<uint64_t>(N);
    }
    return true;
  };
  if (Size <= 2 * EdgeBytes) {
    if (!ReadAt(0, Size)) return std::nullopt;
  } else if (!ReadAt(0, EdgeBytes) || !ReadAt(Size - EdgeBytes, EdgeBytes)) {
    return std::nullopt;
  }
  return Hash.Value();
}

TJournalTarget JournalFileTarget(TJournalMarkKind Kind, const std::string& Path, const TFileIdentity& Identity,
                                 TLineBreak Style, uint64_t TextSize) {
  TJournalTarget T;
  T.Kind = Kind;
  T.Path = AbsoluteFileName(Path);
  T.Identity = Identity;
  T.Identity->Checksum.reset();
  T.Style = Style;
  T.TextSize = TextSize;
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (Fd >= 0) {
    struct stat St {};
    if (::fstat(Fd, &St) == 0 && IdentityOfStat(St) == Identity) T.Edges = JournalEdgeChecksum(Fd);
    ::close(Fd);
  }
  return T;
}

TJournalTarget JournalFileTarget(TJournalMarkKind Kind, const std::string& Path, const TFileIdentity& Identity,
                                 const TTextBuffer& Buffer) {
  return JournalFileTarget(Kind, Path, Identity, Buffer.Style(), Buffer.Size());
}

TJournalTarget JournalNewTarget(const std::string& Caption, TLineBreak Style, uint64_t TextSize) {
  TJournalTarget T;
  T.Kind = TJournalMarkKind::New;
  T.Path = Caption;
  T.Style = Style;
  T.TextSize = TextSize;
  return T;
}

TJournalTarget JournalNewTarget(const std::string& Caption, const TTextBuffer& Buffer) {
  return JournalNewTarget(Caption, Buffer.Style(), Buffer.Size());
}

std::string JournalFolder(const std::string& AppName, int* Err) {
  const auto Failed = [&](int E) {
    if (Err) *Err = E;
    return std::string();
  };
  if (AppName.empty() || AppName == "." || AppName == ".." || AppName.find(PathDelim) != std::string::npos)
    return Failed(EINVAL);
  std::string Base;
  if (const char* Xdg = std::getenv("XDG_STATE_HOME"); Xdg && Xdg[0] == PathDelim) {
    Base = Xdg;
  } else {
    const std::string Home = HomeFolder();
    if (Home.empty()) return Failed(ENOENT);
    Base = Home + "/.local/state";
  }
  while (Base.size() > 1 && Base.back() == PathDelim) Base.pop_back();
  const std::string Folder = Base + PathDelim + AppName;
  // Each missing folder on the way is made as private as the last.
  for (size_t At = 1; At != std::string::npos;) {
    At = Folder.find(PathDelim, At + 1);
    const std::string Part = Folder.substr(0, At);
    if (::mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) return Failed(errno);
  }
  const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) return Failed(errno);
  struct stat St {};
  const bool Ours = ::fstat(Fd, &St) == 0 && St.st_uid == ::geteuid();
  ::close(Fd);
  if (!Ours) return Failed(EPERM);
  if (Err) *Err = 0;
  return Folder;
}

// ---- The writer ----

struct TJournalWriter::TState {
  std::function<void(int)> OnFailed;
  TJournalDiskHooks Hooks;
  std::string Folder, FileName;
  int Fd = -1;
  int Error = 0;
  TJournalTarget Target;  // of the last mark
  std::string Pending;
  uint64_t RecordBytes = 0;  // since the last mark
  uint64_t CompactAfter = CompactionThreshold;
  bool Unsynced = false;  // written since the last flush began
  bool Again = false;     // flush again once the one running ends
  enum class TRunning { None, Aio, Worker } Running = TRunning::None;
  TAsyncFlush Aio, FolderAio;
  std::optional<int> FileResult;  // of Aio, while FolderAio still runs
  int FolderFd = -1;              // while FolderAio runs
  bool FolderSynced = false;      // the journal file's name is on the disk
  std::shared_ptr<TSyncWorker> Worker;
  std::thread WorkerThread;
  // The journals Compact replaced, each removed once a flush of the one
  // after it has ended; and how many of them the flush running covers.
  std::vector<std::pair<int, std::string>> Old;
  size_t FlushCovers = 0;
  // The journal a compaction is writing: its base mark, then the text a MiB
  // a step, with the edits made meanwhile to the part already copied, all
  // one edit to a reader until its last record.
  struct TCompaction {
    int Fd = -1;
    std::string FileName, Pending;
    TJournalTarget Base;
    size_t Copied = 0;  // the text before this offset is in the new journal
  };
  std::optional<TCompaction> Compacting;

  ~TState() {
    StopWorker();
    DropOld(Old.size());
    DropCompaction();
    if (Fd >= 0) {
      // Unnamed first: a reader that takes the lock once it is released
      // must find the file gone, not a journal to offer.
      ::unlink(FileName.c_str());
      ::close(Fd);
    }
  }

  // An idle worker ends at once; one still flushing is left to end on its
  // own, so that a close never waits for the disk.
  void StopWorker() {
    if (FolderFd >= 0) ::close(std::exchange(FolderFd, -1));
    if (!Worker) return;
    bool Busy;
    {
      const std::lock_guard Guard(Worker->Lock);
      Worker->Quit = true;
      Worker->Drop();
      Busy = Worker->Busy;
      Worker->Wake.notify_one();
    }
    if (Busy)
      WorkerThread.detach();
    else
      WorkerThread.join();
  }

  void DropOld(size_t Count) {
    for (size_t i = 0; i < Count; ++i) {
      ::unlink(Old[i].second.c_str());
      ::close(Old[i].first);
    }
    Old.erase(Old.begin(), Old.begin() + static_cast<std::ptrdiff_t>(Count));
  }

  // The journal no longer follows the document, so it goes: a recovery
  // would offer an old text as the unsaved one, and on a full disk its
  // room is better left to the save.
  void Fail(int Err) {
    if (Error != 0) return;
    Error = Err;
    std::string().swap(Pending);
    DropOld(Old.size());
    DropCompaction();
    if (Fd >= 0) {
      ::unlink(FileName.c_str());
      ::close(std::exchange(Fd, -1));
    }
    if (OnFailed) OnFailed(Err);
  }

  int Write(std::string_view Bytes) const { return Hooks.Write ? Hooks.Write(Fd, Bytes) : WriteAllTo(Fd, Bytes); }

  int WriteOut() {
    if (Pending.empty()) return 0;
    if (const int Err = Write(Pending)) return Err;
    Unsynced = true;
    Pending.clear();
    if (Pending.capacity() > 2 * WriteOutAt) std::string().swap(Pending);
    return 0;
  }

  // Appends the edit as records of at most EditChunk bytes of text, writing
  // them out as they fill a MiB.
  // Open: every record flagged "more follows", the edit being part of a
  // larger one (a compaction).
  int AppendEdit(const TTextBuffer& Buffer, size_t Pos, size_t Removed, size_t Inserted, bool Open = false) {
    Pos = std::min(Pos, Buffer.Size());
    Inserted = std::min(Inserted, Buffer.Size() - Pos);
    size_t Done = 0;
    do {
      const size_t From = Pos + Done, Length = std::min(Inserted - Done, EditChunk);
      const bool More = Open || Done + Length < Inserted;
      const size_t Before = Pending.size();
      AppendRecord(Pending, EditRecord, [&](std::string& S) {
        PutVarint(S, More ? 1 : 0);
        PutVarint(S, From);
        PutVarint(S, Done == 0 ? Removed : 0);
        PutVarint(S, Buffer.LineOf(From));
        const TBreakRecords Breaks = BreaksIn(Buffer, From, Length);
        PutVarint(S, Breaks.size());
        for (const TBreakRecord& B : Breaks) {
          PutVarint(S, B.Line);
          S.push_back(static_cast<char>(B.Break));
        }
        for (const TTextPiece& Piece : Buffer.Pieces(From, Length)) S += Piece.Text;
      });
      RecordBytes += Pending.size() - Before;
      if (Pending.size() >= WriteOutAt)
        if (const int Err = WriteOut()) return Err;
      Done += Length;
    } while (Done < Inserted);
    return 0;
  }

  // The same for a text the writer can't see: Inserted as given, with no
  // break of another style.
  int AppendRawEdit(uint64_t Pos, uint64_t Removed, uint64_t Line, std::string_view Inserted) {
    size_t Done = 0;
    do {
      const size_t Length = std::min(Inserted.size() - Done, EditChunk);
      const bool More = Done + Length < Inserted.size();
      const size_t Before = Pending.size();
      AppendRecord(Pending, EditRecord, [&](std::string& S) {
        PutVarint(S, More ? 1 : 0);
        PutVarint(S, Pos + Done);
        PutVarint(S, Done == 0 ? Removed : 0);
        PutVarint(S, Line);
        PutVarint(S, 0);
        S += Inserted.substr(Done, Length);
      });
      RecordBytes += Pending.size() - Before;
      if (Pending.size() >= WriteOutAt)
        if (const int Err = WriteOut()) return Err;
      Done += Length;
    } while (Done < Inserted.size());
    return 0;
  }

  void AppendMark(const TJournalTarget& T) {
    Target = T;
    Target.TimeNs = NowNs();
    AppendRecord(Pending, MarkRecord, [&](std::string& S) { PutMark(S, Target); });
    RecordBytes = 0;
  }

  void DropCompaction() {
    if (!Compacting) return;
    ::unlink(Compacting->FileName.c_str());
    ::close(Compacting->Fd);
    Compacting.reset();
  }

  // A compaction that failed (most likely a full disk, which the next try
  // would meet again) waits for twice as many records.
  void AbandonCompaction() {
    DropCompaction();
    CompactAfter = 2 * RecordBytes;
  }

  // Runs Write with the compaction's journal in the place of this one.
  template <typename TWrite>
  int OnCompaction(TWrite&& Write) {
    TCompaction& C = *Compacting;
    const bool WasUnsynced = Unsynced;
    const uint64_t Counted = RecordBytes;
    std::swap(Fd, C.Fd);
    std::swap(Pending, C.Pending);
    const int Err = Write();
    std::swap(Fd, C.Fd);
    std::swap(Pending, C.Pending);
    Unsynced = WasUnsynced;
    RecordBytes = Counted;
    return Err;
  }

  // An edit made while a compaction runs: the part of it within the text
  // already copied goes to the new journal too.
  void FollowEdit(const TTextBuffer& Buffer, size_t Pos, size_t Removed, size_t Inserted) {
    TCompaction& C = *Compacting;
    if (Pos >= C.Copied) return;
    const size_t Within = std::min(Removed, C.Copied - Pos);
    if (OnCompaction([&] { return AppendEdit(Buffer, Pos, Within, Inserted, true); }) != 0) return AbandonCompaction();
    C.Copied = C.Copied - Within + Inserted;
  }

  // The first flush of a journal file flushes its folder too, so that
  // after a power cut the file still has its name.
  void StartFlush() {
    Unsynced = false;
    Again = false;
    FlushCovers = Old.size();
    int NewFolderFd = -1;
    if (!FolderSynced && !Hooks.Sync && !Hooks.Write) {
      NewFolderFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      FolderSynced = true;
    }
    if (!Hooks.Sync && Aio.Start(Fd, true)) {
      Running = TRunning::Aio;
      FileResult.reset();
      if (NewFolderFd >= 0) {
        if (FolderAio.Start(NewFolderFd)) {
          FolderFd = NewFolderFd;
        } else {
          ::close(NewFolderFd);
          FolderSynced = false;  // the next flush tries again
        }
      }
      return;
    }
    if (!Worker) {
      try {
        auto Made = std::make_shared<TSyncWorker>();
        Made->Sync = Hooks.Sync;
        WorkerThread = std::thread(TSyncWorker::Run, Made);
        Worker = std::move(Made);
      } catch (const std::system_error& E) {
        if (NewFolderFd >= 0) ::close(NewFolderFd);
        return Fail(E.code().value() != 0 ? E.code().value() : EAGAIN);
      }
    }
    const int Mine = ::fcntl(Fd, F_DUPFD_CLOEXEC, 0);
    if (Mine < 0) {
      const int Err = errno;
      if (NewFolderFd >= 0) ::close(NewFolderFd);
      return Fail(Err);
    }
    const std::lock_guard Guard(Worker->Lock);
    Worker->Fd = Mine;
    Worker->FolderFd = NewFolderFd;
    Worker->Result.reset();
    Worker->Wake.notify_one();
    Running = TRunning::Worker;
  }

  // The result of the flush running, once it has one (and the folder's
  // flush, where one runs beside it, has ended too).
  std::optional<int> FlushResult() {
    if (Running == TRunning::Worker) {
      const std::lock_guard Guard(Worker->Lock);
      return Worker->Result;
    }
    if (!FileResult) FileResult = Aio.Finished(std::chrono::nanoseconds(0));
    if (FolderFd >= 0) {
      if (!FolderAio.Finished(std::chrono::nanoseconds(0))) return std::nullopt;
      ::close(std::exchange(FolderFd, -1));
    }
    return std::exchange(FileResult, std::nullopt);
  }
};

TJournalWriter::TJournalWriter(const std::string& Folder, const TJournalTarget& Target,
                               std::function<void(int Err)> OnFailed, TJournalDiskHooks Hooks)
    : F(std::make_unique<TState>()) {
  F->OnFailed = std::move(OnFailed);
  F->Hooks = std::move(Hooks);
  F->Folder = Folder;
  const int Fd = CreateJournalFile(Folder, F->FileName);
  if (Fd < 0) {
    F->Target = Target;
    F->Fail(-Fd);
    return;
  }
  F->Fd = Fd;
  F->Pending = Magic;
  F->AppendMark(Target);
  // On disk at once, so that a reader never finds a file of ours without
  // its first mark; nothing in it needs a flush yet.
  if (const int Err = F->WriteOut()) F->Fail(Err);
  F->Unsynced = false;
}

TJournalWriter::~TJournalWriter() = default;

void TJournalWriter::Replaced(const TTextBuffer& Buffer, size_t Pos, size_t Removed, size_t Inserted) {
  if (F->Error != 0 || (Removed == 0 && Inserted == 0)) return;
  if (F->Compacting) F->FollowEdit(Buffer, Pos, Removed, Inserted);
  if (const int Err = F->AppendEdit(Buffer, Pos, Removed, Inserted)) F->Fail(Err);
}

void TJournalWriter::Replaced(uint64_t Pos, uint64_t Removed, uint64_t Line, std::string_view Inserted) {
  if (F->Error != 0 || (Removed == 0 && Inserted.empty())) return;
  // A compaction needs the text; a writer fed this way never starts one.
  F->DropCompaction();
  if (const int Err = F->AppendRawEdit(Pos, Removed, Line, Inserted)) F->Fail(Err);
}

void TJournalWriter::Mark(const TJournalTarget& Target) {
  if (F->Error != 0) return;
  // A compaction's base is the text before the mark: of no use after it.
  F->DropCompaction();
  F->CompactAfter = CompactionThreshold;
  F->AppendMark(Target);
  // What the edits apply to is worth its flush at once: a mark lost would
  // have the edits after it replayed onto the wrong text.
  Flush();
}

void TJournalWriter::Flush() {
  if (F->Error != 0) return;
  if (const int Err = F->WriteOut()) return F->Fail(Err);
  if (!F->Unsynced) return;
  if (F->Running != TState::TRunning::None) {
    F->Again = true;
    return;
  }
  F->StartFlush();
}

TJournalFlush TJournalWriter::Poll() {
  if (F->Error != 0) return TJournalFlush::Failed;
  if (F->Running != TState::TRunning::None) {
    const std::optional<int> Result = F->FlushResult();
    if (!Result) return TJournalFlush::Running;
    F->Running = TState::TRunning::None;
    if (*Result != 0) {
      F->Fail(*Result);
      return TJournalFlush::Failed;
    }
    F->DropOld(std::exchange(F->FlushCovers, 0));
    if (F->Again && F->Unsynced) F->StartFlush();
    if (F->Error != 0) return TJournalFlush::Failed;
    if (F->Running != TState::TRunning::None) return TJournalFlush::Running;
  }
  return F->Pending.empty() && !F->Unsynced ? TJournalFlush::Done : TJournalFlush::Pending;
}

int TJournalWriter::Error() const { return F->Error; }

const std::string& TJournalWriter::FileName() const { return F->FileName; }

uint64_t TJournalWriter::RecordBytes() const { return F->RecordBytes; }

bool TJournalWriter::CompactDue(const TTextBuffer& Buffer) const {
  return F->Error == 0 && F->RecordBytes > F->CompactAfter && F->RecordBytes > Buffer.Size();
}

bool TJournalWriter::Compacting() const { return F->Compacting.has_value(); }

bool TJournalWriter::CompactStep(const TTextBuffer& Buffer) {
  TState& S = *F;
  if (S.Error != 0) return false;
  if (!S.Compacting) {
    std::string Name;
    const int Fd = CreateJournalFile(S.Folder, Name);
    if (Fd < 0) {
      S.CompactAfter = 2 * S.RecordBytes;
      return false;
    }
    TJournalTarget Base = S.Target;
    Base.Kind = TJournalMarkKind::Base;
    Base.Style = Buffer.Style();
    Base.TextSize = 0;
    Base.TimeNs = NowNs();
    S.Compacting = TState::TCompaction{Fd, Name, std::string(Magic), Base, 0};
    AppendRecord(S.Compacting->Pending, MarkRecord, [&](std::string& Out) { PutMark(Out, Base); });
    return true;
  }
  TState::TCompaction& C = *S.Compacting;
  const size_t Copied = std::min(C.Copied, Buffer.Size());
  const size_t Length = std::min(EditChunk, Buffer.Size() - Copied);
  const bool Last = Copied + Length == Buffer.Size();
  const int Err = S.OnCompaction([&] {
    const int E = S.AppendEdit(Buffer, Copied, 0, Length, !Last);
    return E != 0 || !Last ? E : S.WriteOut();
  });
  if (Err != 0) {
    S.AbandonCompaction();
    return false;
  }
  C.Copied = Copied + Length;
  if (!Last) return true;
  // The new journal takes over; the old one, whole, stays until the new
  // one's flush has ended.
  if (const int E = S.WriteOut()) {
    S.Fail(E);
    return false;
  }
  S.Old.emplace_back(S.Fd, S.FileName);
  S.Fd = C.Fd;
  S.FileName = C.FileName;
  S.Target = C.Base;
  S.Compacting.reset();
  S.FolderSynced = false;
  S.RecordBytes = 0;
  S.CompactAfter = CompactionThreshold;
  S.Unsynced = true;
  Flush();
  return false;
}

void TJournalWriter::Compact(const TTextBuffer& Buffer) {
  while (CompactStep(Buffer)) {
  }
}

// ---- The reader ----

TJournal::TJournal(TJournal&& Other) noexcept
    : FFileName(std::move(Other.FFileName)),
      FFd(std::exchange(Other.FFd, -1)),
      FTarget(std::move(Other.FTarget)),
      FEdits(std::move(Other.FEdits)),
      FTimeNs(Other.FTimeNs),
      FDamaged(Other.FDamaged) {}

TJournal& TJournal::operator=(TJournal&& Other) noexcept {
  if (this != &Other) {
    if (FFd >= 0) ::close(FFd);
    FFileName = std::move(Other.FFileName);
    FFd = std::exchange(Other.FFd, -1);
    FTarget = std::move(Other.FTarget);
    FEdits = std::move(Other.FEdits);
    FTimeNs = Other.FTimeNs;
    FDamaged = Other.FDamaged;
  }
  return *this;
}

TJournal::~TJournal() {
  if (FFd >= 0) ::close(FFd);
}

void TJournal::Discard() {
  if (FFd < 0) return;
  ::unlink(FFileName.c_str());
  ::close(FFd);
  FFd = -1;
}

namespace {

// The records of Bytes up to the first that is cut short, fails its
// checksum or makes no sense; false when not even a first mark is whole.
bool ParseJournal(std::string_view Bytes, TJournalTarget& Target, std::vector<TJournalEdit>& Edits, bool& Damaged) {
  if (Bytes.substr(0, Magic.size()) != Magic) return false;
  bool HaveMark = false;
  std::vector<TJournalEdit> Group;  // the records of one edit so far
  // Room for every record at once, counted by their lengths alone: grown
  // by doubling, the list took fresh pages from the system each time.
  size_t Records = 0;
  for (size_t Hop = Magic.size(); Bytes.size() - Hop >= RecordHead + RecordTail; ++Records) {
    const uint32_t Length = GetU32(Bytes.data() + Hop);
    if (Length > Bytes.size() - Hop - RecordHead - RecordTail) break;
    Hop += RecordHead + Length + RecordTail;
  }
  Edits.reserve(Records);
  size_t At = Magic.size();
  Damaged = false;
  while (At < Bytes.size()) {
    const size_t Left = Bytes.size() - At;
    if (Left < RecordHead + RecordTail) break;
    const uint32_t Length = GetU32(Bytes.data() + At);
    if (Length > Left - RecordHead - RecordTail) break;
    const std::string_view Whole = Bytes.substr(At, RecordHead + Length);
    if (Crc32c(Whole) != GetU32(Bytes.data() + At + RecordHead + Length)) break;
    const auto Type = static_cast<uint8_t>(Whole[4]);
    const std::string_view Payload = Whole.substr(RecordHead);
    if (Type == MarkRecord) {
      TJournalTarget T;
      if (!ParseMark(Payload, T) || !Group.empty()) break;
      Target = std::move(T);
      Edits.clear();
      HaveMark = true;
    } else if (Type == EditRecord && HaveMark) {
      TJournalEdit E;
      bool More = false;
      if (!ParseEdit(Payload, E, More)) break;
      Group.push_back(std::move(E));
      if (!More) {
        std::move(Group.begin(), Group.end(), std::back_inserter(Edits));
        Group.clear();
      }
    } else {
      break;
    }
    At += RecordHead + Length + RecordTail;
  }
  Damaged = At < Bytes.size() || !Group.empty();
  return HaveMark;
}

// The journal FileName, locked, and its bytes; false when a running program
// holds it, or it is no file of this user's.
bool ReadJournal(const std::string& FileName, std::string& Bytes, int& Fd, struct stat& St) {
  Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (Fd < 0) return false;
  const auto Close = [&] {
    ::close(Fd);
    Fd = -1;
    return false;
  };
  // Gone meanwhile (its writer removed it and let go), or not ours.
  if (::flock(Fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || St.st_nlink == 0 ||
      St.st_uid != ::geteuid())
    return Close();
  Bytes.clear();
  Bytes.reserve(static_cast<size_t>(St.st_size));
  char Block[64 * 1024];
  for (;;) {
    const ssize_t N = ::read(Fd, Block, sizeof Block);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return Close();
    if (N == 0) break;
    Bytes.append(Block, static_cast<size_t>(N));
  }
  return true;
}

}  // namespace

std::optional<TJournal> OpenJournal(const std::string& FileName) {
  std::string Bytes;
  int Fd = -1;
  struct stat St {};
  if (!ReadJournal(FileName, Bytes, Fd, St)) return std::nullopt;
  TJournal J;
  J.FFileName = FileName;
  J.FFd = Fd;
  J.FTimeNs = IdentityOfStat(St).ModifiedNs;
  if (ParseJournal(Bytes, J.FTarget, J.FEdits, J.FDamaged)) return J;
  // Not even a first mark: a writer killed as it began, long enough ago
  // that it can't be one beginning now.
  if (::time(nullptr) - St.st_mtime > StaleSeconds) J.Discard();
  return std::nullopt;
}

std::vector<TJournal> ListJournals(const std::string& Folder) {
  std::vector<TJournal> Result;
  if (Folder.empty()) return Result;
  DIR* Dir = ::opendir(Folder.c_str());
  if (!Dir) return Result;
  std::vector<std::string> Names;
  while (const dirent* Entry = ::readdir(Dir))
    if (IsJournalName(Entry->d_name)) Names.emplace_back(Entry->d_name);
  ::closedir(Dir);
  for (const std::string& Name : Names) {
    std::optional<TJournal> J = OpenJournal(Folder + PathDelim + Name);
    if (!J) continue;
    // A program that ended with nothing unsaved left nothing to give.
    if (J->Edits().empty()) {
      J->Discard();
      continue;
    }
    Result.push_back(std::move(*J));
  }
  std::sort(Result.begin(), Result.end(), [](const TJournal& A, const TJournal& B) { return A.TimeNs() < B.TimeNs(); });
  return Result;
}

std::vector<TJournal> JournalsFor(const std::string& Folder, const std::string& Path) {
  const std::string Name = AbsoluteFileName(Path);
  const std::optional<TFileIdentity> Now = ReadFileIdentity(Path);
  std::vector<TJournal> Result;
  for (TJournal& J : ListJournals(Folder)) {
    const TJournalTarget& T = J.Target();
    if (T.Kind == TJournalMarkKind::New) continue;
    const bool SameFile = Now && T.Identity && T.Identity->Device == Now->Device && T.Identity->Inode == Now->Inode;
    if (T.Path == Name || SameFile) Result.push_back(std::move(J));
  }
  return Result;
}

// ---- Recovery ----

bool JournalMatchesFile(const TJournal& Journal) {
  const TJournalTarget& T = Journal.Target();
  if (T.Kind == TJournalMarkKind::New || T.Kind == TJournalMarkKind::Base) return true;
  if (!T.Identity) return false;
  const int Fd = ::open(T.Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (Fd < 0) return false;
  struct stat St {};
  bool Same = false;
  if (::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode)) {
    const TFileIdentity Now = IdentityOfStat(St);
    if (Now.Size == T.Identity->Size && Now.ModifiedNs == T.Identity->ModifiedNs)
      Same = T.Edges ? JournalEdgeChecksum(Fd) == T.Edges : Now == *T.Identity;
  }
  ::close(Fd);
  return Same;
}

bool JournalFitsText(const TJournal& Journal, const TTextBuffer& Buffer) {
  return Buffer.Size() == Journal.Target().TextSize && Buffer.Style() == Journal.Target().Style;
}

size_t Replay(const TJournal& Journal, TTextBuffer& Buffer) {
  if (!JournalFitsText(Journal, Buffer)) return 0;
  size_t Applied = 0;
  for (const TJournalEdit& E : Journal.Edits()) {
    if (E.Pos > Buffer.Size() || E.Removed > Buffer.Size() - E.Pos) break;
    Buffer.Replace(static_cast<size_t>(E.Pos), static_cast<size_t>(E.Removed), E.Inserted);
    ++Applied;
  }
  return Applied;
}

std::vector<TRecoveredText> RecoverableTexts(const TJournal& Journal) {
  std::vector<TRecoveredText> Result;
  bool Open = false;  // the last text may still grow: typing goes on at its end
  uint64_t RunStart = 0;
  for (const TJournalEdit& E : Journal.Edits()) {
    const std::string& Text = E.Inserted.Text;
    if (Open) {
      std::string& Run = Result.back().Text;
      const uint64_t RunEnd = RunStart + Run.size();
      if (E.Removed == 0 && E.Pos == RunEnd) {
        Run += Text;
        continue;
      }
      // A backspace within what was just typed.
      if (Text.empty() && E.Pos >= RunStart && E.Pos + E.Removed == RunEnd) {
        Run.resize(static_cast<size_t>(E.Pos - RunStart));
        continue;
      }
      if (Run.empty()) Result.pop_back();
      Open = false;
    }
    if (!Text.empty()) {
      Result.push_back({E.Line, Text});
      RunStart = E.Pos;
      Open = true;
    }
  }
  if (Open && Result.back().Text.empty()) Result.pop_back();
  return Result;
}

}  // namespace orvane
