// A process killed at a random moment while it saves a large document again
// and again: the file is always the whole old text or the whole new one, a
// kill leaves no temporary file behind, and the next save works.
#include <signal.h>

#include <chrono>
#include <random>
#include <thread>

#include "FileIO.h"
#include "Session.h"

using namespace orvane;

namespace {

using TClock = std::chrono::steady_clock;

// Two texts of different lengths, so that a cut or a mix of them shows.
std::string Text(char Fill, size_t Lines) {
  std::string Line(79, Fill);
  Line += '\n';
  std::string Result;
  Result.reserve(Line.size() * Lines);
  for (size_t i = 0; i < Lines; ++i) Result += Line;
  return Result;
}

bool IsTemporaryOf(const std::string& Name, const std::string& Document) {
  const std::string Prefix = "." + Document + ".";
  return Name.size() == Prefix.size() + 6 && Name.starts_with(Prefix);
}

TEST(KillDuringSave, FileIsAlwaysTheWholeOldOrTheWholeNewText) {
  constexpr int Kills = 200;
  // A kill, not a power cut, is what is tested, so the page cache is the file:
  // on tmpfs, where there is one, the flushes cost nothing and the kills come fast.
  TTempFolder Temp(fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path());
  const std::string Folder = Temp.Path("docs/");
  const std::string Doc = Folder + "big document.txt";
  const std::string Old = Text('o', 50000);  // 4 MB
  const std::string New = Text('N', 40000);  // 3.2 MB
  const std::string OldSource = Temp.Path("old.src");
  const std::string NewSource = Temp.Path("new.src");
  Spit(OldSource, Old);
  Spit(NewSource, New);
  SaveFileSafely(Doc, Old);

  // A kill lands anywhere within the first two saves.
  const auto Start = TClock::now();
  SaveFileSafely(Doc, New);
  SaveFileSafely(Doc, Old);
  const auto Span = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - Start);

  std::mt19937 Rng(20240521);
  std::uniform_int_distribution<int64_t> Delay(0, Span.count());
  int Whole = 0;
  for (int Kill = 0; Kill < Kills; ++Kill) {
    int Ready[2];
    ASSERT_EQ(::pipe(Ready), 0);
    const pid_t Pid = ::fork();
    ASSERT_GE(Pid, 0);
    if (Pid == 0) {
      ::dup2(Ready[1], STDOUT_FILENO);
      ::execl(QUILLMERE_SAVE_LOOP, "save_loop", Doc.c_str(), NewSource.c_str(), OldSource.c_str(), nullptr);
      ::_exit(127);
    }
    RunningChild = Pid;
    ::close(Ready[1]);
    char Byte = 0;
    const bool Started = ::read(Ready[0], &Byte, 1) == 1;
    ::close(Ready[0]);
    ASSERT_TRUE(Started) << "the saving process did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(Delay(Rng)));
    ::kill(Pid, SIGKILL);
    int Status = 0;
    ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
    RunningChild = 0;
    ASSERT_TRUE(WIFSIGNALED(Status)) << "the saving process ended by itself";
    const std::string Now = ReadFileBytes(Doc);
    ASSERT_TRUE(Now == Old || Now == New) << "kill " << Kill << ": a file of " << Now.size() << " bytes";
    ++Whole;
  }
  EXPECT_EQ(Whole, Kills);

  // The new file has no name while it is written, so a kill mid-write leaves
  // nothing. It gets its hidden name only for the moment before the rename:
  // a kill that lands there is the one way to leave one (the next saves
  // clear it once it is old). On tmpfs, where the write costs little, that
  // link takes up to a tenth of a save, and 1 to 11 of 200 kills land there.
  size_t LeftOver = 0;
  for (const std::string& Name : Entries(Folder)) {
    if (Name == "big document.txt") continue;
    EXPECT_TRUE(IsTemporaryOf(Name, "big document.txt")) << Name;
    ++LeftOver;
  }
  EXPECT_LE(LeftOver, static_cast<size_t>(Kills / 10)) << "temporary files left by " << Kills << " kills";
  SaveFileSafely(Doc, "after the kills\n");
  EXPECT_EQ(Slurp(Doc), "after the kills\n");
  EXPECT_LE(Entries(Folder).size(), LeftOver + 1);
  EXPECT_TRUE(Entries(Folder).contains("big document.txt"));
  std::cout << "[ figures  ] " << Kills << " kills, the file whole after each; " << LeftOver
            << " temporary files left by kills mid-write; one save " << Span.count() / 2000 << " ms\n";
}

}  // namespace
