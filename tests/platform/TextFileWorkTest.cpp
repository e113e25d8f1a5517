#include "TextFileWork.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "Backend.h"
#include "StdCtrls.h"
#include "SysUtils.h"

using namespace orvane;

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

void Spit(const std::string& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

// Stands for the progress dialog: runs a number of slices, then presses
// Cancel where the work lets it, as a user would.
class TCancellingBackend : public TBackend {
 public:
  int MessageBox(const std::string&, const std::optional<std::string>&, int) override { return 0; }
  bool ExecuteFileDialog(TFileDialog&) override { return false; }
  void ShowForm(TForm&) override {}
  void Run() override {}
  void Terminate() override {}
  void RunSliced(TSlicedWork& Work, const std::string& Caption, const std::string& FileName) override {
    Shown.push_back(Caption + " " + FileName);
    for (int i = 0; i < SlicesBeforeCancel; ++i)
      if (!Work.Step()) return;
    if (Work.CanCancel()) throw EAbort();
    while (Work.Step()) {
    }
  }
  int SlicesBeforeCancel = 2;
  std::vector<std::string> Shown;
};

class TextFileWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "quillmere-work-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    FDir = Template + "/";
    auto Made = std::make_unique<TCancellingBackend>();
    FBackend = Made.get();
    SetBackend(std::move(Made));
  }
  void TearDown() override {
    SetBackend(nullptr);
    std::error_code Ec;
    fs::remove_all(FDir, Ec);
  }
  std::string Path(const std::string& Name) const { return FDir + Name; }
  std::set<std::string> Entries() const {
    std::set<std::string> Names;
    for (const auto& E : fs::directory_iterator(FDir)) Names.insert(E.path().filename().string());
    return Names;
  }
  // Several of the memo's blocks, so that a cancel lands half-way.
  static std::string LargeText() {
    std::string Line(79, 'x');
    Line += "\r\n";
    std::string Text;
    while (Text.size() < 3 * TextBlockSize) Text += Line;
    return Text;
  }

  std::string FDir;
  TCancellingBackend* FBackend = nullptr;
};

TEST_F(TextFileWorkTest, ALoadCancelledHalfWayLeavesTheDocumentAsItWas) {
  Spit(Path("small.txt"), "kept\r\ntext\nhere");
  Spit(Path("large.txt"), LargeText());
  TMemo Memo(nullptr);
  FBackend->SlicesBeforeCancel = 100;
  Memo.LoadFromFile(Path("small.txt"));
  int Changes = 0;
  Memo.OnChange = [&](TObject*) { ++Changes; };

  FBackend->SlicesBeforeCancel = 2;
  EXPECT_THROW(Memo.LoadFromFile(Path("large.txt")), EAbort);
  EXPECT_EQ(Memo.Text(), "kept\ntext\nhere");
  EXPECT_EQ(Memo.Format().LineBreak, TLineBreak::CRLF);
  EXPECT_EQ(Memo.Buffer().Breaks(), (TBreakRecords{{1, TLineBreak::LF}}));
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(FBackend->Shown.back(), "Opening " + Path("large.txt"));

  FBackend->SlicesBeforeCancel = 100;
  Memo.LoadFromFile(Path("large.txt"));
  EXPECT_EQ(Memo.Buffer().Size(), LargeText().size() / 81 * 80);
  EXPECT_EQ(Changes, 1);
  Memo.SaveToFile(Path("again.txt"));
  EXPECT_TRUE(Slurp(Path("again.txt")) == LargeText());
}

