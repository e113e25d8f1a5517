// The identity of a file as read from the disk, and whether a later state
// still holds what was read or written: every outside change that could
// hide behind the same size and modification time is told apart, and a
// change of the inode alone (a chmod, a new link) with the same bytes is not.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "FileIO.h"
#include "TextFileWork.h"

using namespace orvane;

namespace {

namespace fs = std::filesystem;

void Spit(const std::string& Path, const std::string& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

// Writes Bytes over the file's own inode, as a shell's ">" does.
void Overwrite(const std::string& Path, const std::string& Bytes) {
  const int Fd = ::open(Path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(Fd, 0);
  ASSERT_EQ(::write(Fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
  ::close(Fd);
}

void SetModified(const std::string& Path, timespec When) {
  const timespec Times[2] = {{0, UTIME_OMIT}, When};
  ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), Times, 0), 0);
}

timespec ModifiedOf(const std::string& Path) {
  struct stat St {};
  EXPECT_EQ(::stat(Path.c_str(), &St), 0);
  return St.st_mtim;
}

// The change time moves with the clock the kernel stamps it from, which
// may tick only every few milliseconds: a change made at once could share
// the stamp of the state before it.
void LetTheClockTick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

class FileIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "quillmere-identity-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    FDir = Template + "/";
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string Path(const std::string& Name) const { return FDir + Name; }

  std::string FDir;
};

constexpr timespec Fixed = {1700000000, 0};

struct TIdentityCase {
  const char* Name;
  std::function<void(const std::string&)> Change;
  bool Differs;
};

TEST_F(FileIdentityTest, EveryChangeReadsAsAnotherIdentity) {
  const TIdentityCase Cases[] = {
      {"untouched", [](const std::string&) {}, false},
      {"same size and second, 100 ns later",
       [](const std::string& P) {
         Overwrite(P, "54321");
         SetModified(P, {Fixed.tv_sec, 100});
       },
       true},
      {"another size, the old time set back",
       [](const std::string& P) {
         Overwrite(P, "123456");
         SetModified(P, Fixed);
       },
       true},
      {"replaced by rename, same bytes and time",
       [](const std::string& P) {
         Spit(P + ".new", "12345");
         SetModified(P + ".new", Fixed);
         fs::rename(P + ".new", P);
       },
       true},
      {"the change time alone", [](const std::string& P) { ::chmod(P.c_str(), 0600); }, true},
  };
  for (const TIdentityCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Path("f.txt");
    Spit(File, "12345");
    ::chmod(File.c_str(), 0644);
    SetModified(File, Fixed);
    const std::optional<TFileIdentity> Before = ReadFileIdentity(File);
    ASSERT_TRUE(Before);
    EXPECT_EQ(Before->Size, 5);
    EXPECT_EQ(Before->ModifiedNs, Fixed.tv_sec * 1000000000LL);
    LetTheClockTick();
    Case.Change(File);
    const std::optional<TFileIdentity> After = ReadFileIdentity(File);
    ASSERT_TRUE(After);
    EXPECT_EQ(*Before != *After, Case.Differs);
  }
  EXPECT_FALSE(ReadFileIdentity(Path("missing.txt")));
  EXPECT_FALSE(ReadFileIdentity(FDir));
}

// ---- What counts as a change of what was read or written ----

enum class TOrigin { Loaded, Saved, OnlyLooked };

struct TChangeCase {
  const char* Name;
  std::function<void(const std::string&)> Change;
  bool Same;  // SameFileState's answer after a load or a save
};

void SameSizeAndTime(const std::string& P) {
  // touch -r s.txt ref; printf 'BBBB\n' > s.txt; touch -r ref s.txt
  const timespec Was = ModifiedOf(P);
  Overwrite(P, "BBBB\n");
  SetModified(P, Was);
}

const TChangeCase ChangeCases[] = {
    {"same size and modification time", SameSizeAndTime, false},
    {"rewritten in place", [](const std::string& P) { Overwrite(P, "AAAA and more\n"); }, false},
    {"replaced by rename, same bytes",
     [](const std::string& P) {
       Spit(P + ".new", "AAAA\n");
       fs::rename(P + ".new", P);
     },
     false},
    {"touched only",
     [](const std::string& P) {
       const timespec Now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
       ::utimensat(AT_FDCWD, P.c_str(), Now, 0);
     },
     false},
    {"chmod only", [](const std::string& P) { ::chmod(P.c_str(), 0600); }, true},
    {"another hard link", [](const std::string& P) { fs::create_hard_link(P, P + ".link"); }, true},
    {"same bytes written again, the time set back",
     [](const std::string& P) {
       const timespec Was = ModifiedOf(P);
       Overwrite(P, "AAAA\n");
       SetModified(P, Was);
     },
     true},
};

TEST_F(FileIdentityTest, OnlyOtherBytesCountWhenTheChangeTimeAloneMoved) {
  for (const TOrigin Origin : {TOrigin::Loaded, TOrigin::Saved, TOrigin::OnlyLooked}) {
    for (const TChangeCase& Case : ChangeCases) {
      SCOPED_TRACE(std::string(Case.Name) + (Origin == TOrigin::Loaded  ? ", after a load"
                                             : Origin == TOrigin::Saved ? ", after a save"
                                                                        : ", never read"));
      fs::remove_all(FDir);
      fs::create_directories(FDir);
      const std::string File = Path("s.txt");
      Spit(File, "AAAA\n");
      ::chmod(File.c_str(), 0644);
      if (Origin == TOrigin::Loaded) {
        TTextFileLoad Load(File);
        while (Load.Step()) {
        }
      }
      if (Origin == TOrigin::Saved) SaveFileSafely(File, "AAAA\n");
      const std::optional<TFileIdentity> Known = ReadFileIdentity(File);
      ASSERT_TRUE(Known);
      EXPECT_EQ(Known->Checksum.has_value(), Origin != TOrigin::OnlyLooked);
      LetTheClockTick();
      Case.Change(File);
      const std::optional<TFileIdentity> Now = ReadFileIdentity(File);
      // Without a checksum, nothing shows the bytes are the same.
      EXPECT_EQ(SameFileState(File, Known, Now), Case.Same && Origin != TOrigin::OnlyLooked);
      // Asked again, the answer holds (the file is read once, then known).
      EXPECT_EQ(SameFileState(File, Known, ReadFileIdentity(File)), Case.Same && Origin != TOrigin::OnlyLooked);
    }
  }
}

TEST_F(FileIdentityTest, AFileThatCameOrWentIsNotTheSame) {
  const std::string File = Path("s.txt");
  Spit(File, "AAAA\n");
  const std::optional<TFileIdentity> Known = ReadFileIdentity(File);
  EXPECT_TRUE(SameFileState(File, Known, Known));
  EXPECT_FALSE(SameFileState(File, Known, std::nullopt));
  EXPECT_FALSE(SameFileState(File, std::nullopt, Known));
  EXPECT_TRUE(SameFileState(File, std::nullopt, std::nullopt));
}

// The checksum depends on the bytes and their order, never on how they were
// cut into pieces.
TEST(ContentHash, TheSameBytesGiveTheSameValueHoweverCut) {
  std::string Bytes(10000, '\0');
  for (size_t i = 0; i < Bytes.size(); ++i) Bytes[i] = static_cast<char>(i * 131 % 251);
  TContentHash Whole;
  Whole.Add(Bytes);
  for (const size_t Piece : {1u, 7u, 63u, 64u, 65u, 4096u}) {
    TContentHash Cut;
    for (size_t At = 0; At < Bytes.size(); At += Piece) Cut.Add(std::string_view(Bytes).substr(At, Piece));
    EXPECT_EQ(Cut.Value(), Whole.Value()) << Piece;
    EXPECT_EQ(Cut.Length(), Bytes.size());
  }

  const auto Of = [](const std::string& S) {
    TContentHash H;
    H.Add(S);
    return H.Value();
  };
  std::string Swapped = Bytes;  // two 64-byte stretches change places
  std::swap_ranges(Swapped.begin(), Swapped.begin() + 64, Swapped.begin() + 640);
  std::string OneBit = Bytes;
  OneBit[5000] ^= 1;
  const std::string Empty, Zero(1, '\0'), Zeros(64, '\0');
  EXPECT_NE(Of(Swapped), Of(Bytes));
  EXPECT_NE(Of(OneBit), Of(Bytes));
  EXPECT_NE(Of(Bytes + '\0'), Of(Bytes));
  EXPECT_NE(Of(Empty), Of(Zero));
  EXPECT_NE(Of(Zero), Of(Zeros));
}

}  // namespace
