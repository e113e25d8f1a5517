#include "RecoveryJournal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FileIO.h"
#include "SysUtils.h"

using namespace orvane;

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

void Spit(const std::string& Path, std::string_view Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

mode_t ModeOf(const std::string& Path) {
  struct stat St {};
  EXPECT_EQ(::lstat(Path.c_str(), &St), 0) << Path;
  return St.st_mode & 07777;
}

// A document as a loader leaves it, in small blocks so that edits cross
// block boundaries.
struct TDocument {
  std::string Text;
  TLineBreak Style = TLineBreak::LF;
  TBreakRecords Breaks;
};

void Load(TTextBuffer& Buffer, const TDocument& Doc) { Buffer.Assign(Doc.Text, Doc.Style, Doc.Breaks); }

// Whether two texts of megabytes are the same, told without a diff of them.
testing::AssertionResult SameBytes(const std::string& Got, const std::string& Want) {
  if (Got == Want) return testing::AssertionSuccess();
  const size_t At = static_cast<size_t>(
      std::mismatch(Got.begin(), Got.begin() + std::min(Got.size(), Want.size()), Want.begin()).first - Got.begin());
  return testing::AssertionFailure() << "sizes " << Got.size() << " and " << Want.size() << ", first difference at "
                                     << At << ": \"" << Got.substr(At, 40) << "\" against \"" << Want.substr(At, 40)
                                     << "\"";
}

void ExpectSameText(const TTextBuffer& Got, const TTextBuffer& Want) {
  EXPECT_TRUE(SameBytes(Got.Text(), Want.Text()));
  EXPECT_EQ(Got.Breaks(), Want.Breaks());
  EXPECT_EQ(Got.Style(), Want.Style());
}

// Waits for the writer's flush; a test's own time limit ends a hang.
TJournalFlush Settle(TJournalWriter& W) {
  TJournalFlush State;
  while ((State = W.Poll()) == TJournalFlush::Running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return State;
}

class RecoveryJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "quillmere-journal-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    FRoot = Template;
    FFolder = FRoot + "/journals";
    ASSERT_EQ(::mkdir(FFolder.c_str(), 0700), 0);
  }
  void TearDown() override {
    std::error_code Ec;
    fs::remove_all(FRoot, Ec);
  }

  // The journal as a crash would leave it, at the bytes written so far, under
  // a name of its own that no writer holds.
  std::string Crashed(const TJournalWriter& W, size_t Cut = std::string::npos) {
    const std::string Copy = FFolder + "/journal-crashedcopy0";
    Spit(Copy, Slurp(W.FileName()).substr(0, Cut));
    return Copy;
  }

  std::string FRoot, FFolder;
};

// A document being edited, each edit journaled as an edit model would.
struct TLive {
  explicit TLive(TJournalWriter& Writer) : W(Writer) {}
  TTextBuffer Buffer{16};
  TJournalWriter& W;
  void Type(size_t Pos, size_t Length, std::string_view Value) {
    Buffer.Replace(Pos, Length, Value);
    W.Replaced(Buffer, Pos, Length, Value.size());
  }
  // As undo puts a piece back, its breaks as they were.
  void Restore(size_t Pos, size_t Length, const TTextSpan& Value) {
    Buffer.Replace(Pos, Length, Value);
    W.Replaced(Buffer, Pos, Length, Value.Text.size());
  }
};

TEST(RecoveryJournalCrc, IsCrc32cHoweverTheBytesAreCut) {
  const std::string Check = "123456789";
  EXPECT_EQ(Crc32c(Check), 0xE3069283u);
  EXPECT_EQ(Crc32c(""), 0u);
  std::string Long;
  for (int i = 0; i < 1000; ++i) Long += static_cast<char>(i * 7);
  for (const size_t Cut : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{500}, Long.size()})
    EXPECT_EQ(Crc32c(Long.substr(Cut), Crc32c(Long.substr(0, Cut))), Crc32c(Long)) << Cut;
}

