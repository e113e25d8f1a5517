#include "FileIO.h"

#include "AsyncFlush.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/aio_abi.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "SysUtils.h"
#include "TextBuffer.h"
#include "Translate.h"

namespace orvane {

namespace {

// A failed system call, carried to the public function that names the file.
struct TSysFailure {
  int Err;
};

[[noreturn]] void Fail(int Err) { throw TSysFailure{Err}; }

[[noreturn]] void FailOpen(const std::string& FileName, int Err) {
  throw EFOpenError(Format(Tr("Files", "Cannot open file %s"), FileName) + ". " + SysErrorMessage(Err), Err);
}

[[noreturn]] void FailCreate(const std::string& FileName, int Err) {
  throw EFCreateError(Format(Tr("Files", "Cannot create file %s"), FileName) + ". " + SysErrorMessage(Err), Err);
}

// A save in place that failed after it began to overwrite the old bytes:
// nothing on disk can bring them back, so the user has to know.
[[noreturn]] void FailDamaged(const std::string& FileName, int Err) {
  throw EFCreateError(Format(Tr("Files", "Cannot create file %s"), FileName) + ". " + SysErrorMessage(Err) + ". " +
                          Tr("Files", "The file on disk is now damaged; the text is still in the window, unsaved."),
                      Err);
}

class TFd {
 public:
  explicit TFd(int Fd) : FFd(Fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  int Get() const { return FFd; }
  // close() can report a write the kernel could not complete (NFS, quotas).
  void Close() {
    const int Fd = FFd;
    FFd = -1;
    if (::close(Fd) != 0 && errno != EINTR) Fail(errno);
  }

 private:
  int FFd;
};

void WriteAll(int Fd, std::string_view Bytes) {
  const char* P = Bytes.data();
  size_t Left = Bytes.size();
  while (Left > 0) {
    const ssize_t N = ::write(Fd, P, Left);
    if (N < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    // A full disk or a file size limit can show up as a write of nothing.
    if (N == 0) Fail(ENOSPC);
    P += N;
    Left -= static_cast<size_t>(N);
  }
}

void SyncFd(int Fd) {
  while (::fsync(Fd) != 0) {
    if (errno != EINTR) Fail(errno);
  }
}

// The one context of the process's asynchronous flushes, and the results
// that one caller's wait collected for another.
struct TFlushEvents {
  static constexpr unsigned MaxFlushes = 32;
  std::mutex Lock;
  aio_context_t Context = 0;
  uint64_t LastSerial = 0;
  // Small flat lists, their room made once: a flush allocates nothing.
  std::vector<std::pair<uint64_t, int>> Arrived;  // serial, and 0 or the error
  std::vector<uint64_t> Dropped;                  // flushes no one waits for any more

  TFlushEvents() {
    if (::syscall(SYS_io_setup, MaxFlushes, &Context) != 0) Context = 0;
    Arrived.reserve(2 * MaxFlushes);
    Dropped.reserve(2 * MaxFlushes);
  }

  // Under Lock: takes Serial out of its list; false when it isn't there.
  bool TakeArrived(uint64_t Serial, int* Result = nullptr) {
    for (auto& Each : Arrived)
      if (Each.first == Serial) {
        if (Result) *Result = Each.second;
        std::swap(Each, Arrived.back());
        Arrived.pop_back();
        return true;
      }
    return false;
  }
  bool TakeDropped(uint64_t Serial) {
    for (auto& Each : Dropped)
      if (Each == Serial) {
        std::swap(Each, Dropped.back());
        Dropped.pop_back();
        return true;
      }
    return false;
  }
  // Under Lock: a flush whose owner is gone.
  void Drop(uint64_t Serial) {
    if (!TakeArrived(Serial)) Dropped.push_back(Serial);
  }

  // Never destroyed: an owner dropped during the program's exit still finds it.
  static TFlushEvents& Get() {
    static TFlushEvents& Events = *new TFlushEvents;
    return Events;
  }

  // Under Lock.
  void Collect(const io_event& Event) {
    const int Result = Event.res < 0 ? static_cast<int>(-Event.res) : 0;
    if (!TakeDropped(Event.data)) Arrived.emplace_back(Event.data, Result);
  }

  // Under Lock: the results there are, without waiting.
  void Reap() {
    io_event Got[MaxFlushes];
    timespec None{0, 0};
    const long N = ::syscall(SYS_io_getevents, Context, 0L, static_cast<long>(MaxFlushes), Got, &None);
    for (long i = 0; i < N; ++i) Collect(Got[i]);
  }
};

}  // namespace

TAsyncFlush::~TAsyncFlush() {
  if (FSerial == 0) return;
  TFlushEvents& Events = TFlushEvents::Get();
  const std::lock_guard Lock(Events.Lock);
  Events.Drop(FSerial);
}

bool TAsyncFlush::Start(int Fd, bool DataOnly) {
  TFlushEvents& Events = TFlushEvents::Get();
  if (Events.Context == 0) return false;
  if (FSerial != 0) {
    const std::lock_guard Lock(Events.Lock);
    Events.Drop(FSerial);
    FSerial = 0;
  }
  uint64_t Serial;
  {
    const std::lock_guard Lock(Events.Lock);
    Serial = ++Events.LastSerial;
    // The results of flushes no one waits for any more take room in the
    // context until read: read what is there now, without waiting.
    if (!Events.Dropped.empty()) Events.Reap();
  }
  iocb Request{};
  Request.aio_data = Serial;
  Request.aio_lio_opcode = DataOnly ? IOCB_CMD_FDSYNC : IOCB_CMD_FSYNC;
  Request.aio_fildes = static_cast<uint32_t>(Fd);
  iocb* Requests[] = {&Request};
  if (::syscall(SYS_io_submit, Events.Context, 1L, Requests) != 1) return false;
  FSerial = Serial;
  return true;
}

std::optional<int> TAsyncFlush::Finished(std::chrono::nanoseconds Wait) {
  if (FSerial == 0) return 0;
  TFlushEvents& Events = TFlushEvents::Get();
  const auto Take = [&]() -> std::optional<int> {
    const std::lock_guard Lock(Events.Lock);
    int Result = 0;
    if (!Events.TakeArrived(FSerial, &Result)) return std::nullopt;
    FSerial = 0;
    return Result;
  };
  if (const std::optional<int> Result = Take()) return Result;
  io_event Got[TFlushEvents::MaxFlushes];
  const auto Seconds = std::chrono::duration_cast<std::chrono::seconds>(Wait);
  timespec Timeout{static_cast<time_t>(Seconds.count()), static_cast<long>((Wait - Seconds).count())};
  const long N =
      ::syscall(SYS_io_getevents, Events.Context, 1L, static_cast<long>(TFlushEvents::MaxFlushes), Got, &Timeout);
  if (N > 0) {
    const std::lock_guard Lock(Events.Lock);
    for (long i = 0; i < N; ++i) Events.Collect(Got[i]);
  }
  return Take();
}

namespace {

// ---- What is known of the files this process read or wrote ----

// The checksum of the last state of each file that was read or written
// whole; a few hundred files are plenty for the documents of one process.
struct TNotedState {
  TFileIdentity Identity;
  uint64_t Checksum;
};
std::mutex NotedLock;
std::map<std::pair<uint64_t, uint64_t>, TNotedState> Noted;
constexpr size_t MostNoted = 256;

void NoteState(const TFileIdentity& Identity, uint64_t Checksum) {
  const std::lock_guard Lock(NotedLock);
  const std::pair Key(Identity.Device, Identity.Inode);
  if (Noted.size() >= MostNoted && !Noted.contains(Key)) Noted.erase(Noted.begin());
  Noted[Key] = {Identity, Checksum};
}

TFileIdentity WithChecksum(TFileIdentity Identity) {
  const std::lock_guard Lock(NotedLock);
  const auto It = Noted.find({Identity.Device, Identity.Inode});
  if (It != Noted.end() && It->second.Identity == Identity) Identity.Checksum = It->second.Checksum;
  return Identity;
}

// The identity of the file open as Fd; no value for anything but a regular file.
std::optional<TFileIdentity> IdentityOfOpen(int Fd) {
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) return std::nullopt;
  return WithChecksum(IdentityOfStat(St));
}

// The file open as Fd, found as Since before its first byte was read, was
// read whole into Hash.
void NoteOpenContent(int Fd, const TFileIdentity& Since, const TContentHash& Hash) {
  const std::optional<TFileIdentity> Now = IdentityOfOpen(Fd);
  if (Now && *Now == Since && Hash.Length() == static_cast<uint64_t>(Now->Size)) NoteState(*Now, Hash.Value());
}

// The checksum of the file FileName, read whole, while it is the state Now;
// none when it can't be read or changes meanwhile.
std::optional<uint64_t> ChecksumOfFile(const std::string& FileName, const TFileIdentity& Now) {
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (Fd < 0) return std::nullopt;
  const TFd Closer(Fd);
  const std::optional<TFileIdentity> Opened = IdentityOfOpen(Fd);
  if (!Opened || !(*Opened == Now)) return std::nullopt;
  ::posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  TContentHash Hash;
  std::string Block(1u << 20, '\0');
  for (;;) {
    const ssize_t N = ::read(Fd, Block.data(), Block.size());
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return std::nullopt;
    if (N == 0) break;
    Hash.Add(std::string_view(Block.data(), static_cast<size_t>(N)));
  }
  NoteOpenContent(Fd, Now, Hash);
  const std::optional<TFileIdentity> Read = IdentityOfOpen(Fd);
  if (!Read || !Read->Checksum) return std::nullopt;
  return Read->Checksum;
}

std::string FolderOf(const std::string& Path) {
  const std::string Folder = ExtractFilePath(Path);
  return Folder.empty() ? std::string(".") : Folder;
}

// The rename is already done when this runs, so a folder that can't be synced
// (some file systems refuse fsync on folders) is no reason to report a failure.
void SyncFolder(const std::string& Folder) {
  const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  while (::fsync(Fd) != 0 && errno == EINTR) {
  }
  ::close(Fd);
}

constexpr size_t TempSuffixLength = 6;

std::string RandomSuffix() {
  static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 Rng(
      std::random_device{}() ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<uint64_t>(::getpid()));
  std::string Suffix(TempSuffixLength, ' ');
  for (char& C : Suffix) C = Alphabet[Rng() % (sizeof Alphabet - 1)];
  return Suffix;
}

// What the file being replaced looks like, if there is one.
struct TTarget {
  bool Exists = false;
  struct stat St {};
};

TTarget InspectTarget(const std::string& Path) {
  TTarget T;
  if (::lstat(Path.c_str(), &T.St) == 0) {
    if (S_ISDIR(T.St.st_mode)) Fail(EISDIR);
    T.Exists = S_ISREG(T.St.st_mode);
  } else if (errno != ENOENT) {
    Fail(errno);
  }
  return T;
}

// ".<name>." for the temporary files of Target, the name shortened so that
// prefix and suffix don't push it past the file system's limit.
std::string TempPrefix(const std::string& Target) {
  std::string Name = ExtractFileName(Target);
  constexpr size_t Extra = 2 + TempSuffixLength;
  if (Name.size() + Extra > NAME_MAX) Name.resize(NAME_MAX - Extra);
  return "." + Name + ".";
}

// A save killed half-way leaves its temporary file behind. The next save of
// the same file removes such leftovers: ours, and old enough that no other
// save can still be writing them.
void RemoveStaleTemporaries(const std::string& Target) {
  const std::string Folder = ExtractFilePath(Target);
  const std::string Prefix = TempPrefix(Target);
  DIR* Dir = ::opendir(Folder.empty() ? "." : Folder.c_str());
  if (!Dir) return;
  const time_t Now = ::time(nullptr);
  while (const dirent* Entry = ::readdir(Dir)) {
    const std::string Name = Entry->d_name;
    if (Name.size() != Prefix.size() + TempSuffixLength || Name.compare(0, Prefix.size(), Prefix) != 0) continue;
    struct stat St {};
    if (::fstatat(::dirfd(Dir), Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(St.st_mode) && St.st_uid == ::geteuid() && Now - St.st_mtime > 60)
      ::unlinkat(::dirfd(Dir), Name.c_str(), 0);
  }
  ::closedir(Dir);
}

// The new file of a save, in the target's folder. Where the file system
// allows, it has no name until just before it takes the target's place, so
// that a save killed half-way leaves nothing behind; elsewhere it is a
// hidden file next to the target from the start. Removed again unless it was
// renamed into place.
class TTempFile {
 public:
  TTempFile(const std::string& Target, mode_t CreateMode) : FPrefix(ExtractFilePath(Target) + TempPrefix(Target)) {
    FFd = ::open(FolderOf(Target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, CreateMode);
    if (FFd >= 0) {
      // Named through /proc, the one way open to every user: without it,
      // the file would have to be named from the start.
      if (::access(ProcPath().c_str(), F_OK) == 0) return;
      ::close(FFd);
      FFd = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      Fail(errno);
    }
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
      FPath = FPrefix + RandomSuffix();
      FFd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, CreateMode);
      if (FFd >= 0) return;
      if (errno != EEXIST) break;
    }
    const int Err = errno;
    FPath.clear();
    Fail(Err);
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile() {
    if (FFd >= 0) ::close(FFd);
    if (!FPath.empty()) ::unlink(FPath.c_str());
  }
  int Fd() const { return FFd; }

  // A close can report a write the kernel could not complete (NFS,
  // quotas), so one comes before the file takes the target's place. An
  // unnamed file would go with its last descriptor: a second one is closed
  // instead, and the file is named only right before the rename, so that a
  // kill between the two is the one moment it could stay.
  void RenameTo(const std::string& Target) {
    const bool Unnamed = FPath.empty();
    const int Fd = Unnamed ? ::fcntl(FFd, F_DUPFD_CLOEXEC, 0) : FFd;
    if (Fd < 0) Fail(errno);
    if (!Unnamed) FFd = -1;
    if (::close(Fd) != 0 && errno != EINTR) Fail(errno);
    if (Unnamed) GiveName();
    if (::rename(FPath.c_str(), Target.c_str()) != 0) Fail(errno);
    FPath.clear();
    if (Unnamed) {
      ::close(FFd);
      FFd = -1;
    }
  }

 private:
  std::string ProcPath() const { return "/proc/self/fd/" + std::to_string(FFd); }

  void GiveName() {
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
      std::string Path = FPrefix + RandomSuffix();
      if (::linkat(AT_FDCWD, ProcPath().c_str(), AT_FDCWD, Path.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          (errno != EEXIST && ::linkat(FFd, "", AT_FDCWD, Path.c_str(), AT_EMPTY_PATH) == 0)) {
        FPath = std::move(Path);
        return;
      }
      if (errno != EEXIST) Fail(errno);
    }
    Fail(EEXIST);
  }

  std::string FPrefix;
  std::string FPath;  // empty while the file has no name
  int FFd = -1;
};

// Gives the temporary file the target's owner and group; false where the
// system doesn't let us.
bool KeepOwner(int Fd, const TTarget& Target) {
  struct stat Own {};
  if (::fstat(Fd, &Own) != 0) Fail(errno);
  if (Own.st_uid == Target.St.st_uid && Own.st_gid == Target.St.st_gid) return true;
  if (::fchown(Fd, Target.St.st_uid, Target.St.st_gid) == 0) return true;
  if (errno != EPERM) Fail(errno);
  // The group alone may still be ours to give.
  if (Own.st_gid != Target.St.st_gid) ::fchown(Fd, static_cast<uid_t>(-1), Target.St.st_gid);
  return false;
}

// Writes Bytes to a temporary file and renames it over Path.
void ReplaceFile(const std::string& Path, std::string_view Bytes, const TTarget& Target) {
  if (ExtractFileName(Path).empty()) Fail(Path.empty() ? ENOENT : EISDIR);
  TTempFile Temp(Path, Target.Exists ? 0600 : 0666);
  if (Target.Exists) {
    KeepOwner(Temp.Fd(), Target);
    if (::fchmod(Temp.Fd(), Target.St.st_mode & 07777) != 0) Fail(errno);
  }
  WriteAll(Temp.Fd(), Bytes);
  SyncFd(Temp.Fd());
  Temp.RenameTo(Path);
  SyncFolder(FolderOf(Path));
}

// The file a chain of symbolic links ends at, which need not exist yet.
std::string ResolveLinks(const std::string& FileName) {
  std::string Path = FileName;
  for (int Hops = 0; Hops < 40; ++Hops) {
    struct stat St {};
    if (::lstat(Path.c_str(), &St) != 0) {
      if (errno == ENOENT) return Path;
      Fail(errno);
    }
    if (!S_ISLNK(St.st_mode)) return Path;
    std::string Link(PATH_MAX, '\0');
    const ssize_t N = ::readlink(Path.c_str(), Link.data(), Link.size());
    if (N < 0) Fail(errno);
    Link.resize(static_cast<size_t>(N));
    Path = (!Link.empty() && Link[0] == PathDelim) ? Link : ExtractFilePath(Path) + Link;
  }
  Fail(ELOOP);
}

bool IsPermissionError(int Err) { return Err == EACCES || Err == EPERM; }

}  // namespace

// ---- The checksum ----

// Eight words at a time, each in a lane of its own, so that the multiplies
// of one lane wait on nothing in the others: near the speed of memory. Each
// word is folded into its lane by a multiply and a rotation, which depend on
// what the lane held, so that the order of the words counts.
namespace {

constexpr uint64_t HashFactor = 0x9E3779B97F4A7C15ull;

uint64_t Fold(uint64_t Lane, uint64_t Word) {
  const uint64_t X = (Lane ^ Word) * HashFactor;
  return (X << 29) | (X >> 35);
}

uint64_t Word(const unsigned char* P) {
  uint64_t W;
  std::memcpy(&W, P, sizeof W);
  return W;
}

uint64_t Avalanche(uint64_t X) {
  X ^= X >> 33;
  X *= 0xFF51AFD7ED558CCDull;
  X ^= X >> 33;
  X *= 0xC4CEB9FE1A85EC53ull;
  return X ^ (X >> 33);
}

}  // namespace

void TContentHash::Stripe(const unsigned char* P) {
  for (size_t i = 0; i < Lanes; ++i) FLane[i] = Fold(FLane[i], Word(P + 8 * i));
}

void TContentHash::Add(std::string_view Bytes) {
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  size_t Left = Bytes.size();
  FLength += Left;
  constexpr size_t StripeSize = sizeof FPart;
  if (FPartLength != 0) {
    const size_t Take = std::min(Left, StripeSize - FPartLength);
    if (Take != 0) std::memcpy(FPart + FPartLength, P, Take);
    FPartLength += Take;
    P += Take;
    Left -= Take;
    if (FPartLength < StripeSize) return;
    Stripe(FPart);
    FPartLength = 0;
  }
  // The lanes in locals: stores to members would have to wait on the loads
  // of the bytes, which may alias them as far as the compiler knows.
  uint64_t L[Lanes];
  std::memcpy(L, FLane, sizeof L);
  for (; Left >= StripeSize; P += StripeSize, Left -= StripeSize)
    for (size_t i = 0; i < Lanes; ++i) L[i] = Fold(L[i], Word(P + 8 * i));
  std::memcpy(FLane, L, sizeof L);
  if (Left != 0) std::memcpy(FPart, P, Left);
  FPartLength = Left;
}

uint64_t TContentHash::Value() const {
  uint64_t L[Lanes];
  std::memcpy(L, FLane, sizeof L);
  if (FPartLength != 0) {
    unsigned char Last[sizeof FPart] = {};
    std::memcpy(Last, FPart, FPartLength);
    for (size_t i = 0; i < Lanes; ++i) L[i] = Fold(L[i], Word(Last + 8 * i));
  }
  // The length tells bytes from the zeros that fill the last stripe.
  uint64_t H = Avalanche(FLength);
  for (size_t i = 0; i < Lanes; ++i) H = Fold(H, Avalanche(L[i]));
  return Avalanche(H);
}

// How much of a replaced file is freed at a time: a few milliseconds' work on ext4.
constexpr uint64_t ReleaseStretch = 16u << 20;

// How much of a large file is written back at a time.
constexpr uint64_t Stretch = 16u << 20;
// A large file's bytes go to the system from a thread of their own, a block
// at a time, while the caller makes the next: a write can wait on the
// disk's write-back for a tenth of a second or more, and the caller is the
// window. A file smaller than a stretch is written by the caller. The
// blocks are small for the reason a save's text blocks are
// (SaveBlockSize): the two the writer swaps are fresh memory at every save.
constexpr size_t WriterBlock = 1u << 20;
// How long a step of Settle waits at most for the disk.
constexpr std::chrono::milliseconds SettleWait{10};

struct TFileSave::TState {
  std::string FileName, Path;
  TTarget Target;
  std::unique_ptr<TTempFile> Temp;  // none when the save writes in place
  std::unique_ptr<TFd> InPlace;
  std::unique_ptr<TFd> Replaced;  // the old file once renamed over, while it is freed in stretches
  uint64_t ReplacedSize = 0;
  uint64_t InPlaceLength = 0;  // of the file written in place, as it stands
  uint64_t Size = 0;
  uint64_t Started = 0, Waited = 0;    // written back from here on, and waited for up to here
  std::unique_ptr<TAsyncFlush> Flush;  // once all is written back, for a large file
  bool Flushed = false;
  bool Overwriting = false;  // in place, the first old byte may be gone
  bool ZeroFilled = false;   // in place, room made with zeros after the old end
  struct stat Old {};        // of the file written in place, before anything changed it
  TContentHash Hash;         // of what was written

