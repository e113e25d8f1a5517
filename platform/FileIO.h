#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace orvane {

// The whole content of a file. Raises EFOpenError "Cannot open file <name>"
// followed by the system's reason (a folder, a missing or unreadable file).
std::string ReadFileBytes(const std::string& FileName);

// Replaces FileName's content with Bytes in one atomic step: a temporary
// file in the same folder, flushed, renamed over the target with the
// target's permissions. A failure leaves the old file whole and no temporary
// file behind. Raises EFCreateError "Cannot create file <name>" followed by
// the system's reason.
void WriteFileAtomic(const std::string& FileName, std::string_view Bytes);

// A document save: like WriteFileAtomic, following a symbolic link to the
// file it names (the link stays a link). A file the user has no right to
// write is refused with the system's reason, however the folder stands. Where a temporary file can't be
// used (the folder is not writable but the file is, the file has other hard
// links, or its owner can't be kept) it writes the file in place.
void SaveFileSafely(const std::string& FileName, std::string_view Bytes);

// SaveFileSafely in pieces. The constructor settles where the bytes go (a
// temporary file beside the target, unnamed until Commit where the file
// system allows, or the target itself where one can't be used) and changes
// nothing the user sees; Write adds bytes; Commit flushes them and puts them
// in place. Dropped before Commit, the temporary file goes and the old file
// stays whole; a save in place can't be taken back once it has written.
// Each raises EFCreateError naming the file; a failure in place after the
// first old byte was overwritten adds that the file on disk is now damaged.
class TFileSave {
 public:
  explicit TFileSave(const std::string& FileName);
  ~TFileSave();
  TFileSave(const TFileSave&) = delete;
  TFileSave& operator=(const TFileSave&) = delete;
  bool InPlace() const;
  // For a save in place, before the first Write: makes sure the disk holds
  // room for the whole new file of Length bytes, so that a full disk, a
  // quota or the file size limit fails the save while the old bytes are
  // still whole. Nothing for a save to a temporary file.
  void Reserve(uint64_t Length);
  // A large file's bytes are written by a thread of the save's own while
  // the caller goes on; a failure of it is raised by the next call.
  void Write(std::string_view Bytes);
  // Whether a Write of a block now would go on at once rather than wait
  // for the disk; waits up to Wait for that. A caller working in slices
  // asks before each block.
  bool Ready(std::chrono::nanoseconds Wait);
  // Waits for one more stretch of what was written to reach the disk, then
  // for a few milliseconds of the flush that makes it last; false once all
  // of it has. Called until false before Commit, it leaves Commit only a
  // short flush, so that a caller working in slices never waits long. A
  // failed flush raises EFCreateError here.
  bool Settle();
  void Commit();
  // Frees another stretch of the file Commit replaced; false once nothing
  // is left. The file system would otherwise free a large file's blocks
  // in one go, inside the rename or at the last close. Done only where no
  // other name or descriptor still shows that file; dropped early, the
  // rest goes at once.
  bool Release();

 private:
  struct TState;
  std::unique_ptr<TState> F;
};

// A fast checksum of bytes fed in pieces of any size; the same bytes give
// the same value however they are cut. Not for security: it tells a file's
// bytes from the ones it held before.
class TContentHash {
 public:
  void Add(std::string_view Bytes);
  uint64_t Value() const;
  uint64_t Length() const { return FLength; }

 private:
  static constexpr size_t Lanes = 8;
  void Stripe(const unsigned char* P);
  uint64_t FLane[Lanes] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char FPart[Lanes * 8] = {};
  size_t FPartLength = 0;
  uint64_t FLength = 0;
};

// What tells one state of a file on disk from another: a replaced file has
// another inode, an edited one another size or modification time, and any
// change at all another change time, which no program can set back.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedNs = 0;  // nanoseconds since the epoch
  int64_t ChangedNs = 0;   // the inode's change time, likewise
  // The checksum (TContentHash) of the bytes, where this process read or
  // wrote the file whole in this very state; not part of the identity.
  std::optional<uint64_t> Checksum = std::nullopt;

  bool operator==(const TFileIdentity& Other) const {
    return Device == Other.Device && Inode == Other.Inode && Size == Other.Size && ModifiedNs == Other.ModifiedNs &&
           ChangedNs == Other.ChangedNs;
  }
};

// The identity of the file FileName names now, links followed; no value when
// no regular file is there.
std::optional<TFileIdentity> ReadFileIdentity(const std::string& FileName);
// The identity a stat() or fstat() gave, without a checksum.
TFileIdentity IdentityOfStat(const struct stat& St);

// Whether the file FileName, found as Now, still holds what it held as
// Known (no value: no file). A change of the change time alone (a chmod, a
// new link, or bytes written with the old time set back) counts only when
// the bytes differ: those read or written here (Known's checksum) against
// the file's now, read once; without a checksum it counts.
bool SameFileState(const std::string& FileName, const std::optional<TFileIdentity>& Known,
                   const std::optional<TFileIdentity>& Now);

// How a caller sees a file on disk: its identity now, and whether a known
// state is still what the disk holds (SameFileState). RealDiskCheck reads
// the disk; a test may stand in for it.
struct TDiskCheck {
  std::function<std::optional<TFileIdentity>(const std::string& FileName)> Identity;
  std::function<bool(const std::string& FileName, const std::optional<TFileIdentity>& Known,
                     const std::optional<TFileIdentity>& Now)>
      Same;
};
TDiskCheck RealDiskCheck();

// What stands under a name, links followed.
enum class TFileKind { None, File, Folder, Other };
TFileKind FileKindOf(const std::string& Name);

// Whether the current user may create files in Folder.
bool FolderWritable(const std::string& Folder);

// The user's home folder: $HOME where it is an absolute path, else the one
// the user database names; empty when neither is.
std::string HomeFolder();

// A file open for reading. Opening raises EFOpenError "Cannot open file
// <name>" with the system's reason (a folder, a missing or unreadable file),
// as each later read does.
class TFileReader {
 public:
  explicit TFileReader(const std::string& FileName);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;
  // A regular file, which can be read again from its start; anything else
  // (a pipe) can be read only once.
  bool Regular() const { return FRegular; }
  // A regular file's size when it was opened; only a hint, as the file may
  // change while read.
  uint64_t Size() const { return FSize; }
  // Up to Length bytes at the current position; 0 at the end.
  size_t Read(char* Into, size_t Length);
  void Rewind();
  // The identity of the open file now; no value for anything but a regular
  // file.
  std::optional<TFileIdentity> Identity() const;
  // The file, found as Since before its first byte was read, was read whole
  // into Hash: later identities of that state carry the checksum. Nothing
  // when the file changed meanwhile or Hash did not cover all of it.
  void NoteContent(const TFileIdentity& Since, const TContentHash& Hash) const;

 private:
  std::string FFileName;
  int FFd = -1;
  bool FRegular = false;
  uint64_t FSize = 0;
};

}  // namespace orvane