// Every cut of a journal, at each of its bytes, recovers exactly the edits
// whose records it holds whole; a cut inside the first mark is no journal.
TEST_F(RecoveryJournalTest, ACutJournalRecoversTheEditsBeforeTheCut) {
  const TDocument Doc{"one\r\ntwo\r\nthree", TLineBreak::CRLF, {}};
  TTextBuffer Original(16);
  Load(Original, Doc);
  TJournalWriter W(FFolder, JournalNewTarget("Untitled", Original));
  ASSERT_EQ(W.Error(), 0);
  TLive Live(W);
  Load(Live.Buffer, Doc);
  std::vector<size_t> Ends{Slurp(W.FileName()).size()};  // the file after each record
  std::vector<std::string> Texts{Live.Buffer.Text()};
  const auto Step = [&](auto Edit) {
    Edit();
    W.Flush();
    Ends.push_back(Slurp(W.FileName()).size());
    Texts.push_back(Live.Buffer.Text());
  };
  Step([&] { Live.Type(3, 0, "é\nnew"); });
  Step([&] { Live.Type(0, 2, ""); });
  Step([&] { Live.Type(5, 4, "日本"); });
  Step([&] { Live.Type(Live.Buffer.Size(), 0, "\n"); });
  const std::string Whole = Slurp(W.FileName());
  ASSERT_EQ(Whole.size(), Ends.back());
  for (size_t Cut = 0; Cut <= Whole.size(); ++Cut) {
    SCOPED_TRACE(Cut);
    std::optional<TJournal> J = OpenJournal(Crashed(W, Cut));
    if (Cut < Ends[0]) {
      EXPECT_FALSE(J);
      continue;
    }
    ASSERT_TRUE(J);
    const size_t Complete = static_cast<size_t>(std::upper_bound(Ends.begin(), Ends.end(), Cut) - Ends.begin()) - 1;
    EXPECT_EQ(J->Edits().size(), Complete);
    EXPECT_EQ(J->Damaged(), Cut != Ends[Complete]);
    TTextBuffer Buffer(16);
    Load(Buffer, Doc);
    EXPECT_EQ(Replay(*J, Buffer), Complete);
    EXPECT_EQ(Buffer.Text(), Texts[Complete]);
  }
}

// A damaged byte anywhere in a record (its length, type, payload or
// checksum) ends the replay right before that record.
TEST_F(RecoveryJournalTest, ADamagedRecordEndsTheReplayThere) {
  TTextBuffer Empty;
  TJournalWriter W(FFolder, JournalNewTarget("Untitled", Empty));
  TLive Live(W);
  std::vector<size_t> Ends{Slurp(W.FileName()).size()};
  std::vector<std::string> Texts{""};
  for (const char* Piece : {"alpha ", "beta\n", "gamma ", "delta"}) {
    Live.Type(Live.Buffer.Size(), 0, Piece);
    W.Flush();
    Ends.push_back(Slurp(W.FileName()).size());
    Texts.push_back(Live.Buffer.Text());
  }
  const std::string Whole = Slurp(W.FileName());
  for (size_t Record = 1; Record < Ends.size(); ++Record) {
    const size_t Start = Ends[Record - 1], End = Ends[Record];
    for (const size_t At : {Start, Start + 4, Start + 5, Start + 8, End - 5, End - 1}) {
      SCOPED_TRACE("record " + std::to_string(Record) + " byte " + std::to_string(At));
      std::string Bad = Whole;
      Bad[At] = static_cast<char>(Bad[At] ^ 0x20);
      const std::string Copy = FFolder + "/journal-damagedcopy0";
      Spit(Copy, Bad);
      std::optional<TJournal> J = OpenJournal(Copy);
      ASSERT_TRUE(J);
      EXPECT_TRUE(J->Damaged());
      TTextBuffer Buffer;
      EXPECT_EQ(Replay(*J, Buffer), Record - 1);
      EXPECT_EQ(Buffer.Text(), Texts[Record - 1]);
    }
  }
}