  // The writer's thread and what it shares with the caller. The caller
  // fills Filling and hands it over as Handed once the writer is idle; the
  // writer owns Started and Waited while it runs.
  struct TWriter {
    std::mutex Lock;
    std::condition_variable Changed;
    TScratchBytes Handed;
    bool Busy = false;    // Handed waits or is being written
    bool Finish = false;  // no more blocks: once all is written back, end
    bool Stop = false;    // dropped: end after the block being written
    bool Done = false;
    int Err = 0;  // the first failure; the writer ends with it
    std::thread Thread;
  };
  std::unique_ptr<TWriter> Writer;
  TScratchBytes Filling;
  uint64_t Written = 0;  // by the writer, up to the block it is on

  ~TState() {
    StopWriter();
    if (ZeroFilled && !Overwriting) CutBack();
  }

  void StopWriter() {
    if (!Writer) return;
    {
      std::lock_guard Hold(Writer->Lock);
      Writer->Stop = true;
    }
    Writer->Changed.notify_all();
    Writer->Thread.join();
  }

  void WriterLoop() {
    TWriter& W = *Writer;
    std::unique_lock Hold(W.Lock);
    for (;;) {
      W.Changed.wait(Hold, [&] { return W.Busy || W.Finish || W.Stop; });
      if (W.Stop) break;
      const bool Block = W.Busy;
      Hold.unlock();
      int Err = 0;
      try {
        if (Block) {
          WriteAll(Fd(), W.Handed.View());
          Written += W.Handed.Size();
          WriteBack(Written);
        } else {
          WaitWrittenBack(W);
        }
      } catch (const TSysFailure& E) {
        Err = E.Err;
      }
      Hold.lock();
      W.Busy = false;
      if (Err != 0) W.Err = Err;
      if (Err != 0 || !Block) W.Done = true;
      W.Changed.notify_all();
      if (W.Done) break;
    }
  }

