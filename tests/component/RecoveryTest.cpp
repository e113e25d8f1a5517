// Unsaved work kept in a recovery journal: a window killed with changes,
// and the next one that opens the same file (or starts without one) offered
// them back. A memo writes the journal, as in the demonstration window; a
// killed program is stood in for by a copy of its flushed journal, which no
// one holds, and a window freed without closing.
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "StdCtrls.h"
#include "TestWindow.h"

using namespace orvane;

namespace {

const char* const Question = "Unsaved changes to %s from %s were found. Recover them?";

class TRecoveryTest : public TOrvaneTest {
 protected:
  void SetUp() override {
    TOrvaneTest::SetUp();
    DestroyWindow();  // each test builds the windows it needs
    State = Folder / "state";
    Doc = MakeFile("doc.txt", "alpha\nbeta\n");
  }

  void TearDown() override {
    DestroyWindow();
    TOrvaneTest::TearDown();
  }

  // A window as the demonstration builds it: a memo whose edits the
  // component journals.
  void OpenWindow(bool Keep = true, TJournalDiskHooks Hooks = {}) {
    Form = new TForm(App.get());
    FileMenu = new TMenuItem(Form);
    FileMenu->SetCaption("&File");
    Memo = new TMemo(Form);
    Memo->Journal().DiskHooks = std::move(Hooks);
    Orvane = new TOrvane(Form);
    Orvane->SetOpenDialog(new TOpenDialog(Form));
    Orvane->SetSaveDialog(new TSaveDialog(Form));
    Orvane->SetFileMenu(FileMenu);
    Orvane->DefaultFileName = "New File.txt";
    Orvane->IniFileName.clear();
    Orvane->RecoveryFolder = State.string();
    Orvane->KeepRecovery = Keep;
    Orvane->SetRecovery(&Memo->Journal());
    Orvane->OnOpen = [this](const std::string& Name) {
      Memo->LoadFromFile(Name);
      return true;
    };
    Orvane->OnSave = [this](const std::string& Name) {
      Memo->SaveToFile(Name);
      return true;
    };
    Orvane->OnNew = [this](const std::string&) {
      Memo->Clear();
      return true;
    };
    Memo->OnChange = [this](TObject*) { Orvane->FileChanged = Memo->Modified(); };
    std::filesystem::create_directories(State);
    Form->Show();
  }

  // The user types Text at Pos.
  void Type(size_t Pos, const std::string& Text) {
    Memo->Buffer().Replace(Pos, 0, Text);
    Memo->PeerTextEdited();
  }

