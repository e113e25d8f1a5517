#include "FileIO.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "SysUtils.h"

using namespace orvane;

namespace {

namespace fs = std::filesystem;

struct stat StatOf(const std::string& Path) {
  struct stat St {};
  EXPECT_EQ(::stat(Path.c_str(), &St), 0) << Path;
  return St;
}

struct stat LstatOf(const std::string& Path) {
  struct stat St {};
  EXPECT_EQ(::lstat(Path.c_str(), &St), 0) << Path;
  return St;
}

std::string Slurp(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

void Spit(const std::string& Path, const std::string& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

// The message an operation raised, or "" when it raised nothing.
template <typename TError>
std::string RaisedBy(const std::function<void()>& Body) {
  try {
    Body();
  } catch (const TError& E) {
    return E.what();
  }
  return "";
}

std::string OpenError(const std::string& Name, int Err) {
  return "Cannot open file " + Name + ". " + SysErrorMessage(Err);
}

std::string CreateError(const std::string& Name, int Err) {
  return "Cannot create file " + Name + ". " + SysErrorMessage(Err);
}

struct TNobody {
  uid_t Uid;
  gid_t Gid;
};

std::optional<TNobody> FindNobody() {
  const passwd* Pw = ::getpwnam("nobody");
  if (!Pw) return std::nullopt;
  const group* Gr = ::getgrnam("nogroup");
  return TNobody{Pw->pw_uid, Gr ? Gr->gr_gid : Pw->pw_gid};
}

// Runs Body in a child process as nobody and hands back the text it returns;
// root ignores permissions, so this is how a test sees them apply.
std::string AsNobody(const TNobody& Nobody, const std::function<std::string()>& Body) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) return "pipe failed";
  const pid_t Pid = ::fork();
  if (Pid == 0) {
    ::close(Pipe[0]);
    std::string Out;
    if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody.Gid) != 0 || ::setuid(Nobody.Uid) != 0) {
      Out = "could not become nobody";
    } else {
      try {
        Out = Body();
      } catch (const std::exception& E) {
        Out = std::string("raised: ") + E.what();
      }
    }
    if (::write(Pipe[1], Out.data(), Out.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(Pipe[1]);
  std::string Out;
  char Buf[4096];
  for (ssize_t N; (N = ::read(Pipe[0], Buf, sizeof Buf)) > 0;) Out.append(Buf, static_cast<size_t>(N));
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Pid, &Status, 0);
  return Out;
}

class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "quillmere-fileio-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    FDir = Template + "/";
    // nobody has to reach the files inside.
    ::chmod(FDir.c_str(), 0755);
  }
  void TearDown() override {
    std::error_code Ec;
    for (const auto& E : fs::recursive_directory_iterator(FDir, Ec))
      if (E.is_directory(Ec) && !E.is_symlink(Ec)) ::chmod(E.path().c_str(), 0755);
    fs::remove_all(FDir, Ec);
  }

  std::string Path(const std::string& Name) const { return FDir + Name; }

  // Whether this system lets a program take a lease on a file of its own
  // (some turn leases off).
  bool LeasesGranted() const {
    const std::string Probe = Path("lease-probe");
    Spit(Probe, "x");
    const int Fd = ::open(Probe.c_str(), O_WRONLY | O_CLOEXEC);
    const bool Granted = Fd >= 0 && ::fcntl(Fd, F_SETLEASE, F_WRLCK) == 0;
    if (Fd >= 0) ::close(Fd);
    ::unlink(Probe.c_str());
    return Granted;
  }

  // The names in a folder, so that a left-over temporary file shows up.
  std::set<std::string> Entries(const std::string& Folder = "") const {
    std::set<std::string> Names;
    for (const auto& E : fs::directory_iterator(FDir + Folder)) Names.insert(E.path().filename().string());
    return Names;
  }

  // For tests that need a second user: only root can hand files to nobody.
  bool NeedNobody() {
    FNobody = ::geteuid() == 0 ? FindNobody() : std::nullopt;
    return FNobody.has_value();
  }

  std::string FDir;
  std::optional<TNobody> FNobody;
};