  // The writer's last task: all it wrote on the disk, a stretch at a time
  // so that a drop in between is answered soon.
  void WaitWrittenBack(TWriter& W) {
    while (WaitStretch(Written)) {
      std::lock_guard Hold(W.Lock);
      if (W.Stop) return;
    }
  }

  // Starts the writer; false where the system gives no thread, and the
  // caller then writes on its own, as for a small file.
  bool StartWriter() {
    Writer = std::make_unique<TWriter>();
    Written = Size;
    Filling.Reserve(2 * WriterBlock);
    Writer->Handed.Reserve(2 * WriterBlock);
    try {
      Writer->Thread = std::thread([this] { WriterLoop(); });
    } catch (const std::system_error&) {
      Writer.reset();
      return false;
    }
    return true;
  }

  // Bytes for the writer.
  void Queue(std::string_view Bytes) {
    while (!Bytes.empty()) {
      if (Filling.Size() >= WriterBlock) HandOver(Forever);
      const size_t Part = std::min(Bytes.size(), 2 * WriterBlock - Filling.Size());
      Filling.Append(Bytes.substr(0, Part));
      Bytes.remove_prefix(Part);
    }
    if (Filling.Size() >= WriterBlock) HandOver(std::chrono::steady_clock::now());
  }

  using TUntil = std::chrono::steady_clock::time_point;
  static constexpr TUntil Forever = TUntil::max();

