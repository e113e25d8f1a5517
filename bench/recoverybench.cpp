// What the recovery journal costs, on the editor's own buffer and journal
// (no window): one line "MODE {json}" a run, for bench/run.
//
//   recoverybench replay FILE
//     FILE loaded as the editor loads it, 10,000 edits spread over it
//     (typing, deletions, short pastes) journaled and flushed; the journal
//     then copied as a killed program leaves it. Timed: the edits as made,
//     opening FILE again (the load) and the recovery (the load, the journal
//     found, read and checked against the file, its edits replayed and
//     journaled anew), three times each after an untimed load, the medians
//     printed. The replayed text must equal the edited one, else the exit
//     status is 1.
//     {"open_ms", "recover_ms", "load_ms", "journal_ms", "replay_ms",
//      "edit_ms", "edits", "journal_bytes", "text_bytes"}
//   recoverybench paste MB|FILE
//     One paste of MB megabytes of lines (or of FILE's bytes) into a short
//     document, flushed to the disk, in a fresh process with the journal on
//     and in another with it off. The buffer's own growth is the RSS it
//     kept in the run without the journal; the journal's cost is what the
//     journaled run's peak RSS (from just before the paste) rose beyond it,
//     and what that run kept beyond it. The journal writes a large insert
//     out a MiB at a time instead of holding a copy of it.
//     {"paste_bytes", "ms", "off_ms", "peak_above_mib", "growth_mib",
//      "extra_peak_mib", "kept_mib", "off_extra_peak_mib", "journal_bytes"}
//   recoverybench keys FILE
//     One character typed at a time in the middle of FILE, each key timed
//     alone: blocks with the journal on (flushed every 10 keys, outside the
//     timing, as the window's timer would) and off, taking turns.
//     {"on_us", "off_us", "on_p99_us", "off_p99_us", "keys"}
//
// The journals go to a folder of their own under $TMPDIR, removed at the end.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchClock.h"
#include "DocumentJournal.h"
#include "RecoveryJournal.h"
#include "TextBuffer.h"
#include "TextFileWork.h"

using namespace orvane;

