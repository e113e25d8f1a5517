#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace orvane {

// A flush of a file to the disk that the kernel runs by itself while the
// caller goes on (Linux asynchronous I/O): the flush of a large file, or of
// a small one behind a busy disk, can take a second, which no slicing can
// shorten. One context serves the process; each flush finds its own result,
// whichever caller's wait the kernel happened to report it to. A flush
// dropped before it finished completes on its own, and its result is
// thrown away.
class TAsyncFlush {
 public:
  TAsyncFlush() = default;
  ~TAsyncFlush();
  TAsyncFlush(const TAsyncFlush&) = delete;
  TAsyncFlush& operator=(const TAsyncFlush&) = delete;

  // Starts flushing the file open as Fd: its data and, unless DataOnly, all
  // of its metadata too (fdatasync against fsync). False where the system
  // can't (no asynchronous I/O, or too much of it already running): the
  // caller then flushes another way.
  bool Start(int Fd, bool DataOnly = false);
  // Waits up to Wait for the flush started last; no value while it runs,
  // else 0 or its error. The kernel reports a failed write-back to one flush
  // only, so a later flush would say nothing of it.
  std::optional<int> Finished(std::chrono::nanoseconds Wait);
  bool Running() const { return FSerial != 0; }

 private:
  uint64_t FSerial = 0;  // of the flush running, 0 when none
};

}  // namespace orvane