  // Waits until Ready holds, or until Until; false on the timeout.
  template <typename TReady>
  static bool WaitUntil(std::unique_lock<std::mutex>& Hold, TWriter& W, TUntil Until, TReady Ready) {
    if (Until == Forever) {
      W.Changed.wait(Hold, Ready);
      return true;
    }
    return W.Changed.wait_until(Hold, Until, Ready);
  }

  // Hands the filled block to the writer once it is idle, waiting until
  // Until; false while it is still busy. Raises the writer's failure.
  bool HandOver(TUntil Until) {
    TWriter& W = *Writer;
    std::unique_lock Hold(W.Lock);
    if (!WaitUntil(Hold, W, Until, [&] { return !W.Busy || W.Done; })) return false;
    if (W.Err != 0) Fail(W.Err);
    if (Filling.Size() == 0) return true;
    std::swap(Filling, W.Handed);
    Filling.Clear();
    W.Busy = true;
    Hold.unlock();
    W.Changed.notify_all();
    return true;
  }

  // Whether a write of a block now would not wait for the writer; waits
  // until Until for it.
  bool Ready(TUntil Until) {
    if (!Writer || Filling.Size() < WriterBlock) return true;
    return HandOver(Until);
  }

  // Hands over what is left and tells the writer to end once all of it is
  // on the disk, waiting until Until; false until it has. Raises the
  // writer's failure.
  bool DrainWriter(TUntil Until) {
    if (!Writer) return true;
    TWriter& W = *Writer;
    if (Filling.Size() != 0 && !HandOver(Until)) return false;
    {
      std::unique_lock Hold(W.Lock);
      if (!WaitUntil(Hold, W, Until, [&] { return !W.Busy || W.Done; })) return false;
      if (!W.Done && !W.Finish) {
        W.Finish = true;
        W.Changed.notify_all();
      }
      if (!WaitUntil(Hold, W, Until, [&] { return W.Done; })) return false;
    }
    W.Thread.join();
    const int Err = W.Err;
    Writer.reset();
    if (Err != 0) Fail(Err);
    return true;
  }

