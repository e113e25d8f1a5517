// The text search on a file held in memory, as the editor holds a document:
// the file is read first and its lines counted (not timed), into pieces of
// 4 MiB, so that every seam is crossed as in a buffer of blocks; then one
// each search, or the Replace All, is timed and printed as JSON: {"ms":..., "matches":...}.
//
//   searchbench find FILE F:PATTERN|iF:PATTERN|P:REGEX...   (one line each:
//     the kind, then the JSON; F: match case, iF: any case, P: a regular
//     expression)
//   searchbench replace FILE WORD REPLACEMENT OUT
#include "BenchClock.h"
#include "TextSearch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace orvane;

namespace {

constexpr size_t PieceBytes = 4u << 20;

struct TLoaded {
  std::unique_ptr<char[]> Bytes;
  size_t Size = 0, Lines = 0;
  std::vector<std::string_view> Pieces;
};

bool Load(const char* Name, TLoaded& Out) {
  const int Fd = open(Name, O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  const off_t Size = lseek(Fd, 0, SEEK_END);
  if (Size < 0 || lseek(Fd, 0, SEEK_SET) != 0) return close(Fd), false;
  Out.Size = static_cast<size_t>(Size);
  Out.Bytes.reset(new char[Out.Size + 1]);
  for (size_t Done = 0; Done < Out.Size;) {
    const ssize_t N = read(Fd, Out.Bytes.get() + Done, Out.Size - Done);
    if (N <= 0) return close(Fd), false;
    Done += static_cast<size_t>(N);
  }
  close(Fd);
  // The lines counted, as a loader indexes them: every page read once
  // before the timed work, as in the editor's document.
  size_t Lines = 0;
  for (const char* P = Out.Bytes.get();
       (P = static_cast<const char*>(std::memchr(P, '\n', Out.Size - (P - Out.Bytes.get())))) != nullptr; ++P)
    ++Lines;
  Out.Lines = Lines;
  for (size_t At = 0; At < Out.Size; At += PieceBytes)
    Out.Pieces.emplace_back(Out.Bytes.get() + At, std::min(PieceBytes, Out.Size - At));
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: searchbench find FILE F:PATTERN|iF:PATTERN|P:REGEX...\n"
               "       searchbench replace FILE WORD REPLACEMENT OUT\n");
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) return Usage();
  const std::string Mode = argv[1];
  TLoaded Text;
  if (!Load(argv[2], Text)) {
    std::fprintf(stderr, "searchbench: can't read %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  const TPieceSource Source(Text.Pieces);
  if (Mode == "find") {
    // Each SEARCH is KIND:PATTERN, KIND one of F (match case), iF (any
    // case) and P (a regular expression, match case): one line of JSON each.
    for (int I = 3; I < argc; ++I) {
      const std::string Argument = argv[I];
      const size_t Colon = Argument.find(':');
      if (Colon == std::string::npos) return Usage();
      const std::string Kind = Argument.substr(0, Colon), Pattern = Argument.substr(Colon + 1);
      TSearchOptions Options;
      Options.MatchCase = Kind != "iF";
      Options.RegularExpression = Kind == "P";
      if (Kind != "F" && Kind != "iF" && Kind != "P") return Usage();
      const auto Start = std::chrono::steady_clock::now();
      const double Cpu = CpuMs();
      TTextSearch Search;
      if (!Search.Compile(Pattern, Options)) {
        std::fprintf(stderr, "searchbench: %s\n", Search.Error().c_str());
        return 1;
      }
      // Find next from the start, in slices of 16 MiB as a window would run it.
      TFindRun Run(Search, Source, 0, TFindRun::TDirection::Next, false);
      while (!Run.Step(16u << 20)) {
      }
      const double Ms = MsSince(Start);
      if (!Run.Error().empty()) {
        std::fprintf(stderr, "searchbench: %s\n", Run.Error().c_str());
        return 1;
      }
      std::printf("%s {\"ms\":%.1f,\"cpu_ms\":%.1f,\"matches\":%d,\"at\":%zu}\n", Kind.c_str(), Ms, CpuMs() - Cpu,
                  Run.Match() ? 1 : 0, Run.Match() ? Run.Match()->Start : 0);
      std::fflush(stdout);
    }
    return 0;
  }
  if (Mode == "replace" && argc == 6) {
    TSearchOptions Options;
    Options.MatchCase = true;
    const auto Start = std::chrono::steady_clock::now();
    const double Cpu = CpuMs();
    TTextSearch Search;
    if (!Search.Compile(argv[3], Options)) {
      std::fprintf(stderr, "searchbench: %s\n", Search.Error().c_str());
      return 1;
    }
    const int Fd = open(argv[5], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0) {
      std::fprintf(stderr, "searchbench: can't write %s: %s\n", argv[5], std::strerror(errno));
      return 1;
    }
    std::string Buffer, Error;
    bool Failed = false;
    const auto Flush = [&] {
      for (size_t Done = 0; Done < Buffer.size() && !Failed;) {
        const ssize_t N = write(Fd, Buffer.data() + Done, Buffer.size() - Done);
        if (N <= 0) Failed = true;
        Done += N > 0 ? static_cast<size_t>(N) : 0;
      }
      Buffer.clear();
    };
    Buffer.reserve(1u << 20);
    const auto Count = WriteReplaced(
        Search, Source, argv[4],
        [&](std::string_view Part) {
          if (Buffer.size() + Part.size() > (1u << 20)) Flush();
          if (Part.size() >= (1u << 20)) {
            Buffer.assign(Part);
            Flush();
          } else {
            Buffer.append(Part);
          }
        },
        Error);
    Flush();
    if (close(Fd) != 0) Failed = true;
    const double Ms = MsSince(Start);
    if (!Count || Failed) {
      std::fprintf(stderr, "searchbench: %s\n", Failed ? "write failed" : Error.c_str());
      return 1;
    }
    std::printf("{\"ms\":%.1f,\"cpu_ms\":%.1f,\"matches\":%zu}\n", Ms, CpuMs() - Cpu, *Count);
    return 0;
  }
  return Usage();
}