#define REQUIRE_NOBODY()                                                                   \
  if (!NeedNobody()) {                                                                     \
    GTEST_SKIP() << "needs root and a 'nobody' user to check permissions as another user"; \
  }

TEST_F(FileIOTest, ReadsWholeFilesOfAnySize) {
  std::string Mixed;
  for (int i = 0; i < (1 << 20) + 3; ++i) Mixed += static_cast<char>(i * 7 % 256);
  for (const std::string& Bytes : {std::string(), std::string("x"), std::string(1 << 16, 'y'), Mixed}) {
    Spit(Path("f"), Bytes);
    EXPECT_EQ(ReadFileBytes(Path("f")), Bytes) << Bytes.size();
  }
}

// The size the system reports is only a hint: /proc files report 0 and still have content.
TEST_F(FileIOTest, ReadsPastTheReportedSize) {
  ASSERT_EQ(StatOf("/proc/self/status").st_size, 0);
  EXPECT_NE(ReadFileBytes("/proc/self/status").find("Umask:"), std::string::npos);
}

// A pipe has no size at all, and more in it than any first guess.
TEST_F(FileIOTest, ReadsAPipeToItsEnd) {
  const std::string Fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  std::string Bytes;
  for (int i = 0; i < 300000; ++i) Bytes += static_cast<char>('a' + i % 26);
  const pid_t Pid = ::fork();
  if (Pid == 0) {
    const int Fd = ::open(Fifo.c_str(), O_WRONLY);
    const bool Ok = Fd >= 0 && ::write(Fd, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size());
    ::_exit(Ok ? 0 : 1);
  }
  EXPECT_EQ(ReadFileBytes(Fifo), Bytes);
  ::waitpid(Pid, nullptr, 0);
}

TEST_F(FileIOTest, ReadsAHundredMegabyteFile) {
  constexpr off_t Size = 100 << 20;
  {
    const int Fd = ::open(Path("big").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(::ftruncate(Fd, Size - 4), 0);
    ASSERT_EQ(::pwrite(Fd, "tail", 4, Size - 4), 4);
    ::close(Fd);
  }
  const std::string Bytes = ReadFileBytes(Path("big"));
  ASSERT_EQ(Bytes.size(), static_cast<size_t>(Size));
  EXPECT_EQ(Bytes.substr(Bytes.size() - 4), "tail");
}

TEST_F(FileIOTest, ReadErrorsNameTheFileAndTheReason) {
  fs::create_directory(Path("folder"));
  const std::string Missing = Path("missing.txt");
  EXPECT_EQ(RaisedBy<EFOpenError>([&] { ReadFileBytes(Path("folder")); }), OpenError(Path("folder"), EISDIR));
  EXPECT_EQ(RaisedBy<EFOpenError>([&] { ReadFileBytes(Missing); }), OpenError(Missing, ENOENT));
  EXPECT_EQ(RaisedBy<EFOpenError>([&] { ReadFileBytes(Path("missing/a.txt")); }),
            OpenError(Path("missing/a.txt"), ENOENT));
}

TEST_F(FileIOTest, ReadOfAnUnreadableFileSaysPermissionDenied) {
  REQUIRE_NOBODY();
  const std::string Secret = Path("secret.txt");
  Spit(Secret, "hidden");
  ::chmod(Secret.c_str(), 0600);
  const std::string Got = AsNobody(*FNobody, [&] { return RaisedBy<EFOpenError>([&] { ReadFileBytes(Secret); }); });
  EXPECT_EQ(Got, OpenError(Secret, EACCES));
}

TEST_F(FileIOTest, NewFileGetsTheUmaskMode) {
  const mode_t Old = ::umask(027);
  WriteFileAtomic(Path("new.txt"), "hello");
  ::umask(Old);
  EXPECT_EQ(Slurp(Path("new.txt")), "hello");
  EXPECT_EQ(StatOf(Path("new.txt")).st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::set<std::string>{"new.txt"});
}

// A new inode proves a rename rather than an overwrite; mode and owner move over to it.
TEST_F(FileIOTest, ReplaceKeepsModeAndOwner) {
  const bool Root = NeedNobody();
  for (const mode_t Mode : {0600, 0640, 0604, 0755}) {
    SCOPED_TRACE(Mode);
    const std::string File = Path("doc.txt");
    Spit(File, "old content that is longer");
    ::chmod(File.c_str(), Mode);
    if (Root) {
      ASSERT_EQ(::chown(File.c_str(), FNobody->Uid, FNobody->Gid), 0);
    }
    const ino_t OldInode = StatOf(File).st_ino;
    WriteFileAtomic(File, "new");
    const struct stat St = StatOf(File);
    EXPECT_EQ(Slurp(File), "new");
    EXPECT_NE(St.st_ino, OldInode);
    EXPECT_EQ(St.st_mode & 07777, Mode);
    if (Root) {
      EXPECT_EQ(St.st_uid, FNobody->Uid);
      EXPECT_EQ(St.st_gid, FNobody->Gid);
    }
    EXPECT_EQ(Entries(), std::set<std::string>{"doc.txt"});
  }
}

TEST_F(FileIOTest, FailedWritesLeaveEverythingAsItWas) {
  fs::create_directory(Path("folder"));
  Spit(Path("folder/inside.txt"), "kept");
  Spit(Path("old.txt"), "old");
  struct TCase {
    std::string Target;
    int Err;
  };
  const TCase Cases[] = {
      {Path("folder"), EISDIR},
      {Path("folder/"), EISDIR},
      {Path("nofolder/a.txt"), ENOENT},
      {Path("old.txt/a.txt"), ENOTDIR},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Target);
    EXPECT_EQ(RaisedBy<EFCreateError>([&] { WriteFileAtomic(C.Target, "x"); }), CreateError(C.Target, C.Err));
    EXPECT_EQ(RaisedBy<EFCreateError>([&] { SaveFileSafely(C.Target, "x"); }), CreateError(C.Target, C.Err));
  }
  EXPECT_TRUE(fs::is_directory(Path("folder")));
  EXPECT_EQ(Slurp(Path("folder/inside.txt")), "kept");
  EXPECT_EQ(Slurp(Path("old.txt")), "old");
  EXPECT_EQ(Entries(), (std::set<std::string>{"folder", "old.txt"}));
  EXPECT_EQ(Entries("folder"), std::set<std::string>{"inside.txt"});
}