TEST_F(TextFileWorkTest, ASaveCancelledHalfWayLeavesTheOldFileAndNoTemporaryFile) {
  Spit(Path("large.txt"), LargeText());
  Spit(Path("doc.txt"), "old bytes\n");
  TMemo Memo(nullptr);
  FBackend->SlicesBeforeCancel = 100;
  Memo.LoadFromFile(Path("large.txt"));
  FBackend->SlicesBeforeCancel = 1;
  EXPECT_THROW(Memo.SaveToFile(Path("doc.txt"), TTextEncoding::Windows1252), EAbort);
  EXPECT_EQ(Slurp(Path("doc.txt")), "old bytes\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"doc.txt", "large.txt"}));
  EXPECT_EQ(Memo.Format().Encoding, TTextEncoding::Utf8);
  EXPECT_EQ(FBackend->Shown.back(), "Saving " + Path("doc.txt"));
}

// A large save: written and flushed in steps, then in place. From there
// the save has happened: freeing the large file it replaced still takes
// steps, but a Cancel then changes nothing.
TEST_F(TextFileWorkTest, ASaveIsNotCancelledOnceItsFileIsInPlace) {
  Spit(Path("doc.txt"), std::string(40 << 20, 'o'));
  TMemo Memo(nullptr);
  std::string Text;
  for (int i = 0; Text.size() < (20u << 20); ++i) Text += "line " + std::to_string(i) + "\n";
  Memo.SetText(Text);
  TTextFileSave Save(Path("doc.txt"), Memo.Buffer(), Memo.Format());
  int Steps = 0;
  while (Save.CanCancel()) {
    ASSERT_TRUE(Save.Step());
    ++Steps;
  }
  EXPECT_TRUE(Slurp(Path("doc.txt")) == Text);
  EXPECT_EQ(Save.Progress(), 1);
  while (Save.Step()) EXPECT_FALSE(Save.CanCancel());

  FBackend->SlicesBeforeCancel = Steps;
  Spit(Path("doc.txt"), std::string(40 << 20, 'o'));
  Memo.SetText("saved again");
  Memo.SaveToFile(Path("doc.txt"));
  EXPECT_EQ(Slurp(Path("doc.txt")), "saved again");
}

// Small blocks, stepped by hand: dropped at any point before its end, a
// save leaves the old file whole; a text its encoding can't hold stops it.
TEST_F(TextFileWorkTest, ASaveDroppedOrRefusedReplacesNothing) {
  TTextBuffer Buffer;
  Buffer.Assign("caf\xC3\xA9\nline two\n\xE4\xB8\xAD", TLineBreak::CRLF);
  const TTextFormat Cp{TTextEncoding::Windows1252, false, TLineBreak::CRLF};
  Spit(Path("doc.txt"), "old");
  for (int Steps = 0; Steps < 4; ++Steps) {
    TTextFileSave Save(Path("doc.txt"), Buffer, TTextFormat{TTextEncoding::Utf8, false, TLineBreak::CRLF}, 3);
    for (int i = 0; i < Steps; ++i) ASSERT_TRUE(Save.Step());
    EXPECT_TRUE(Save.CanCancel());
  }
  EXPECT_EQ(Slurp(Path("doc.txt")), "old");
  EXPECT_EQ(Entries(), std::set<std::string>{"doc.txt"});

  TTextFileSave Refused(Path("doc.txt"), Buffer, Cp, 3);
  EXPECT_THROW(while (Refused.Step()){}, EFCreateError);
  EXPECT_EQ(Slurp(Path("doc.txt")), "old");
}

// A file with a second name is written in place: once the first byte is
// written there is no going back, so Cancel goes; a text its encoding can't
// hold is found before anything is written.
TEST_F(TextFileWorkTest, ASaveInPlaceCantBeCancelledOnceItWrites) {
  Spit(Path("doc.txt"), "old content, longer than the new");
  fs::create_hard_link(Path("doc.txt"), Path("link.txt"));
  const TTextFormat Cp{TTextEncoding::Windows1252, false, TLineBreak::LF};
  TTextBuffer Buffer;
  Buffer.Assign("caf\xC3\xA9\xE4\xB8\xAD\nmore");
  {
    TTextFileSave Refused(Path("doc.txt"), Buffer, Cp, 2);
    EXPECT_THROW(while (Refused.Step()) EXPECT_TRUE(Refused.CanCancel()), EFCreateError);
  }
  EXPECT_EQ(Slurp(Path("link.txt")), "old content, longer than the new");

  Buffer.Assign("caf\xC3\xA9\nmore");
  TTextFileSave Save(Path("doc.txt"), Buffer, Cp, 2);
  bool Wrote = false;
  while (!Wrote) {
    EXPECT_TRUE(Save.CanCancel());
    ASSERT_TRUE(Save.Step());
    Wrote = Slurp(Path("doc.txt")) != "old content, longer than the new";
  }
  EXPECT_FALSE(Save.CanCancel());
  while (Save.Step()) EXPECT_FALSE(Save.CanCancel());
  EXPECT_EQ(Slurp(Path("link.txt")), "caf\xE9\nmore");
  EXPECT_EQ(Entries(), (std::set<std::string>{"doc.txt", "link.txt"}));
}

TEST_F(TextFileWorkTest, ALoadNamesTheFileAndTheReason) {
  fs::create_directory(Path("folder"));
  EXPECT_THROW(TTextFileLoad(Path("missing.txt")), EFOpenError);
  try {
    TTextFileLoad Load(Path("folder"));
    FAIL();
  } catch (const EFOpenError& E) {
    EXPECT_EQ(E.Message(), "Cannot open file " + Path("folder") + ". " + SysErrorMessage(EISDIR));
  }
}

// A pipe can be read only once: a guess of UTF-8 proved wrong late still
// reads back every byte.
TEST_F(TextFileWorkTest, APipeIsReadWhole) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const std::string Bytes = std::string(100000, 'a') + "\r\n\xE9";
  const pid_t Writer = ::fork();
  if (Writer == 0) {
    Spit(Path("fifo"), Bytes);
    ::_exit(0);
  }
  TTextFileLoad Load(Path("fifo"), 4096);
  while (Load.Step()) {
  }
  EXPECT_EQ(Load.Format().Encoding, TTextEncoding::Windows1252);
  EXPECT_EQ(Load.TakeBuffer().Text(), std::string(100000, 'a') + "\n\xC3\xA9");
  ::waitpid(Writer, nullptr, 0);
}

}  // namespace