  void FlushAndWait() {
    Memo->Journal().Flush();
    for (int i = 0; i < 5000 && Memo->Journal().FlushDue(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Memo->Journal().Flush();
    }
  }

  // The program is killed: its journal, flushed, stays behind unheld.
  void Kill() { Kill(Form, Memo); }
  void Kill(TForm* Window, TMemo* Text) {
    std::swap(Memo, Text);
    FlushAndWait();
    std::swap(Memo, Text);
    const std::string Journal = Text->Journal().FileName();
    ASSERT_FALSE(Journal.empty());
    std::filesystem::copy_file(Journal, State / ("journal-" + std::to_string(100000000000 + Killed++)));
    if (Window == Form)
      DestroyWindow();
    else
      delete Window;
  }

  std::vector<std::string> JournalFiles() const {
    std::vector<std::string> Names;
    if (std::filesystem::exists(State))
      for (const auto& Entry : std::filesystem::directory_iterator(State))
        Names.push_back(Entry.path().filename().string());
    return Names;
  }

  // The question asked about Name, when, and answered Answer.
  void ExpectQuestion(const std::string& Name, int Answer) {
    ASSERT_FALSE(Script->Boxes().empty());
    const auto& Box = Script->Boxes().front();
    const std::string Head = std::string(Question).substr(0, std::string(Question).find("%s"));
    EXPECT_EQ(Box.Text.substr(0, Head.size() + Name.size() + 6), Head + Name + " from ");
    EXPECT_TRUE(Box.Text.ends_with(" were found. Recover them?")) << Box.Text;
    // Yes keeps the work: Enter answers it.
    EXPECT_EQ(Box.Flags, MB_YESNO | MB_ICONQUESTION);
    (void)Answer;
  }

  // Opens Name through the Open dialog; the boxes it shows get Answers.
  void OpenAnswering(const std::string& Name, std::initializer_list<int> Answers) {
    Script->AnswerDialog(Name);
    for (const int Answer : Answers) Script->AnswerBox(Answer);
    Orvane->OpenFile();
  }

  std::string FileText(const std::string& Path) const {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }

  std::filesystem::path State;
  std::string Doc;
  TMemo* Memo = nullptr;
  int Killed = 0;
};

TEST_F(TRecoveryTest, TheChangesToAFileComeBackAfterAKill) {
  OpenWindow();
  OpenThroughDialog(Doc);
  Type(5, " gamma");
  Type(0, "> ");
  Memo->Buffer().Replace(8, 6, "");  // "> alpha gamma" -> "> alpha"
  Memo->PeerTextEdited();
  Type(Memo->Buffer().Size(), "delta\n");
  const std::string Typed = Memo->Text();
  Kill();

  OpenWindow();
  Script->ClearRecords();
  OpenAnswering(Doc, {IDYES});
  ExpectQuestion(Doc, IDYES);
  EXPECT_EQ(Memo->Text(), Typed);
  EXPECT_TRUE(Orvane->FileChanged) << "recovered work is not saved yet";
  EXPECT_EQ(Orvane->CurrentFileName(), Doc);
  // The old journal is taken; the window's own follows the recovered text.
  FlushAndWait();
  EXPECT_EQ(JournalFiles().size(), 1u);

  Orvane->SaveFile();
  EXPECT_EQ(FileText(Doc), Typed);
  EXPECT_FALSE(Orvane->FileChanged);
}

TEST_F(TRecoveryTest, NoGivesTheFileAndDropsTheChanges) {
  OpenWindow();
  OpenThroughDialog(Doc);
  Type(0, "lost ");
  Kill();

  OpenWindow();
  Script->ClearRecords();
  OpenAnswering(Doc, {IDNO});
  ExpectQuestion(Doc, IDNO);
  EXPECT_EQ(Memo->Text(), "alpha\nbeta\n");
  EXPECT_FALSE(Orvane->FileChanged);
  EXPECT_TRUE(JournalFiles().empty());
}

// Edits replayed onto another text would land in the wrong places: what was
// typed opens as a new document, and the journal stays until that is saved.
TEST_F(TRecoveryTest, AFileChangedSinceGivesWhatWasTypedAsANewDocument) {
  OpenWindow();
  OpenThroughDialog(Doc);
  Type(6, "inserted\n");
  Kill();
  MakeFile("doc.txt", "someone else's text\n");

  OpenWindow();
  Script->ClearRecords();
  OpenAnswering(Doc, {IDYES});
  ExpectQuestion(Doc, IDYES);
  ASSERT_EQ(Script->Boxes().size(), 2u);
  EXPECT_EQ(Script->Boxes()[1].Text, Doc +
                                         " has changed since these changes were made, so they can't be put back "
                                         "into it. What they hold opens as a new document.");
  EXPECT_EQ(Memo->Text(), "Line 2:\ninserted\n");
  EXPECT_TRUE(Orvane->IsNewFile());
  EXPECT_EQ(Orvane->CurrentFileName(), "New File.txt");
  EXPECT_TRUE(Orvane->FileChanged);
  EXPECT_EQ(FileText(Doc), "someone else's text\n") << "the file is left alone";
  // The old journal is kept until the new document is saved, beside the
  // one that follows the new document.
  EXPECT_EQ(JournalFiles().size(), 2u);

  Script->AnswerDialog(Prefix + "saved.txt");
  Orvane->SaveFile();
  FlushAndWait();
  EXPECT_TRUE(JournalFiles().empty());
  EXPECT_EQ(FileText(Prefix + "saved.txt"), "Line 2:\ninserted\n");
}

// Two windows with new documents, both killed: the next start offers the
// newer first; a No drops it and offers the next, a Yes stops there.
TEST_F(TRecoveryTest, NewDocumentsAreOfferedAtStartNewestFirst) {
  OpenWindow();
  TForm* First = Form;
  TMemo* FirstMemo = Memo;
  Type(0, "older");
  OpenWindow();
  Type(0, "newer\ntext");
  Kill(First, FirstMemo);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Kill();
  EXPECT_EQ(JournalFiles().size(), 2u);

  Script->ClearRecords();
  Script->AnswerBox(IDNO);
  Script->AnswerBox(IDYES);
  OpenWindow();
  ASSERT_EQ(Script->Boxes().size(), 2u);
  ExpectQuestion("New File.txt", IDNO);
  EXPECT_EQ(Memo->Text(), "older");
  EXPECT_TRUE(Orvane->FileChanged);
  EXPECT_TRUE(Orvane->IsNewFile());
  FlushAndWait();
  EXPECT_EQ(JournalFiles().size(), 1u) << "both taken; the window's own journal follows";
}

// Saved, or given up after the question: no journal is left, whatever
// ended the document.
TEST_F(TRecoveryTest, NothingIsLeftOnceTheWorkIsSavedOrGivenUp) {
  struct TRow {
    const char* Name;
    std::function<void()> End;
  };
  const TRow Rows[] = {
      {"save", [this] { Orvane->SaveFile(); }},
      {"New, answered No",
       [this] {
         Script->AnswerBox(IDNO);
         Orvane->NewFile();
       }},
      {"close, answered No",
       [this] {
         Script->AnswerBox(IDNO);
         bool CanClose = false;
         Orvane->OwnerCloseQuery(Form, CanClose);
         EXPECT_TRUE(CanClose);
       }},
      {"another file opened, the first saved",
       [this] {
         Script->AnswerBox(IDYES);  // save first
         Script->AnswerDialog(MakeFile("other.txt"));
         Orvane->OpenFile();
       }},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    OpenWindow();
    OpenThroughDialog(Doc);
    Type(0, "x");
    FlushAndWait();
    EXPECT_EQ(JournalFiles().size(), 1u);
    Row.End();
    EXPECT_TRUE(JournalFiles().empty());
    DestroyWindow();
    MakeFile("doc.txt", "alpha\nbeta\n");
  }
  // A window freed with its changes (a clean exit that never asked) takes
  // its journal with it too.
  OpenWindow();
  Type(0, "x");
  FlushAndWait();
  DestroyWindow();
  EXPECT_TRUE(JournalFiles().empty());
}

TEST_F(TRecoveryTest, WithoutKeepRecoveryNothingIsWrittenOrOffered) {
  OpenWindow();
  OpenThroughDialog(Doc);
  Type(0, "x");
  Kill();
  const size_t Left = JournalFiles().size();
  OpenWindow(false);
  OpenThroughDialog(Doc);  // no question: none is queued
  Type(0, "y");
  FlushAndWait();
  EXPECT_TRUE(Memo->Journal().FileName().empty());
  EXPECT_EQ(JournalFiles().size(), Left) << "another's journal waits for a window that keeps recovery";
}

// A disk that fails the flush: the user hears of it once, typing goes on,
// and nothing stale stays behind to be offered later.
TEST_F(TRecoveryTest, AFailedFlushIsToldOnceAndTypingGoesOn) {
  OpenWindow(true, {.Write = nullptr, .Sync = [](int) { return EIO; }});
  OpenThroughDialog(Doc);
  Script->ClearRecords();
  Type(0, "one ");
  FlushAndWait();
  Type(0, "two ");
  FlushAndWait();
  ASSERT_EQ(Script->Boxes().size(), 1u);
  EXPECT_EQ(Script->Boxes()[0].Text,
            "Unsaved changes to " + Doc + " can no longer be kept for recovery: " + SysErrorMessage(EIO));
  EXPECT_EQ(Memo->Text(), "two one alpha\nbeta\n");
  EXPECT_TRUE(JournalFiles().empty());
  // The next save starts a journal again.
  Orvane->SaveFile();
  Type(0, "three ");
  Memo->Journal().Flush();
  EXPECT_FALSE(Memo->Journal().FileName().empty());
  FlushAndWait();
  EXPECT_EQ(Script->Boxes().size(), 2u) << "that one fails the same way, and is told";
}

}  // namespace