  [[noreturn]] void Failed(int Err) const {
    if (InPlace && Overwriting) FailDamaged(FileName, Err);
    FailCreate(FileName, Err);
  }

  int Fd() const { return Temp ? Temp->Fd() : InPlace->Get(); }

  // A large file goes to the disk while it is written, each stretch
  // started as soon as it is written and waited for one stretch later, so
  // that the flush at the end is short rather than one long wait. Only a
  // hint: its errors show up at that flush.
  void WriteBack(uint64_t End) {
    if (End - Started < Stretch) return;
    ::sync_file_range(Fd(), static_cast<off_t>(Started), static_cast<off_t>(End - Started), SYNC_FILE_RANGE_WRITE);
    if (Started > Waited) WaitFor(Started);
    Started = End;
  }

  // The old file's pages in the cache go back to the system before a large
  // save makes its own: the file is about to be replaced and the document's text
  // is in memory, and the new file is written into the pages just freed
  // rather than into ones the system has not handed out for a while (see
  // WaitFor). Only a hint: a file that can't be opened keeps its pages.
  void ForgetOldPages() {
    if (!Temp || !Target.Exists || !S_ISREG(Target.St.st_mode) || Target.St.st_size < static_cast<off_t>(Stretch))
      return;
    const int Old = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Old < 0) return;
    ::posix_fadvise(Old, 0, 0, POSIX_FADV_DONTNEED);
    ::close(Old);
  }