// Random edits anywhere, typed and restored as undo restores them, in
// documents of each line-break style and of mixed ones, with multi-byte
// text: the replay onto the text as loaded gives the live buffer, breaks
// and all; after a save mark, onto the text as saved.
TEST_F(RecoveryJournalTest, RandomEditsReplayToTheLiveText) {
  const TDocument Docs[] = {
      {"", TLineBreak::LF, {}},
      {"plain\nlines\nhere\n", TLineBreak::LF, {}},
      {"dos\nlines\n\nend", TLineBreak::CRLF, {}},
      {"old\nmac", TLineBreak::CR, {}},
      {"mixed\nbreaks\nof\nall\nkinds", TLineBreak::LF, {{1, TLineBreak::CRLF}, {3, TLineBreak::CR}}},
      {"ünïcödé\n日本語のテキスト\n😀 emoji\n", TLineBreak::CRLF, {{0, TLineBreak::LF}}},
  };
  const std::string Pieces[] = {"", "x", "\n", "ab\ncd", "é", "日本", "😀\n", "\n\n", std::string(40, 'w')};
  for (size_t D = 0; D < std::size(Docs); ++D) {
    for (const bool SaveHalfWay : {false, true}) {
      SCOPED_TRACE("document " + std::to_string(D) + (SaveHalfWay ? ", saved half-way" : ""));
      std::mt19937 Random(static_cast<unsigned>(D * 31 + SaveHalfWay));
      TTextBuffer Base(16);
      Load(Base, Docs[D]);
      TJournalWriter W(FFolder, JournalNewTarget("Untitled", Base));
      TLive Live(W);
      Load(Live.Buffer, Docs[D]);
      std::vector<TTextSpan> Taken;  // pieces removed, for undo-like restores
      for (int Round = 0; Round < 300; ++Round) {
        if (SaveHalfWay && Round == 150) {
          Base.Assign(Live.Buffer.Text(), Live.Buffer.Style(), Live.Buffer.Breaks());
          W.Mark(JournalNewTarget("Untitled", Live.Buffer));
        }
        const size_t Size = Live.Buffer.Size();
        const size_t Pos = Random() % (Size + 1);
        const size_t Length = std::min<size_t>(Random() % 9, Size - Pos);
        Taken.push_back(Live.Buffer.Span(Pos, Length));
        if (Random() % 4 == 0) {
          Live.Restore(Pos, Length, Taken[Random() % Taken.size()]);
        } else {
          Live.Type(Pos, Length, Pieces[Random() % std::size(Pieces)]);
        }
        if (Random() % 10 == 0) W.Flush();
      }
      W.Flush();
      std::optional<TJournal> J = OpenJournal(Crashed(W));
      ASSERT_TRUE(J);
      EXPECT_FALSE(J->Damaged());
      TTextBuffer Buffer(16);
      Buffer.Assign(Base.Text(), Base.Style(), Base.Breaks());
      ASSERT_TRUE(JournalFitsText(*J, Buffer));
      EXPECT_EQ(Replay(*J, Buffer), J->Edits().size());
      ExpectSameText(Buffer, Live.Buffer);
    }
  }
}

// A paste of megabytes goes to the disk as it is journaled, in records of
// one edit that a reader takes all or none of; so does an undo that puts
// megabytes back with breaks of their own.
TEST_F(RecoveryJournalTest, ALargePasteIsWrittenAtOnceAndRecoveredWhole) {
  std::string Paste;
  for (int i = 0; Paste.size() < (5u << 19); ++i) Paste += "line " + std::to_string(i) + " ünï\n";
  const auto Lines = static_cast<size_t>(std::count(Paste.begin(), Paste.end(), '\n'));
  TTextSpan Restored{Paste, {}};
  for (size_t Line = 0; Line < Lines; Line += 3)
    Restored.Breaks.push_back({Line, Line % 2 == 0 ? TLineBreak::CR : TLineBreak::LF});
  const TDocument Doc{"head\ntail\nend", TLineBreak::CRLF, {{1, TLineBreak::LF}}};
  TTextBuffer Base;
  Load(Base, Doc);
  TJournalWriter W(FFolder, JournalNewTarget("Untitled", Base));
  TLive Live(W);
  Load(Live.Buffer, Doc);
  Live.Type(5, 0, Paste);
  // Most of it is in the file already, before any flush.
  EXPECT_GE(Slurp(W.FileName()).size(), Paste.size() - (1u << 20));
  const std::string AfterPaste = Live.Buffer.Text();
  Live.Restore(5, Paste.size(), Restored);
  W.Flush();
  const std::string Whole = Slurp(W.FileName());
  TTextBuffer Buffer;
  Load(Buffer, Doc);
  std::optional<TJournal> J = OpenJournal(Crashed(W));
  ASSERT_TRUE(J);
  EXPECT_EQ(Replay(*J, Buffer), J->Edits().size());
  ExpectSameText(Buffer, Live.Buffer);
  // Torn in its last MiB: the paste, and none of what came after.
  J.reset();
  J = OpenJournal(Crashed(W, Whole.size() - 100));
  ASSERT_TRUE(J);
  EXPECT_TRUE(J->Damaged());
  Load(Buffer, Doc);
  EXPECT_EQ(Replay(*J, Buffer), J->Edits().size());
  EXPECT_TRUE(SameBytes(Buffer.Text(), AfterPaste));
  EXPECT_EQ(Buffer.Breaks(), (TBreakRecords{{Lines + 1, TLineBreak::LF}}));
}