// With SIGXFSZ ignored, going past the file size limit is an ordinary write
// error; the child reports how the save ended through its exit code.
TEST_F(FileIOTest, FileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
  const std::string File = Path("doc.txt");
  Spit(File, "old");
  const pid_t Pid = ::fork();
  if (Pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit Limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &Limit) != 0) ::_exit(3);
    const std::string Got = RaisedBy<EFCreateError>([&] { WriteFileAtomic(File, std::string(100000, 'x')); });
    ::_exit(Got == CreateError(File, EFBIG) ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
  ASSERT_TRUE(WIFEXITED(Status)) << "child died of signal " << WTERMSIG(Status);
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_EQ(Slurp(File), "old");
  EXPECT_EQ(Entries(), std::set<std::string>{"doc.txt"});
}

TEST_F(FileIOTest, LongNamesStillGetATemporaryFile) {
  const std::string Name(NAME_MAX, 'n');
  Spit(Path(Name), "old");
  WriteFileAtomic(Path(Name), "new");
  EXPECT_EQ(Slurp(Path(Name)), "new");
  EXPECT_EQ(Entries(), std::set<std::string>{Name});
}

TEST_F(FileIOTest, SaveReplacesAPlainFileAtomically) {
  const std::string File = Path("doc.txt");
  Spit(File, "old");
  ::chmod(File.c_str(), 0640);
  const ino_t OldInode = StatOf(File).st_ino;
  SaveFileSafely(File, "new");
  EXPECT_EQ(Slurp(File), "new");
  EXPECT_NE(StatOf(File).st_ino, OldInode);
  EXPECT_EQ(StatOf(File).st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::set<std::string>{"doc.txt"});
}

