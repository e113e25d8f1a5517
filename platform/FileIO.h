#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
// temporary file beside the target, or the target itself where one can't be
// used) and changes nothing the user sees; Write adds bytes; Commit flushes
// them and puts them in place. Dropped before Commit, the temporary file
// goes and the old file stays whole; a save in place can't be taken back
// once it has written. Each raises EFCreateError naming the file.
class TFileSave {
 public:
  explicit TFileSave(const std::string& FileName);
  ~TFileSave();
  TFileSave(const TFileSave&) = delete;
  TFileSave& operator=(const TFileSave&) = delete;
  bool InPlace() const;
  void Write(std::string_view Bytes);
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

// What tells one state of a file on disk from another: a replaced file has
// another inode, an edited one another size or modification time.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedNs = 0;  // nanoseconds since the epoch

  bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file FileName names now, links followed; no value when
// no regular file is there.
std::optional<TFileIdentity> ReadFileIdentity(const std::string& FileName);