namespace {

constexpr size_t ReplayEdits = 10000;
// Opens and recoveries, taking turns; the medians are printed.
constexpr int ReplayRounds = 3;

// Thrown for whatever ends a run early with a message.
struct TBenchError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A folder of this run's journals, removed with everything in it.
class TTempFolder {
 public:
  TTempFolder() {
    std::string Template = std::filesystem::temp_directory_path().string() + "/recoverybench-XXXXXX";
    if (!mkdtemp(Template.data()))
      throw TBenchError("can't make a folder under " + std::filesystem::temp_directory_path().string() + ": " +
                        std::strerror(errno));
    FName = Template;
  }
  ~TTempFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(FName, Ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
};

// FILE as the editor opens it: TTextFileLoad, its slices run to the end.
TTextBuffer LoadFile(const std::string& FileName) {
  TTextFileLoad Load(FileName);
  while (Load.Step()) {
  }
  return Load.TakeBuffer();
}

// Writes what is pending and waits until it is on the disk, calling Flush
// again now and then as the window's timer does.
void Settle(TDocumentJournal& Journal, const bool& Failed) {
  Journal.Flush();
  for (int Tick = 1; Journal.FlushDue(); ++Tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (Tick % 100 == 0) Journal.Flush();
  }
  Journal.Flush();
  if (Failed) throw TBenchError("the journal could not be written");
}

// xorshift64: the same edits on every run.
struct TRandom {
  uint64_t S = 0x9E3779B97F4A7C15ull;
  uint64_t operator()(uint64_t Below) {
    S ^= S << 13;
    S ^= S >> 7;
    S ^= S << 17;
    return S % Below;
  }
};

bool Continuation(const TTextBuffer& Buffer, size_t Pos) {
  return Pos < Buffer.Size() && (static_cast<unsigned char>(Buffer.At(Pos)) & 0xC0) == 0x80;
}
// Pos moved forward to the start of a character, so that no edit splits one.
size_t CharStart(const TTextBuffer& Buffer, size_t Pos) {
  Pos = std::min(Pos, Buffer.Size());
  while (Continuation(Buffer, Pos)) ++Pos;
  return Pos;
}

std::string PastedText(TRandom& Random, size_t Length) {
  std::string Text;
  for (size_t Line = Random(1000); Text.size() < Length; ++Line)
    Text += "pasted line " + std::to_string(Line) + " of a clipping, a few words long\n";
  Text.resize(Length);
  return Text;
}

// ReplayEdits edits at places spread over the text, as a user makes them:
// bursts of typing (a word and a space or a new line, one key an edit),
// backspaces one at a time or a selection deleted, and short pastes of a
// few lines, some over a selection.
void MakeEdits(TTextBuffer& Buffer) {
  TRandom Random;
  size_t Edits = 0;
  while (Edits < ReplayEdits) {
    const uint64_t Kind = Random(100);
    size_t Pos = CharStart(Buffer, Random(Buffer.Size() + 1));
    if (Kind < 60) {
      const size_t Keys = 1 + Random(16);
      for (size_t Key = 0; Key < Keys && Edits < ReplayEdits; ++Key, ++Edits) {
        const char C = Key + 1 < Keys ? static_cast<char>('a' + Random(26)) : (Random(4) == 0 ? '\n' : ' ');
        Buffer.Replace(Pos++, 0, std::string_view(&C, 1));
      }
    } else if (Kind < 85 && Random(2) == 0) {
      for (size_t Key = 1 + Random(8); Key > 0 && Pos > 0 && Edits < ReplayEdits; --Key, ++Edits) {
        size_t From = Pos - 1;
        while (From > 0 && Continuation(Buffer, From)) --From;
        Buffer.Replace(From, Pos - From, std::string_view());
        Pos = From;
      }
    } else if (Kind < 85) {
      const size_t End = CharStart(Buffer, Pos + 1 + Random(300));
      Buffer.Replace(Pos, End - Pos, std::string_view());
      ++Edits;
    } else {
      const size_t End = Random(3) == 0 ? CharStart(Buffer, Pos + Random(100)) : Pos;
      Buffer.Replace(Pos, End - Pos, PastedText(Random, 20 + Random(2000)));
      ++Edits;
    }
  }
}

double Quantile(std::vector<double> Values, double Q) {
  if (Values.empty()) return -1;
  const size_t At = std::min(Values.size() - 1, static_cast<size_t>(Q * static_cast<double>(Values.size())));
  std::nth_element(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(At), Values.end());
  return Values[At];
}

double Median(std::vector<double> Values) { return Quantile(std::move(Values), 0.5); }

uint64_t FileSize(const std::string& Name) {
  std::error_code Err;
  const uintmax_t Size = std::filesystem::file_size(Name, Err);
  return Err ? 0 : static_cast<uint64_t>(Size);
}

int Replay(const std::string& FileName) {
  const TTempFolder Folder;
  const std::string Path = std::filesystem::absolute(FileName).string();
  bool Failed = false;
  TTextBuffer Live = LoadFile(Path);
  TBufferJournal LiveJournal(Live);
  LiveJournal.OnFailed = [&Failed](int) { Failed = true; };
  LiveJournal.Start(Folder.Name(), TJournalMarkKind::Load, Path);
  auto Start = std::chrono::steady_clock::now();
  MakeEdits(Live);
  const double EditMs = MsSince(Start);
  Settle(LiveJournal, Failed);
  // The journal as a killed program leaves it: written, and no lock held
  // on it (the live writer keeps its own).
  const std::string Killed = Folder.Name() + "/journal-killed000000";
  std::filesystem::copy_file(LiveJournal.FileName(), Killed);
  const uint64_t JournalBytes = FileSize(Killed);
  // Untimed: the first large load of a process took several times as long
  // as the next ones here (fresh memory from the system), which would
  // flatter whichever comes after it.
  { const TTextBuffer Warm = LoadFile(Path); }

  std::vector<double> Open, Recover, Load, Read, Apply;
  size_t Edits = 0;
  for (int Round = 0; Round < ReplayRounds; ++Round) {
    Start = std::chrono::steady_clock::now();
    {
      const TTextBuffer Opened = LoadFile(Path);
      if (Opened.Size() == 0 && FileSize(Path) != 0) throw TBenchError("the file loaded empty");
    }
    Open.push_back(MsSince(Start));

    // As the window recovers at an open: the file loaded, its journal
    // started, the journals of that file found (the live one is held, so
    // only the copy), checked against the file and replayed, every edit
    // journaled anew.
    if (Round > 0) std::filesystem::copy_file(LiveJournal.FileName(), Killed);
    Start = std::chrono::steady_clock::now();
    TTextBuffer Recovered = LoadFile(Path);
    Load.push_back(MsSince(Start));
    TBufferJournal Journal(Recovered);
    Journal.OnFailed = [&Failed](int) { Failed = true; };
    Journal.Start(Folder.Name(), TJournalMarkKind::Load, Path);
    std::vector<TJournal> Found = JournalsFor(Folder.Name(), Path);
    if (Found.size() != 1) throw TBenchError(std::to_string(Found.size()) + " journals found for the file, not 1");
    if (!JournalMatchesFile(Found.back())) throw TBenchError("the journal doesn't match the file");
    Read.push_back(MsSince(Start) - Load.back());
    Edits = Found.back().Edits().size();
    if (!Journal.Replay(Found.back())) throw TBenchError("the journal's edits don't fit the text");
    Recover.push_back(MsSince(Start));
    Apply.push_back(Recover.back() - Load.back() - Read.back());
    Found.back().Discard();

    if (!Recovered.Equals(Live)) {
      std::fprintf(stderr, "recoverybench: the replayed text differs from the edited one\n");
      return 1;
    }
    Journal.Flush();
    if (Failed) throw TBenchError("the journal could not be written");
  }
  std::printf(
      "replay {\"open_ms\":%.1f,\"recover_ms\":%.1f,\"load_ms\":%.1f,\"journal_ms\":%.1f,\"replay_ms\":%.1f,"
      "\"edit_ms\":%.1f,\"edits\":%zu,\"journal_bytes\":%llu,\"text_bytes\":%zu}\n",
      Median(Open), Median(Recover), Median(Load), Median(Read), Median(Apply), EditMs, Edits,
      static_cast<unsigned long long>(JournalBytes), Live.Size());
  return 0;
}

// ---- The paste ----

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when unread.
long StatusKib(const char* Field) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  const std::string Prefix = std::string(Field) + ":";
  while (std::getline(Status, Line))
    if (Line.compare(0, Prefix.size(), Prefix) == 0) return std::strtol(Line.c_str() + Prefix.size(), nullptr, 10);
  return -1;
}

// The peak RSS (VmHWM) brought down to the RSS now, so that what comes
// after has a peak of its own.
bool ResetPeak() {
  const int Fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  const bool Done = write(Fd, "5", 1) == 1;
  close(Fd);
  return Done;
}

struct TPasteResult {
  double Ms = -1, PeakAboveMib = -1, GrowthMib = -1;
  uint64_t JournalBytes = 0, PasteBytes = 0;
  char Error[200] = {};
};

std::string PasteText(const std::string& Source) {
  std::string Text;
  if (!Source.empty() && Source.find_first_not_of("0123456789") == std::string::npos) {
    // MB of 80-byte lines, made at their full size at once: no second
    // block while the string grows, whose peak would hide the paste's.
    const size_t Bytes = std::stoull(Source) * 1000000;
    Text.resize(Bytes);
    const std::string Line = "the quick brown fox jumps over the lazy dog, pack my box with five dozen jugs\n";
    for (size_t At = 0; At < Bytes; At += Line.size())
      std::memcpy(Text.data() + At, Line.data(), std::min(Line.size(), Bytes - At));
    return Text;
  }
  const int Fd = open(Source.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) throw TBenchError("can't read " + Source + ": " + std::strerror(errno));
  Text.resize(FileSize(Source));
  size_t Done = 0;
  while (Done < Text.size()) {
    const ssize_t N = read(Fd, Text.data() + Done, Text.size() - Done);
    if (N <= 0) break;
    Done += static_cast<size_t>(N);
  }
  close(Fd);
  Text.resize(Done);
  return Text;
}

TPasteResult MeasurePaste(const std::string& Source, bool Journaled, const std::string& Folder) {
  TPasteResult Result;
  bool Failed = false;
  TTextBuffer Buffer;
  std::string Letter;
  for (int Line = 0; Line < 100; ++Line) Letter += "A short letter, line " + std::to_string(Line) + "\n";
  Buffer.Assign(Letter);
  std::optional<TBufferJournal> Journal;
  if (Journaled) {
    Journal.emplace(Buffer);
    Journal->OnFailed = [&Failed](int) { Failed = true; };
    Journal->Start(Folder, TJournalMarkKind::New, "Untitled");
  }
  // A key first: the journal's file is made and flushed before the paste.
  Buffer.Replace(Buffer.Size(), 0, "k");
  if (Journal) Settle(*Journal, Failed);
  const std::string Paste = PasteText(Source);
  Result.PasteBytes = Paste.size();
  if (!ResetPeak()) throw TBenchError("can't reset the peak RSS (/proc/self/clear_refs)");
  const long Before = StatusKib("VmRSS");
  const auto Start = std::chrono::steady_clock::now();
  Buffer.Replace(Buffer.LineStart(50), 0, Paste);
  if (Journal) Settle(*Journal, Failed);
  Result.Ms = MsSince(Start);
  const long Peak = StatusKib("VmHWM"), After = StatusKib("VmRSS");
  if (Before < 0 || Peak < 0 || After < 0) throw TBenchError("can't read /proc/self/status");
  Result.GrowthMib = (After - Before) / 1024.0;
  Result.PeakAboveMib = (Peak - Before) / 1024.0;
  if (Journal) Result.JournalBytes = FileSize(Journal->FileName());
  return Result;
}

// MeasurePaste in a fresh process of its own, so that neither run's peak
// nor its freed memory falls on the other.
TPasteResult PasteInChild(const std::string& Source, bool Journaled, const std::string& Folder) {
  TPasteResult Result;
  int Pipe[2];
  if (pipe(Pipe) != 0) throw TBenchError(std::string("pipe: ") + std::strerror(errno));
  std::fflush(nullptr);
  const pid_t Child = fork();
  if (Child < 0) throw TBenchError(std::string("fork: ") + std::strerror(errno));
  if (Child == 0) {
    close(Pipe[0]);
    try {
      Result = MeasurePaste(Source, Journaled, Folder);
    } catch (const std::exception& E) {
      std::snprintf(Result.Error, sizeof Result.Error, "%s", E.what());
    }
    const bool Sent = write(Pipe[1], &Result, sizeof Result) == static_cast<ssize_t>(sizeof Result);
    _exit(Sent ? 0 : 1);
  }
  close(Pipe[1]);
  size_t Got = 0;
  while (Got < sizeof Result) {
    const ssize_t N = read(Pipe[0], reinterpret_cast<char*>(&Result) + Got, sizeof Result - Got);
    if (N <= 0) break;
    Got += static_cast<size_t>(N);
  }
  close(Pipe[0]);
  int Status = 0;
  waitpid(Child, &Status, 0);
  if (Got != sizeof Result || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    throw TBenchError("the paste's process ended without a result");
  if (Result.Error[0] != '\0') throw TBenchError(Result.Error);
  return Result;
}

int Paste(const std::string& Source) {
  const TTempFolder Folder;
  const TPasteResult Off = PasteInChild(Source, false, Folder.Name());
  const TPasteResult On = PasteInChild(Source, true, Folder.Name());
  if (On.JournalBytes < On.PasteBytes) throw TBenchError("the journal holds less than the paste");
  // The buffer's own growth is the run without the journal's: what the
  // journaled run took beyond it, at its peak and after, is the journal's
  // (none where it took less: the noise of the allocator).
  std::printf(
      "paste {\"paste_bytes\":%llu,\"ms\":%.1f,\"off_ms\":%.1f,\"peak_above_mib\":%.2f,\"growth_mib\":%.2f,"
      "\"extra_peak_mib\":%.2f,\"kept_mib\":%.2f,\"off_extra_peak_mib\":%.2f,\"journal_bytes\":%llu}\n",
      static_cast<unsigned long long>(On.PasteBytes), On.Ms, Off.Ms, On.PeakAboveMib, Off.GrowthMib,
      std::max(0.0, On.PeakAboveMib - Off.GrowthMib), std::max(0.0, On.GrowthMib - Off.GrowthMib),
      std::max(0.0, Off.PeakAboveMib - Off.GrowthMib), static_cast<unsigned long long>(On.JournalBytes));
  return 0;
}

// ---- One key ----

int Keys(const std::string& FileName) {
  constexpr int Blocks = 10, KeysPerBlock = 500;
  const TTempFolder Folder;
  const std::string Path = std::filesystem::absolute(FileName).string();
  bool Failed = false;
  TTextBuffer Buffer = LoadFile(Path);
  size_t Pos = CharStart(Buffer, Buffer.LineStart(Buffer.LineCount() / 2) + 10);
  Pos = std::min(Pos, Buffer.Size());
  std::vector<double> On, Off;
  const auto TypeKey = [&](std::vector<double>& Into) {
    const auto Start = std::chrono::steady_clock::now();
    Buffer.Replace(Pos, 0, "k");
    Into.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - Start).count());
    ++Pos;
  };
  std::vector<double> Untimed;
  for (int Block = 0; Block < Blocks; ++Block) {
    for (int Key = 0; Key < KeysPerBlock; ++Key) TypeKey(Off);
    TBufferJournal Journal(Buffer);
    Journal.OnFailed = [&Failed](int) { Failed = true; };
    Journal.Start(Folder.Name(), TJournalMarkKind::Load, Path);
    // The first key makes the journal's file: once a document, not a key's cost.
    TypeKey(Untimed);
    for (int Key = 0; Key < KeysPerBlock; ++Key) {
      TypeKey(On);
      if (Key % 10 == 9) Journal.Flush();
    }
    Settle(Journal, Failed);
  }
  std::printf("keys {\"on_us\":%.2f,\"off_us\":%.2f,\"on_p99_us\":%.2f,\"off_p99_us\":%.2f,\"keys\":%zu}\n",
              Quantile(On, 0.5), Quantile(Off, 0.5), Quantile(On, 0.99), Quantile(Off, 0.99), On.size());
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: recoverybench replay FILE\n"
               "       recoverybench paste MB|FILE\n"
               "       recoverybench keys FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) return Usage();
  const std::string Mode = argv[1], Argument = argv[2];
  try {
    if (Mode == "replay") return Replay(Argument);
    if (Mode == "paste") return Paste(Argument);
    if (Mode == "keys") return Keys(Argument);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "recoverybench: %s\n", E.what());
    return 1;
  }
  return Usage();
}