// A save killed half-way leaves its temporary file; the next save of the same
// file clears old ones, and leaves young ones (another save may be writing
// them), other files' and look-alikes with another suffix length alone.
// A large file replaced by a save is freed a stretch at a time afterwards,
// but only where nothing else shows it any more: a program still reading it
// through a descriptor or a mapping keeps every byte.
TEST_F(FileIOTest, AReplacedFileIsFreedInStretchesOnlyWhereNoOneHoldsIt) {
  enum class THold { Nothing, Descriptor, Mapping };
  std::string Old(40 << 20, '\0');
  for (size_t i = 0; i < Old.size(); ++i) Old[i] = static_cast<char>('a' + i % 26);
  for (const THold Hold : {THold::Nothing, THold::Descriptor, THold::Mapping}) {
    SCOPED_TRACE(static_cast<int>(Hold));
    Spit(Path("doc.txt"), Old);
    const int Fd = ::open(Path("doc.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Fd, 0);
    void* Map = Hold == THold::Mapping ? ::mmap(nullptr, Old.size(), PROT_READ, MAP_SHARED, Fd, 0) : nullptr;
    ASSERT_NE(Map, MAP_FAILED);
    if (Hold != THold::Descriptor) ::close(Fd);

    TFileSave Save(Path("doc.txt"));
    Save.Write("new");
    while (Save.Settle()) {
    }
    Save.Commit();
    int Stretches = 0;
    while (Save.Release()) ++Stretches;
    EXPECT_EQ(Slurp(Path("doc.txt")), "new");

    if (Hold == THold::Nothing) {
      // Where the system grants no leases, the old file goes at the close.
      if (LeasesGranted()) {
        EXPECT_GE(Stretches, 2);
      }
      continue;
    }
    EXPECT_EQ(Stretches, 0);
    if (Map) {
      EXPECT_TRUE(std::string_view(static_cast<const char*>(Map), Old.size()) == Old);
      ::munmap(Map, Old.size());
    } else {
      std::string Read(Old.size(), '\0');
      EXPECT_EQ(::pread(Fd, Read.data(), Read.size(), 0), static_cast<ssize_t>(Old.size()));
      EXPECT_TRUE(Read == Old);
      ::close(Fd);
    }
  }
}

TEST_F(FileIOTest, SaveClearsOldTemporariesLeftByAKilledSave) {
  const std::string File = Path("doc.txt");
  Spit(File, "old");
  const auto Leave = [&](const std::string& Name, bool Old) {
    Spit(Path(Name), "half");
    if (Old) {
      const struct timespec Times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
      ::utimensat(AT_FDCWD, Path(Name).c_str(), Times, 0);
    }
  };
  Leave(".doc.txt.AbC123", true);
  Leave(".doc.txt.young1", false);
  Leave(".other.txt.AbC123", true);
  Leave(".doc.txt.toolong7", true);
  SaveFileSafely(File, "new");
  EXPECT_EQ(Slurp(File), "new");
  EXPECT_EQ(Entries(), (std::set<std::string>{"doc.txt", ".doc.txt.young1", ".other.txt.AbC123", ".doc.txt.toolong7"}));
}

// Links stay links, whether absolute, relative to their own folder, chained or
// naming a file that doesn't exist yet.
TEST_F(FileIOTest, SaveFollowsSymbolicLinks) {
  fs::create_directory(Path("real"));
  fs::create_directory(Path("links"));
  Spit(Path("real/doc.txt"), "old");
  fs::create_symlink(Path("real/doc.txt"), Path("links/absolute"));
  fs::create_symlink("../real/doc.txt", Path("links/relative"));
  fs::create_symlink("relative", Path("links/chained"));
  fs::create_symlink("../real/later.txt", Path("links/dangling"));
  struct TCase {
    const char* Link;
    const char* File;
  };
  const TCase Cases[] = {
      {"links/absolute", "real/doc.txt"},
      {"links/relative", "real/doc.txt"},
      {"links/chained", "real/doc.txt"},
      {"links/dangling", "real/later.txt"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Link);
    const std::string Content = std::string("via ") + C.Link;
    SaveFileSafely(Path(C.Link), Content);
    EXPECT_TRUE(S_ISLNK(LstatOf(Path(C.Link)).st_mode));
    EXPECT_TRUE(S_ISREG(LstatOf(Path(C.File)).st_mode));
    EXPECT_EQ(Slurp(Path(C.File)), Content);
  }
  EXPECT_EQ(Entries("real"), (std::set<std::string>{"doc.txt", "later.txt"}));
  EXPECT_EQ(Entries("links"), (std::set<std::string>{"absolute", "relative", "chained", "dangling"}));
}

TEST_F(FileIOTest, SaveReportsALinkLoop) {
  fs::create_symlink("b", Path("a"));
  fs::create_symlink("a", Path("b"));
  EXPECT_EQ(RaisedBy<EFCreateError>([&] { SaveFileSafely(Path("a"), "x"); }), CreateError(Path("a"), ELOOP));
  EXPECT_EQ(Entries(), (std::set<std::string>{"a", "b"}));
}

// Replacing one name of a hard-linked file would part it from the others.
TEST_F(FileIOTest, SaveWritesAHardLinkedFileInPlace) {
  Spit(Path("one"), "old content, longer than the new");
  fs::create_hard_link(Path("one"), Path("two"));
  const ino_t Inode = StatOf(Path("one")).st_ino;
  SaveFileSafely(Path("one"), "new");
  EXPECT_EQ(Slurp(Path("one")), "new");
  EXPECT_EQ(Slurp(Path("two")), "new");
  EXPECT_EQ(StatOf(Path("one")).st_ino, Inode);
  EXPECT_EQ(StatOf(Path("one")).st_nlink, 2u);
  EXPECT_EQ(Entries(), (std::set<std::string>{"one", "two"}));
}

// The new file has no name while it is written: a save killed half-way
// leaves nothing in the folder.
TEST_F(FileIOTest, ASaveShowsNoNewNameUntilItsFileIsComplete) {
  Spit(Path("doc.txt"), "old");
  TFileSave Save(Path("doc.txt"));
  ASSERT_FALSE(Save.InPlace());
  Save.Write(std::string(1 << 20, 'n'));
  while (Save.Settle()) {
  }
  EXPECT_EQ(Entries(), std::set<std::string>{"doc.txt"});
  EXPECT_EQ(Slurp(Path("doc.txt")), "old");
  Save.Commit();
  EXPECT_EQ(Slurp(Path("doc.txt")), std::string(1 << 20, 'n'));
  EXPECT_EQ(Entries(), std::set<std::string>{"doc.txt"});
}

// Written in place, a new text past the file size limit would stop part way
// with the old text's start overwritten: the limit is found before the first
// byte is written. The child reports how the save ended through its exit code.
TEST_F(FileIOTest, TheFileSizeLimitFailsASaveInPlaceBeforeItWrites) {
  const std::string Old = std::string(3000, 'o') + "the end\n";
  Spit(Path("one"), Old);
  fs::create_hard_link(Path("one"), Path("two"));
  const pid_t Pid = ::fork();
  if (Pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit Limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &Limit) != 0) ::_exit(3);
    const std::string Got = RaisedBy<EFCreateError>([&] { SaveFileSafely(Path("one"), std::string(100000, 'x')); });
    ::_exit(Got == CreateError(Path("one"), EFBIG) ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
  ASSERT_TRUE(WIFEXITED(Status)) << "child died of signal " << WTERMSIG(Status);
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_EQ(Slurp(Path("two")), Old);
  EXPECT_EQ(Entries(), (std::set<std::string>{"one", "two"}));
}

// A large file is written by a thread of the save's own. Its failure (here
// the file size limit, met part way) reaches the caller and replaces
// nothing, and a save dropped while it writes leaves the old file and no
// temporary one. The child reports how the save ended through its exit code.
TEST_F(FileIOTest, ALargeSaveThatFailsOrIsDroppedPartWayReplacesNothing) {
  Spit(Path("doc.txt"), "old");
  const std::string Megabyte(1 << 20, 'n');
  const pid_t Pid = ::fork();
  if (Pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit Limit{24 << 20, 24 << 20};
    if (::setrlimit(RLIMIT_FSIZE, &Limit) != 0) ::_exit(3);
    const std::string Got = RaisedBy<EFCreateError>([&] {
      TFileSave Save(Path("doc.txt"));
      for (int i = 0; i < 48; ++i) Save.Write(Megabyte);
      while (Save.Settle()) {
      }
      Save.Commit();
    });
    ::_exit(Got == CreateError(Path("doc.txt"), EFBIG) ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
  ASSERT_TRUE(WIFEXITED(Status)) << "child died of signal " << WTERMSIG(Status);
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_EQ(Slurp(Path("doc.txt")), "old");
  EXPECT_EQ(Entries(), std::set<std::string>{"doc.txt"});

  for (const int Megabytes : {20, 40}) {
    TFileSave Save(Path("doc.txt"));
    for (int i = 0; i < Megabytes; ++i) Save.Write(Megabyte);
  }
  EXPECT_EQ(Slurp(Path("doc.txt")), "old");
  EXPECT_EQ(Entries(), std::set<std::string>{"doc.txt"});
}

// The share of File's pages in the page cache.
double CachedShare(const std::string& File) {
  const int Fd = ::open(File.c_str(), O_RDONLY);
  if (Fd < 0) return -1;
  struct stat St {};
  ::fstat(Fd, &St);
  const auto Size = static_cast<size_t>(St.st_size);
  void* Map = ::mmap(nullptr, Size, PROT_READ, MAP_SHARED, Fd, 0);
  ::close(Fd);
  if (Map == MAP_FAILED) return -1;
  const auto Page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> Resident((Size + Page - 1) / Page);
  const bool Asked = ::mincore(Map, Size, Resident.data()) == 0;
  ::munmap(Map, Size);
  if (!Asked || Resident.empty()) return -1;
  return static_cast<double>(std::count_if(Resident.begin(), Resident.end(), [](unsigned char R) { return R & 1; })) /
         static_cast<double>(Resident.size());
}

// A large save hands each stretch back to the system once it is on the
// disk: the file comes out whole, and little of it is left in the page
// cache (on a virtual machine pages the system has not handed out for a
// while cost a fault of the host each, and a 2 GB save took seven times its
// copy); so do the old file's before it writes its own. tmpfs keeps a
// file's pages as its only copy, so there it is only the bytes that are
// checked.
TEST_F(FileIOTest, ALargeSaveWritesEveryByteAndLeavesLittleOfItInTheCache) {
  std::string Text;
  for (int i = 0; Text.size() < (64u << 20); ++i) Text += "line " + std::to_string(i) + " of a large save\n";
  const auto SaveWhole = [&] {
    TFileSave Save(Path("large.txt"));
    for (size_t At = 0; At < Text.size(); At += 4u << 20) Save.Write(std::string_view(Text).substr(At, 4u << 20));
    while (Save.Settle()) {
    }
    Save.Commit();
  };
  SaveWhole();
  EXPECT_TRUE(Slurp(Path("large.txt")) == Text);
  struct statfs Fs {};
  ASSERT_EQ(::statfs(Path("large.txt").c_str(), &Fs), 0);
  if (Fs.f_type == TMPFS_MAGIC) return;
  // Slurp read it all back in: the cache is asked about a save of its own.
  SaveWhole();
  EXPECT_LT(CachedShare(Path("large.txt")), 0.5);

  // The old file's pages go before a large save writes its own: dropped
  // half-way, the save leaves the old file whole, and mostly out of the cache.
  EXPECT_TRUE(Slurp(Path("large.txt")) == Text);
  EXPECT_GT(CachedShare(Path("large.txt")), 0.9);
  {
    TFileSave Save(Path("large.txt"));
    Save.Write(std::string_view(Text).substr(0, 1u << 20));
  }
  EXPECT_LT(CachedShare(Path("large.txt")), 0.5);
  EXPECT_TRUE(Slurp(Path("large.txt")) == Text);
}

// Cut down to its new length in stretches, after its new bytes are written:
// at every step the file begins with the new text.
TEST_F(FileIOTest, AFileWrittenInPlaceShrinksInStretches) {
  Spit(Path("one"), std::string(40 << 20, 'o'));
  fs::create_hard_link(Path("one"), Path("two"));
  TFileSave Save(Path("one"));
  ASSERT_TRUE(Save.InPlace());
  Save.Write("new");
  off_t Shortest = 40 << 20;
  while (Save.Settle()) {
    EXPECT_EQ(Slurp(Path("two")).substr(0, 3), "new");
    Shortest = std::min(Shortest, StatOf(Path("two")).st_size);
  }
  EXPECT_LT(Shortest, 16 << 20);
  Save.Commit();
  EXPECT_EQ(Slurp(Path("two")), "new");
}

TEST_F(FileIOTest, SaveWritesInPlaceWhenOnlyTheFileIsWritable) {
  REQUIRE_NOBODY();
  fs::create_directory(Path("locked"));
  const std::string File = Path("locked/doc.txt");
  Spit(File, "old content, longer than the new");
  ASSERT_EQ(::chown(File.c_str(), FNobody->Uid, FNobody->Gid), 0);
  ::chmod(Path("locked").c_str(), 0755);
  const ino_t Inode = StatOf(File).st_ino;
  EXPECT_EQ(AsNobody(*FNobody, [&] { return RaisedBy<EFCreateError>([&] { SaveFileSafely(File, "new"); }); }), "");
  EXPECT_EQ(Slurp(File), "new");
  EXPECT_EQ(StatOf(File).st_ino, Inode);
  EXPECT_EQ(Entries("locked"), std::set<std::string>{"doc.txt"});
}

// Another user's file we may write to keeps its owner rather than becoming ours.
TEST_F(FileIOTest, SaveWritesInPlaceWhenTheOwnerCantBeKept) {
  REQUIRE_NOBODY();
  fs::create_directory(Path("shared"));
  ::chmod(Path("shared").c_str(), 0777);
  const std::string File = Path("shared/doc.txt");
  Spit(File, "old");
  ::chmod(File.c_str(), 0666);
  const ino_t Inode = StatOf(File).st_ino;
  EXPECT_EQ(AsNobody(*FNobody, [&] { return RaisedBy<EFCreateError>([&] { SaveFileSafely(File, "new"); }); }), "");
  EXPECT_EQ(Slurp(File), "new");
  EXPECT_EQ(StatOf(File).st_ino, Inode);
  EXPECT_EQ(StatOf(File).st_uid, 0u);
  EXPECT_EQ(Entries("shared"), std::set<std::string>{"doc.txt"});
}

TEST_F(FileIOTest, SaveOfAFileNobodyMayWriteFails) {
  REQUIRE_NOBODY();
  fs::create_directory(Path("locked"));
  const std::string File = Path("locked/doc.txt");
  Spit(File, "old");
  ::chmod(File.c_str(), 0644);
  const std::string Got =
      AsNobody(*FNobody, [&] { return RaisedBy<EFCreateError>([&] { SaveFileSafely(File, "new"); }); });
  EXPECT_EQ(Got, CreateError(File, EACCES));
  EXPECT_EQ(Slurp(File), "old");
  EXPECT_EQ(Entries("locked"), std::set<std::string>{"doc.txt"});
}

}  // namespace

namespace {

// A file its user may not write is refused even where the folder would let a
// new file be renamed over it; root keeps its rights.
TEST_F(FileIOTest, SaveRefusesAFileTheUserMayNotWrite) {
  REQUIRE_NOBODY();
  fs::create_directory(Path("mine"));
  const std::string File = Path("mine/doc.txt");
  Spit(File, "old");
  ::chmod(File.c_str(), 0444);
  ASSERT_EQ(::chown(File.c_str(), FNobody->Uid, FNobody->Gid), 0);
  ASSERT_EQ(::chown(Path("mine").c_str(), FNobody->Uid, FNobody->Gid), 0);
  ::chmod(Path("mine").c_str(), 0755);
  EXPECT_EQ(AsNobody(*FNobody, [&] { return RaisedBy<EFCreateError>([&] { SaveFileSafely(File, "new"); }); }),
            CreateError(File, EACCES));
  EXPECT_EQ(Slurp(File), "old");
  EXPECT_EQ(StatOf(File).st_mode & 07777, 0444u);
  EXPECT_EQ(Entries("mine"), std::set<std::string>{"doc.txt"});

  SaveFileSafely(File, "by root");
  EXPECT_EQ(Slurp(File), "by root");
  EXPECT_EQ(StatOf(File).st_mode & 07777, 0444u);
  EXPECT_EQ(StatOf(File).st_uid, FNobody->Uid);
  EXPECT_EQ(Entries("mine"), std::set<std::string>{"doc.txt"});
}

}  // namespace
