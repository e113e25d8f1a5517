// An owner's own text, journaled through TOwnTextJournal: its edits, in its
// own positions, replay onto the same text in another program (a copy of
// the flushed journal stands for one whose program was killed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DocumentJournal.h"

using namespace orvane;

namespace {

// A text widget of the owner's: a string, edited and replayed in bytes.
struct TOwnText {
  std::string Text;
  TOwnTextJournal Journal;
  TOwnText() {
    Journal.Size = [this] { return Text.size(); };
    Journal.Clear = [this] { Edit(0, Text.size(), ""); };
    Journal.OnReplay = [this](const TJournalEdit& Change) {
      if (Change.Pos > Text.size() || Change.Removed > Text.size() - Change.Pos) return false;
      Edit(Change.Pos, Change.Removed, Change.Inserted.Text);
      return true;
    };
  }
  void Edit(size_t Pos, size_t Removed, const std::string& Inserted) {
    Text.replace(Pos, Removed, Inserted);
    Journal.Edited(Pos, Removed, 0, Inserted);
  }
};

class TOwnTextJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() / ("orvane-own-journal-" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    File = (Folder / "doc.txt").string();
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  // The journal as a killed program leaves it.
  std::optional<TJournal> Left(TOwnText& Owner) {
    Owner.Journal.Flush();
    for (int i = 0; i < 5000 && Owner.Journal.FlushDue(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Owner.Journal.Flush();
    }
    const auto Copy = Folder / "journal-000000000001";
    std::filesystem::copy_file(Owner.Journal.FileName(), Copy);
    return OpenJournal(Copy.string());
  }

  std::filesystem::path Folder;
  std::string File;
};

TEST_F(TOwnTextJournalTest, EditsReplayOntoTheSameTextInTheOwnersUnits) {
  std::ofstream(File) << "hello world\n";
  TOwnText Owner;
  Owner.Text = "hello world\n";
  Owner.Journal.Start(Folder.string(), TJournalMarkKind::Load, File);
  Owner.Edit(5, 0, ",");
  Owner.Edit(0, 1, "J");
  Owner.Edit(Owner.Text.size(), 0, "ünïcödé\nline\n");
  Owner.Edit(7, 5, "");
  const auto Journal = Left(Owner);
  ASSERT_TRUE(Journal);

  TOwnText Next;
  Next.Text = "hello world\n";
  Next.Journal.Start(Folder.string(), TJournalMarkKind::Load, File);
  ASSERT_TRUE(JournalMatchesFile(*Journal));
  EXPECT_TRUE(Next.Journal.Replay(*Journal));
  EXPECT_EQ(Next.Text, Owner.Text);

  // Another text (the file changed since): nothing is applied.
  TOwnText Other;
  Other.Text = "something else\n";
  Other.Journal.Start(Folder.string(), TJournalMarkKind::Load, File);
  EXPECT_FALSE(Other.Journal.Fits(*Journal));
  EXPECT_FALSE(Other.Journal.Replay(*Journal));
  EXPECT_EQ(Other.Text, "something else\n");
}

// A new document's edits go onto an empty text, whatever the window held.
TEST_F(TOwnTextJournalTest, ANewDocumentsEditsGoOntoAnEmptyText) {
  TOwnText Owner;
  Owner.Journal.Start(Folder.string(), TJournalMarkKind::New, "Untitled");
  Owner.Edit(0, 0, "first");
  Owner.Edit(5, 0, " second");
  const auto Journal = Left(Owner);
  ASSERT_TRUE(Journal);
  TOwnText Next;
  Next.Text = "the window's text";
  Next.Journal.Start(Folder.string(), TJournalMarkKind::New, "Untitled");
  EXPECT_TRUE(Next.Journal.Replay(*Journal));
  EXPECT_EQ(Next.Text, "first second");
}

}  // namespace