// A child process, ended by the test whatever happens.
struct TChild {
  pid_t Pid = -1;
  ~TChild() { Kill(); }
  void Kill() {
    if (Pid <= 0) return;
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
};

// A journal is offered only once the program that wrote it is gone, however
// it ended; one its writer removed, or one without edits, is never offered.
TEST_F(RecoveryJournalTest, OnlyJournalsOfProgramsThatEndedAreListed) {
  const std::string Doc = FRoot + "/doc.txt";
  Spit(Doc, "text on disk\n");
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  TChild Child;
  Child.Pid = ::fork();
  ASSERT_GE(Child.Pid, 0);
  if (Child.Pid == 0) {
    ::close(Pipe[0]);
    TTextBuffer Buffer;
    Buffer.Assign("text on disk\n");
    auto* W =
        new TJournalWriter(FFolder, JournalFileTarget(TJournalMarkKind::Load, Doc, *ReadFileIdentity(Doc), Buffer));
    Buffer.Replace(0, 4, "words");
    W->Replaced(Buffer, 0, 4, 5);
    W->Flush();
    const char Ready = Settle(*W) == TJournalFlush::Done ? 'y' : 'n';
    if (::write(Pipe[1], &Ready, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(Pipe[1]);
  char Ready = 0;
  ASSERT_EQ(::read(Pipe[0], &Ready, 1), 1);
  ::close(Pipe[0]);
  ASSERT_EQ(Ready, 'y');

  // Held by the running child, and by a writer of this process.
  TTextBuffer Mine;
  Mine.Assign("mine");
  {
    TJournalWriter Own(FFolder, JournalNewTarget("Untitled", Mine));
    Mine.Replace(0, 0, "x");
    Own.Replaced(Mine, 0, 0, 1);
    Own.Flush();
    EXPECT_TRUE(ListJournals(FFolder).empty());
    EXPECT_TRUE(JournalsFor(FFolder, Doc).empty());
  }
  // Its writer removed it as it closed: nothing is left behind.
  Child.Kill();
  std::vector<TJournal> Found = JournalsFor(FFolder, Doc);
  ASSERT_EQ(Found.size(), 1u);
  EXPECT_EQ(Found[0].Target().Path, AbsoluteFileName(Doc));
  EXPECT_TRUE(JournalMatchesFile(Found[0]));
  TTextBuffer Buffer;
  Buffer.Assign(ReadFileBytes(Doc));
  EXPECT_EQ(Replay(Found[0], Buffer), 1u);
  EXPECT_EQ(Buffer.Text(), "words on disk\n");
  // Held by the reader that offers it; listed again once it lets go.
  EXPECT_TRUE(ListJournals(FFolder).empty());
  Found.clear();
  EXPECT_EQ(ListJournals(FFolder).size(), 1u);
  // Recovered: gone.
  std::vector<TJournal> Again = ListJournals(FFolder);
  ASSERT_EQ(Again.size(), 1u);
  Again[0].Discard();
  EXPECT_TRUE(fs::is_empty(FFolder));

  // A journal whose program ended with nothing unsaved is cleared away.
  std::string Name;
  {
    TJournalWriter Quiet(FFolder, JournalNewTarget("Untitled", Mine));
    Name = Crashed(Quiet);
  }
  EXPECT_TRUE(ListJournals(FFolder).empty());
  EXPECT_FALSE(fs::exists(Name));
}

TEST_F(RecoveryJournalTest, TheFolderIsPrivateAndNoLinkIsFollowed) {
  const char* Saved = std::getenv("XDG_STATE_HOME");
  const std::string Old = Saved ? Saved : "";
  const std::string State = FRoot + "/state/deeper";
  ::setenv("XDG_STATE_HOME", State.c_str(), 1);
  int Err = -1;
  const std::string Folder = JournalFolder("quillmere", &Err);
  const std::string Linked = FRoot + "/state/deeper/linked";
  ASSERT_EQ(::symlink(FFolder.c_str(), Linked.c_str()), 0);
  int LinkErr = 0;
  const std::string ThroughLink = JournalFolder("linked", &LinkErr);
  int BadErr = 0;
  const std::string Bad = JournalFolder("../escape", &BadErr);
  if (Saved)
    ::setenv("XDG_STATE_HOME", Old.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");

  EXPECT_EQ(Err, 0);
  EXPECT_EQ(Folder, State + "/quillmere");
  EXPECT_EQ(ModeOf(FRoot + "/state"), 0700u);
  EXPECT_EQ(ModeOf(Folder), 0700u);
  EXPECT_EQ(ThroughLink, "");
  EXPECT_NE(LinkErr, 0);
  EXPECT_EQ(Bad, "");
  EXPECT_EQ(BadErr, EINVAL);

  TTextBuffer Buffer;
  TJournalWriter W(Folder, JournalNewTarget("Untitled", Buffer));
  ASSERT_EQ(W.Error(), 0);
  EXPECT_EQ(ModeOf(W.FileName()), 0600u);
  // A journal's name planted as a link to another file is not read.
  Buffer.Replace(0, 0, "secret");
  W.Replaced(Buffer, 0, 0, 6);
  W.Flush();
  const std::string Planted = Folder + "/journal-plantedlink0";
  ASSERT_EQ(::symlink(Crashed(W).c_str(), Planted.c_str()), 0);
  EXPECT_FALSE(OpenJournal(Planted));
}

// The flush runs beside the caller: typing goes on while the disk is slow.
TEST_F(RecoveryJournalTest, AFlushNeverHoldsUpTheCaller) {
  std::mutex Lock;
  std::condition_variable Wake;
  bool Release = false;
  std::atomic<int> Syncs = 0;
  TJournalDiskHooks Hooks;
  Hooks.Sync = [&](int) {
    std::unique_lock Guard(Lock);
    Wake.wait(Guard, [&] { return Release; });
    ++Syncs;
    return 0;
  };
  TTextBuffer Buffer;
  TJournalWriter W(FFolder, JournalNewTarget("Untitled", Buffer), nullptr, Hooks);
  Buffer.Replace(0, 0, "a");
  W.Replaced(Buffer, 0, 0, 1);
  W.Flush();
  EXPECT_EQ(W.Poll(), TJournalFlush::Running);
  Buffer.Replace(1, 0, "b");
  W.Replaced(Buffer, 1, 0, 1);
  W.Flush();  // another flush, once the one running ends
  EXPECT_EQ(W.Poll(), TJournalFlush::Running);
  {
    const std::lock_guard Guard(Lock);
    Release = true;
  }
  Wake.notify_all();
  EXPECT_EQ(Settle(W), TJournalFlush::Done);
  EXPECT_EQ(Syncs, 2);
}

// The system's own asynchronous flush, where it has one.
TEST_F(RecoveryJournalTest, AFlushReachesTheDisk) {
  TTextBuffer Buffer;
  TJournalWriter W(FFolder, JournalNewTarget("Untitled", Buffer));
  EXPECT_EQ(W.Poll(), TJournalFlush::Done);
  Buffer.Replace(0, 0, "typed");
  W.Replaced(Buffer, 0, 0, 5);
  EXPECT_EQ(W.Poll(), TJournalFlush::Pending);
  W.Flush();
  EXPECT_EQ(Settle(W), TJournalFlush::Done);
  EXPECT_EQ(W.Error(), 0);
}

// A failed write or flush is told once; what comes after is dropped at
// once, without a write, a wait or an exception.
TEST_F(RecoveryJournalTest, AFailureIsToldOnceAndLaterEditsAreDropped) {
  struct TCase {
    const char* Name;
    int WriteError, SyncError;
  };
  const TCase Cases[] = {{"write, disk full", ENOSPC, 0}, {"write, I/O error", EIO, 0}, {"flush, I/O error", 0, EIO}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    int Writes = 0, Fails = 0, Told = 0;
    bool Failing = false;  // the first mark goes through
    TJournalDiskHooks Hooks;
    Hooks.Write = [&](int Fd, std::string_view Bytes) {
      ++Writes;
      if (Failing && C.WriteError != 0) return C.WriteError;
      return ::write(Fd, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size()) ? 0 : EIO;
    };
    Hooks.Sync = [&](int) { return C.SyncError; };
    TTextBuffer Buffer;
    TJournalWriter W(
        FFolder, JournalNewTarget("Untitled", Buffer),
        [&](int Err) {
          Told = Err;
          ++Fails;
        },
        Hooks);
    const std::string Name = W.FileName();
    Failing = true;
    Buffer.Replace(0, 0, "some text");
    W.Replaced(Buffer, 0, 0, 9);
    W.Flush();
    Settle(W);
    EXPECT_EQ(W.Poll(), TJournalFlush::Failed);
    EXPECT_EQ(Fails, 1);
    EXPECT_EQ(Told, C.WriteError + C.SyncError);
    EXPECT_EQ(W.Error(), Told);
    EXPECT_FALSE(fs::exists(Name));
    const int WritesBefore = Writes;
    const std::string Big(3u << 20, 'z');
    for (int i = 0; i < 100; ++i) {
      Buffer.Replace(0, 0, i == 50 ? std::string_view(Big) : std::string_view("k"));
      W.Replaced(Buffer, 0, 0, i == 50 ? Big.size() : 1);
      W.Flush();
    }
    W.Mark(JournalNewTarget("Untitled", Buffer));
    W.Compact(Buffer);
    EXPECT_EQ(W.Poll(), TJournalFlush::Failed);
    EXPECT_EQ(Writes, WritesBefore);
    EXPECT_EQ(Fails, 1);
  }
  // A folder where no journal can be made: a failed writer from the start.
  int Told = 0;
  TTextBuffer Buffer;
  TJournalWriter W(FRoot + "/missing", JournalNewTarget("Untitled", Buffer), [&](int Err) { Told = Err; });
  EXPECT_EQ(Told, ENOENT);
  W.Replaced(Buffer, 0, 0, 0);
  EXPECT_EQ(W.Poll(), TJournalFlush::Failed);
}

// A journal of a file applies to that file only as it was at the mark;
// once the file changed, it still gives the texts typed, by line.
TEST_F(RecoveryJournalTest, AChangedFileGetsTheTypedTextsInstead) {
  const std::string Doc = FRoot + "/doc.txt";
  Spit(Doc, "first\nsecond\nthird\n");
  TTextBuffer Buffer;
  Buffer.Assign(ReadFileBytes(Doc));
  std::string Name;
  {
    TJournalWriter W(FFolder, JournalFileTarget(TJournalMarkKind::Load, Doc, *ReadFileIdentity(Doc), Buffer));
    TLive Live(W);
    Live.Buffer.Assign(Buffer.Text());
    for (const char* Key : {"h", "e", "l", "l", "p"}) Live.Type(6 + (Live.Buffer.Size() - 19), 0, Key);
    Live.Type(10, 1, "");         // a backspace: "hell"
    Live.Type(10, 0, "o there");  // typing goes on
    Live.Type(0, 5, "");          // a deletion elsewhere ends the run
    Live.Type(Live.Buffer.LineStart(3), 0, "pasted\nblock");
    W.Flush();
    Name = Crashed(W);
  }
  std::optional<TJournal> J = OpenJournal(Name);
  ASSERT_TRUE(J);
  EXPECT_TRUE(JournalMatchesFile(*J));
  const std::vector<TRecoveredText> Texts = RecoverableTexts(*J);
  ASSERT_EQ(Texts.size(), 2u);
  EXPECT_EQ(Texts[0].Line, 1u);
  EXPECT_EQ(Texts[0].Text, "hello there");
  EXPECT_EQ(Texts[1].Line, 3u);
  EXPECT_EQ(Texts[1].Text, "pasted\nblock");

  // Rewritten with other bytes of the same size: no longer the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Spit(Doc, "FIRST\nsecond\nthird\n");
  EXPECT_FALSE(JournalMatchesFile(*J));
  ::unlink(Doc.c_str());
  EXPECT_FALSE(JournalMatchesFile(*J));
}

// Compacted, the journal holds the text once and needs no file; edits after
// it replay on top, and the journal it replaced is gone once it is flushed.
// In steps, with edits between them before, across and after the part
// already copied, the old journal keeps all until the new one takes over.
TEST_F(RecoveryJournalTest, ACompactedJournalHoldsTheTextAsItsBase) {
  std::string Long;
  for (int i = 0; Long.size() < (5u << 19); ++i) Long += "row " + std::to_string(i) + " ü\n";
  const TDocument Doc{"a\nb\nc", TLineBreak::CRLF, {{1, TLineBreak::LF}}};
  for (const bool InSteps : {false, true}) {
    SCOPED_TRACE(InSteps ? "in steps" : "at once");
    std::mt19937 Random(5);
    TTextBuffer Base;
    Load(Base, Doc);
    TJournalWriter W(FFolder, JournalNewTarget("Untitled", Base));
    TLive Live(W);
    Load(Live.Buffer, Doc);
    Live.Type(1, 0, "ü\n");
    Live.Type(3, 0, Long);
    Live.Restore(5, 0, TTextSpan{"x\ny\n", {{0, TLineBreak::CR}}});
    EXPECT_FALSE(W.CompactDue(Live.Buffer));
    const std::string Before = W.FileName();
    if (InSteps) {
      int Steps = 0;
      while (W.CompactStep(Live.Buffer)) {
        ++Steps;
        for (int k = 0; k < 20; ++k) {
          const size_t Pos = Random() % (Live.Buffer.Size() + 1);
          const size_t Length = std::min<size_t>(Random() % 300, Live.Buffer.Size() - Pos);
          // After the first MiB is copied: across its end.
          if (k == 0 && Steps == 2)
            Live.Type((1u << 20) - 5000, 10000, "across\n");
          else
            Live.Type(Pos, Length, k % 3 == 0 ? "日本\n" : "typed");
        }
        // Until it takes over, the old journal holds all.
        W.Flush();
        std::optional<TJournal> Old = OpenJournal(Crashed(W));
        ASSERT_TRUE(Old);
        TTextBuffer Buffer;
        Load(Buffer, Doc);
        EXPECT_EQ(Replay(*Old, Buffer), Old->Edits().size());
        ExpectSameText(Buffer, Live.Buffer);
      }
      EXPECT_GE(Steps, 3);
    } else {
      W.Compact(Live.Buffer);
    }
    EXPECT_FALSE(W.Compacting());
    EXPECT_NE(W.FileName(), Before);
    EXPECT_EQ(W.RecordBytes(), 0u);
    Live.Type(0, 1, "A");
    W.Flush();
    EXPECT_EQ(Settle(W), TJournalFlush::Done);
    EXPECT_FALSE(fs::exists(Before));
    std::optional<TJournal> J = OpenJournal(Crashed(W));
    ASSERT_TRUE(J);
    EXPECT_EQ(J->Target().Kind, TJournalMarkKind::Base);
    EXPECT_TRUE(JournalMatchesFile(*J));
    TTextBuffer Buffer;
    Buffer.Assign("", J->Target().Style);
    EXPECT_EQ(Replay(*J, Buffer), J->Edits().size());
    ExpectSameText(Buffer, Live.Buffer);
  }
}

}  // namespace