  // Waits for what was written up to Until to reach the disk, then lets
  // the system have its pages back: the next stretch is written into them
  // rather than into pages the system has not handed out for a while,
  // which on a virtual machine cost a fault of the host each, and the
  // saved file's stretches no longer push other files' pages out of the
  // cache. The document's text is in memory anyway.
  void WaitFor(uint64_t Until) {
    ::sync_file_range(Fd(), static_cast<off_t>(Waited), static_cast<off_t>(Until - Waited),
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    ::posix_fadvise(Fd(), static_cast<off_t>(Waited), static_cast<off_t>(Until - Waited), POSIX_FADV_DONTNEED);
    Waited = Until;
  }

  // Starts what is left up to End and waits for one more stretch; false
  // once all of it has reached the disk. The write-back's own errors are
  // the flush's to report.
  bool WaitStretch(uint64_t End) {
    if (Started < End) {
      ::sync_file_range(Fd(), static_cast<off_t>(Started), static_cast<off_t>(End - Started), SYNC_FILE_RANGE_WRITE);
      Started = End;
    }
    if (Waited >= End) return false;
    WaitFor(std::min(End, Waited + Stretch));
    return true;
  }

  // A stretch of the write-back, then a while of the flush; false once all
  // that was written has reached the disk.
  bool SettleStretch() { return WaitStretch(Size) || CutStep() || FlushStep(); }

  // The file system frees the blocks of a replaced file inside rename(), or
  // inside the close of its last descriptor: a whole second for a file of
  // gigabytes. Held open across the rename, the old file is freed here
  // instead, a stretch at a time. Only where no one can see it shrink: no
  // other name, and no other descriptor or mapping, which a write lease
  // proves (refused while any other open of the file exists).
  void HoldReplaced() {
    if (!Target.Exists || Target.St.st_size < static_cast<off_t>(ReleaseStretch)) return;
    // Non-blocking: a file someone holds a lease on is left alone rather
    // than waited for.
    auto Fd = std::make_unique<TFd>(::open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat St {};
    if (Fd->Get() < 0 || ::fstat(Fd->Get(), &St) != 0) return;
    if (St.st_dev != Target.St.st_dev || St.st_ino != Target.St.st_ino) return;
    Replaced = std::move(Fd);
    ReplacedSize = static_cast<uint64_t>(St.st_size);
  }

  // After the rename: whether the old file is ours alone to free.
  void CheckReplaced() {
    if (!Replaced) return;
    struct stat St {};
    const bool Alone =
        ::fstat(Replaced->Get(), &St) == 0 && St.st_nlink == 0 && ::fcntl(Replaced->Get(), F_SETLEASE, F_WRLCK) == 0;
    if (Alone) ::fcntl(Replaced->Get(), F_SETLEASE, F_UNLCK);
    // Someone else's descriptor keeps the blocks until they close it; our
    // close then costs nothing.
    if (!Alone) Replaced.reset();
  }

  // Frees one more stretch of the old file; false once it is gone.
  // Failures only mean the rest is freed at the close.
  bool ReleaseOld() {
    if (!Replaced) return false;
    ReplacedSize = ReplacedSize > ReleaseStretch ? ReplacedSize - ReleaseStretch : 0;
    if (::ftruncate(Replaced->Get(), static_cast<off_t>(ReplacedSize)) != 0) ReplacedSize = 0;
    if (ReplacedSize == 0) Replaced.reset();
    return Replaced != nullptr;
  }

  // The flush of a large file runs beside the caller, which looks in on it
  // a few milliseconds at a time. Commit's own flush then finds nothing
  // left to do.
  bool FlushStep() {
    if (Flushed || Size < Stretch) return false;
    if (!Flush) {
      Flush = std::make_unique<TAsyncFlush>();
      if (!Flush->Start(Fd())) {
        Flushed = true;
        return false;
      }
    }
    const std::optional<int> Result = Flush->Finished(SettleWait);
    if (Result && *Result != 0) Fail(*Result);
    Flushed = Result.has_value();
    return !Flushed;
  }

  void OpenInPlace() {
    InPlace = std::make_unique<TFd>(::open(Path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (InPlace->Get() < 0) Fail(errno);
    if (::fstat(InPlace->Get(), &Old) != 0) Fail(errno);
    InPlaceLength = static_cast<uint64_t>(Old.st_size);
  }

  // What a refused reservation added goes again, and the old file keeps its
  // length and its time. Failures here change nothing the user relies on.
  void CutBack() {
    if (::ftruncate(InPlace->Get(), Old.st_size) != 0) return;
    InPlaceLength = static_cast<uint64_t>(Old.st_size);
    const timespec Times[2] = {{0, UTIME_OMIT}, Old.st_mtim};
    ::futimens(InPlace->Get(), Times);
  }

  // Written in place, the new bytes overwrite the old ones, so a disk that
  // fills up half-way would leave neither. The room is taken first: blocks
  // allocated beyond the end (a write past the end would only make a hole),
  // or where the file system can't, real zeros after the old end. The file
  // size limit is no part of either, and is checked on its own.
  void Reserve(uint64_t Length) {
    if (!InPlace || Overwriting || ZeroFilled) return;
    rlimit Limit{};
    if (::getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY && Length > Limit.rlim_cur)
      Fail(EFBIG);
    if (Length == 0) return;
    const int Fd = InPlace->Get();
    int Result;
    while ((Result = ::fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(Length))) != 0 && errno == EINTR) {
    }
    if (Result == 0) return;
    const int Err = errno;
    if (Err != EOPNOTSUPP && Err != ENOSYS && Err != EINVAL) {
      // Some file systems keep what they could allocate before they ran out.
      struct stat Now {};
      if (::fstat(Fd, &Now) == 0 && Now.st_blocks > Old.st_blocks) CutBack();
      Fail(Err);
    }
    if (Length <= InPlaceLength) return;
    ZeroFilled = true;
    const std::string Zeros(std::min<uint64_t>(Length - InPlaceLength, 1u << 20), '\0');
    for (uint64_t At = InPlaceLength; At < Length;) {
      const ssize_t N =
          ::pwrite(Fd, Zeros.data(), std::min<uint64_t>(Length - At, Zeros.size()), static_cast<off_t>(At));
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) {
        const int WriteErr = N < 0 ? errno : ENOSPC;
        CutBack();
        ZeroFilled = false;
        Fail(WriteErr);
      }
      At += static_cast<uint64_t>(N);
    }
    InPlaceLength = Length;
  }

  // The state the save left, with the checksum of its bytes, for the
  // identities read later.
  void NoteWritten(const struct stat& St) const {
    if (Hash.Length() == static_cast<uint64_t>(St.st_size)) NoteState(IdentityOfStat(St), Hash.Value());
  }

  // A file written in place that becomes much shorter is cut a stretch at
  // a time once all its new bytes are written, for the same reason as a
  // replaced file is freed in stretches; Commit cuts the rest.
  bool CutStep() {
    if (!InPlace || InPlaceLength < Size + ReleaseStretch) return false;
    InPlaceLength -= ReleaseStretch;
    if (::ftruncate(InPlace->Get(), static_cast<off_t>(InPlaceLength)) != 0) Fail(errno);
    return true;
  }

  // A temporary file with the target's owner, group and mode; none where
  // the owner can't be kept or the folder can't take one.
  void MakeTemporary() {
    if (ExtractFileName(Path).empty()) Fail(Path.empty() ? ENOENT : EISDIR);
    try {
      // A new file gets 0666 less the umask (or the folder's default ACL)
      // from the kernel itself; an existing file's mode is applied once the
      // owner is settled, and until then no one else can read the file.
      auto Made = std::make_unique<TTempFile>(Path, Target.Exists ? 0600 : 0666);
      if (Target.Exists) {
        if (!KeepOwner(Made->Fd(), Target)) return;
        // After fchown, which may clear set-id bits.
        if (::fchmod(Made->Fd(), Target.St.st_mode & 07777) != 0) Fail(errno);
      }
      Temp = std::move(Made);
    } catch (const TSysFailure& E) {
      // A folder we may not write to, holding a file we may.
      if (!Target.Exists || !IsPermissionError(E.Err)) throw;
    }
  }
};

TFileSave::TFileSave(const std::string& FileName) : F(std::make_unique<TState>()) {
  F->FileName = FileName;
  try {
    F->Path = ResolveLinks(FileName);
    F->Target = InspectTarget(F->Path);
    // A rename needs only the folder's permission, so the file's own is
    // asked first: a file the user may not write is refused as a direct
    // write would refuse it. With the effective ids, as open() checks; root
    // keeps its rights. No trial open: it would block on a FIFO and wake
    // file watchers.
    if (F->Target.Exists && ::faccessat(AT_FDCWD, F->Path.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);
    // Replacing one of several names would split it from the others.
    if (!F->Target.Exists || F->Target.St.st_nlink <= 1) F->MakeTemporary();
    if (!F->Temp) F->OpenInPlace();
    F->ForgetOldPages();
  } catch (const TSysFailure& E) {
    FailCreate(FileName, E.Err);
  }
}

TFileSave::~TFileSave() = default;

bool TFileSave::InPlace() const { return F->InPlace != nullptr; }

void TFileSave::Reserve(uint64_t Length) {
  try {
    F->Reserve(Length);
  } catch (const TSysFailure& E) {
    F->Failed(E.Err);
  }
}

void TFileSave::Write(std::string_view Bytes) {
  try {
    if (F->InPlace) F->Overwriting = true;
    F->Hash.Add(Bytes);
    if (F->Writer || (F->Size + Bytes.size() >= Stretch && F->StartWriter())) {
      F->Queue(Bytes);
      F->Size += Bytes.size();
      return;
    }
    WriteAll(F->Fd(), Bytes);
    F->Size += Bytes.size();
    F->WriteBack(F->Size);
  } catch (const TSysFailure& E) {
    F->Failed(E.Err);
  }
}

bool TFileSave::Ready(std::chrono::nanoseconds Wait) {
  try {
    return F->Ready(std::chrono::steady_clock::now() + Wait);
  } catch (const TSysFailure& E) {
    F->Failed(E.Err);
  }
}

bool TFileSave::Settle() {
  try {
    // The writer's end is a step of its own.
    if (F->Writer) {
      F->DrainWriter(std::chrono::steady_clock::now() + SettleWait);
      return true;
    }
    return F->SettleStretch();
  } catch (const TSysFailure& E) {
    F->Failed(E.Err);
  }
}

bool TFileSave::Release() { return F->ReleaseOld(); }

// In place, the file is overwritten first and cut to length after, so that
// a failure part way still finds the old bytes beyond the new ones rather
// than an emptied file, and rewriting blocks the file already owns doesn't
// need free space.
void TFileSave::Commit() {
  try {
    F->DrainWriter(TState::Forever);
    if (F->Temp) {
      SyncFd(F->Temp->Fd());
      struct stat Mine {};
      if (::fstat(F->Temp->Fd(), &Mine) != 0) Fail(errno);
      F->HoldReplaced();
      try {
        F->Temp->RenameTo(F->Path);
      } catch (...) {
        F->Replaced.reset();  // still the file in place
        throw;
      }
      F->CheckReplaced();
      SyncFolder(FolderOf(F->Path));
      RemoveStaleTemporaries(F->Path);
      // The rename gave the file a new change time.
      struct stat St {};
      if (::stat(F->Path.c_str(), &St) == 0 && St.st_dev == Mine.st_dev && St.st_ino == Mine.st_ino) F->NoteWritten(St);
    } else {
      if (::ftruncate(F->InPlace->Get(), static_cast<off_t>(F->Size)) != 0) Fail(errno);
      SyncFd(F->InPlace->Get());
      struct stat St {};
      if (::fstat(F->InPlace->Get(), &St) == 0) F->NoteWritten(St);
      F->InPlace->Close();
    }
  } catch (const TSysFailure& E) {
    F->Failed(E.Err);
  }
}

namespace {

// A large buffer filled at once is faulted in far faster in huge pages; the
// advice is a hint, and a kernel without them simply ignores it.
void ReserveForLargeRead(std::string& Bytes, size_t Size) {
  constexpr size_t HugePage = 2 * 1024 * 1024;
  Bytes.reserve(Size);
  if (Size < 4 * HugePage) return;
  const auto Begin = reinterpret_cast<uintptr_t>(Bytes.data());
  const uintptr_t First = (Begin + HugePage - 1) & ~(HugePage - 1);
  const uintptr_t Last = (Begin + Size) & ~(HugePage - 1);
  if (Last > First) ::madvise(reinterpret_cast<void*>(First), Last - First, MADV_HUGEPAGE);
}

}  // namespace

std::string ReadFileBytes(const std::string& FileName) {
  TFileReader File(FileName);
  // One byte past the size lets the read that sees the end land in the same
  // buffer; the size is only a hint, as the file may change while read.
  std::string Bytes;
  const size_t Expected = File.Regular() && File.Size() > 0 ? static_cast<size_t>(File.Size()) + 1 : 64 * 1024;
  // Room beyond it becomes the document's first gap for typing (never
  // touched until then).
  ReserveForLargeRead(Bytes, Expected + Expected / 16 + 64 * 1024);
  Bytes.resize(Expected);
  size_t Used = 0;
  for (;;) {
    if (Used == Bytes.size()) Bytes.resize(Bytes.size() * 2);
    const size_t N = File.Read(Bytes.data() + Used, Bytes.size() - Used);
    if (N == 0) break;
    Used += N;
  }
  Bytes.resize(Used);
  return Bytes;
}

void WriteFileAtomic(const std::string& FileName, std::string_view Bytes) {
  try {
    ReplaceFile(FileName, Bytes, InspectTarget(FileName));
  } catch (const TSysFailure& E) {
    FailCreate(FileName, E.Err);
  }
}

void SaveFileSafely(const std::string& FileName, std::string_view Bytes) {
  TFileSave Save(FileName);
  Save.Reserve(Bytes.size());
  Save.Write(Bytes);
  Save.Commit();
}

std::optional<TFileIdentity> ReadFileIdentity(const std::string& FileName) {
  struct stat St {};
  // A folder or a device in the file's place is no file to reload or keep.
  if (FileName.empty() || ::stat(FileName.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return std::nullopt;
  return WithChecksum(IdentityOfStat(St));
}

bool SameFileState(const std::string& FileName, const std::optional<TFileIdentity>& Known,
                   const std::optional<TFileIdentity>& Now) {
  if (!Known || !Now) return Known.has_value() == Now.has_value();
  if (*Known == *Now) return true;
  TFileIdentity Moved = *Known;
  Moved.ChangedNs = Now->ChangedNs;
  if (!(Moved == *Now) || !Known->Checksum) return false;
  const std::optional<uint64_t> Checksum = Now->Checksum ? Now->Checksum : ChecksumOfFile(FileName, *Now);
  return Checksum == Known->Checksum;
}

TDiskCheck RealDiskCheck() {
  return {.Identity = [](const std::string& FileName) { return ReadFileIdentity(FileName); },
          .Same = [](const std::string& FileName, const std::optional<TFileIdentity>& Known,
                     const std::optional<TFileIdentity>& Now) { return SameFileState(FileName, Known, Now); }};
}

TFileKind FileKindOf(const std::string& Name) {
  struct stat St {};
  if (Name.empty() || ::stat(Name.c_str(), &St) != 0) return TFileKind::None;
  if (S_ISREG(St.st_mode)) return TFileKind::File;
  return S_ISDIR(St.st_mode) ? TFileKind::Folder : TFileKind::Other;
}

bool FolderWritable(const std::string& Folder) { return !Folder.empty() && ::access(Folder.c_str(), W_OK | X_OK) == 0; }

std::string HomeFolder() {
  const char* Home = std::getenv("HOME");
  if (!Home || Home[0] != PathDelim) {
    const passwd* Entry = ::getpwuid(::getuid());
    Home = Entry ? Entry->pw_dir : nullptr;
  }
  return Home && Home[0] == PathDelim ? std::string(Home) : std::string();
}

TFileReader::TFileReader(const std::string& FileName) : FFileName(FileName) {
  FFd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (FFd < 0) FailOpen(FileName, errno);
  struct stat St {};
  const int Err = ::fstat(FFd, &St) != 0 ? errno : S_ISDIR(St.st_mode) ? EISDIR : 0;
  if (Err != 0) {
    // Raised from the constructor, the destructor won't close it.
    ::close(FFd);
    FailOpen(FileName, Err);
  }
  FRegular = S_ISREG(St.st_mode);
  if (FRegular) FSize = static_cast<uint64_t>(St.st_size);
}

TFileReader::~TFileReader() { ::close(FFd); }

size_t TFileReader::Read(char* Into, size_t Length) {
  for (;;) {
    const ssize_t N = ::read(FFd, Into, Length);
    if (N >= 0) return static_cast<size_t>(N);
    if (errno != EINTR) FailOpen(FFileName, errno);
  }
}

void TFileReader::Rewind() {
  if (::lseek(FFd, 0, SEEK_SET) != 0) FailOpen(FFileName, errno);
}

std::optional<TFileIdentity> TFileReader::Identity() const { return IdentityOfOpen(FFd); }

void TFileReader::NoteContent(const TFileIdentity& Since, const TContentHash& Hash) const {
  NoteOpenContent(FFd, Since, Hash);
}

TFileIdentity IdentityOfStat(const struct stat& St) {
  TFileIdentity Id;
  Id.Device = static_cast<uint64_t>(St.st_dev);
  Id.Inode = static_cast<uint64_t>(St.st_ino);
  Id.Size = static_cast<int64_t>(St.st_size);
  Id.ModifiedNs = static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
  Id.ChangedNs = static_cast<int64_t>(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec;
  return Id;
}

}  // namespace orvane
