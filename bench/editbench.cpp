// Replace All as the editor runs it: the file read into a text buffer as the
// loader reads it (not timed), then the find bar's count of what the undo
// step would keep and the replacement in place as one undo step (timed
// together: what the user waits for), then its undo and its redo, each
// timed; the text after the redo is written to OUT. Memory: the peak RSS
// from the replacement to the redo, above the program's RSS before it read
// the file (the empty editor), against the new document's size. One line
// of JSON: {"ms":..., "cpu_ms":..., "undo_ms":..., "redo_ms":...,
// "undo_bytes":..., "matches":..., "peak_mib":..., "doc_mib":...}.
//
//   editbench replace FILE WORD REPLACEMENT OUT
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "BenchClock.h"
#include "QtEditModel.h"
#include "TextBuffer.h"
#include "TextSearch.h"

using namespace orvane;

namespace {

bool Load(const char* Name, TTextBuffer& Buffer) {
  const int Fd = open(Name, O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  constexpr size_t Chunk = 4u << 20;
  for (;;) {
    char* Room = Buffer.Room(Chunk);
    const ssize_t N = read(Fd, Room, Chunk);
    if (N < 0) return close(Fd), false;
    if (N == 0) break;
    Buffer.AppendText(Room, static_cast<size_t>(N));
  }
  close(Fd);
  Buffer.EndBuild(TLineBreak::LF, {});
  return true;
}

// A line of /proc/self/status, in KiB; -1 where it can't be read.
long StatusKiB(const char* Key) {
  FILE* Status = std::fopen("/proc/self/status", "r");
  if (!Status) return -1;
  char Line[256];
  long Value = -1;
  const size_t Length = std::strlen(Key);
  while (std::fgets(Line, sizeof Line, Status))
    if (std::strncmp(Line, Key, Length) == 0 && Line[Length] == ':')
      Value = std::strtol(Line + Length + 1, nullptr, 10);
  std::fclose(Status);
  return Value;
}

// The peak RSS starts again from the current one.
void ResetPeak() {
  const int Fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (Fd < 0) return;
  [[maybe_unused]] const ssize_t Ignored = write(Fd, "5", 1);
  close(Fd);
}

bool Save(const char* Name, const TTextBuffer& Buffer) {
  const int Fd = open(Name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (Fd < 0) return false;
  bool Failed = false;
  for (const TTextPiece& Piece : Buffer.Pieces(0, Buffer.Size()))
    for (size_t Done = 0; Done < Piece.Text.size() && !Failed;) {
      const ssize_t N = write(Fd, Piece.Text.data() + Done, Piece.Text.size() - Done);
      if (N <= 0) Failed = true;
      Done += N > 0 ? static_cast<size_t>(N) : 0;
    }
  return close(Fd) == 0 && !Failed;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6 || std::string_view(argv[1]) != "replace") {
    std::fprintf(stderr, "usage: editbench replace FILE WORD REPLACEMENT OUT\n");
    return 2;
  }
  const long EmptyKiB = StatusKiB("VmRSS");
  TTextBuffer Buffer;
  if (!Load(argv[2], Buffer)) {
    std::fprintf(stderr, "editbench: can't read %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  TQtEditModel Model;
  Model.SetBuffer(&Buffer);
  // A listener, as the view is: the changes are told in runs.
  size_t Told = 0;
  Model.OnTextChanged = [&Told](size_t, std::string_view Removed, size_t) { Told += Removed.size(); };
  TSearchOptions Options;
  Options.MatchCase = true;
  TTextSearch Search;
  if (!Search.Compile(argv[3], Options)) {
    std::fprintf(stderr, "editbench: %s\n", Search.Error().c_str());
    return 1;
  }
  ResetPeak();
  auto Start = std::chrono::steady_clock::now();
  const double Cpu = CpuMs();
  TBufferTextSource Source(Buffer);
  TQtReplaceAllCost Cost;
  TReplaceAllRun Counting(Search, Source, argv[4], TReplaceAllRun::TTarget::Copy,
                          [&Cost](const TTextEdit& Edit) { Cost.Add(Edit); });
  while (!Counting.Step(SIZE_MAX)) {
  }
  const auto Result = Model.ReplaceAll(Search, argv[4], Cost.Bytes() <= Model.UndoLimit());
  const double Ms = MsSince(Start), Cpu2 = CpuMs() - Cpu;
  if (!Result.Error.empty()) {
    std::fprintf(stderr, "editbench: %s\n", Result.Error.c_str());
    return 1;
  }
  const size_t UndoBytes = Model.UndoBytes();
  Start = std::chrono::steady_clock::now();
  Model.Undo();
  const double UndoMs = MsSince(Start);
  Start = std::chrono::steady_clock::now();
  Model.Redo();
  const double RedoMs = MsSince(Start);
  const long PeakKiB = StatusKiB("VmHWM");
  if (!Save(argv[5], Buffer)) {
    std::fprintf(stderr, "editbench: can't write %s: %s\n", argv[5], std::strerror(errno));
    return 1;
  }
  std::printf(
      "{\"ms\":%.1f,\"cpu_ms\":%.1f,\"undo_ms\":%.1f,\"redo_ms\":%.1f,\"undo_bytes\":%zu,\"matches\":%zu,"
      "\"peak_mib\":%.1f,\"doc_mib\":%.1f}\n",
      Ms, Cpu2, UndoMs, RedoMs, UndoBytes, Result.Replaced, (PeakKiB - EmptyKiB) / 1024.0,
      static_cast<double>(Buffer.Size()) / (1 << 20));
  return 0;
}
