/*
 * Runs the demonstration program's main window from start to exit on a scripted backend and checks
 * what a user would see: caption, text, menu, message boxes and the files on disk. A test first
 * writes its files, then calls Start, which sets the command line and shows the window, then
 * queues answers and clicks menu items or edits controls. Answers must be queued before the action
 * that asks for them, as dialogs and boxes are answered while the action runs. The recent list
 * reaches Options.ini when the application object is destroyed, so tests of that file reset App
 * first.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "MainFrm.h"
#include "Progress.h"
#include "ScriptedBackend.h"
#include "SysUtils.h"

using namespace orvane;

namespace {

using TStrings = std::vector<std::string>;

// The demonstration window on a scripted backend, with the program's folder
// (and so Options.ini) in a fresh temporary folder.
class TMainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto Scripted = std::make_unique<TScriptedBackend>();
    // SetBackend takes over the object, so this plain pointer is good only until TearDown sets
    // another backend.
    Script = Scripted.get();
    SetBackend(std::move(Scripted));
    // mkdtemp writes the final name over the X's in place, which is why it gets the string's own
    // buffer and Template is the folder's name afterwards.
    std::string Template = (std::filesystem::temp_directory_path() / "quillmere-window-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    // Resolves links in the temporary path, so that names the program reports can be compared with
    // Prefix as text.
    Folder = std::filesystem::canonical(Template);
    Prefix = Folder.string() + "/";
  }

  // The order matters. The script is read while the backend still owns it, the application goes
  // while its windows still have a backend, and the folder goes last because the closing component
  // writes Options.ini into it.
  void TearDown() override {
    if (!Script->Unexpected().empty()) ADD_FAILURE() << "unexpected: " << Script->Unexpected().front();
    EXPECT_EQ(Script->PendingAnswers(), 0u) << "answers queued but never asked for";
    App.reset();
    SetBackend(nullptr);
    std::filesystem::remove_all(Folder);
  }

  // Starts the program as its main does, with Args after the program's path.
  void Start(const TStrings& Args = {}) {
    TStrings CommandLine{Prefix + "quillmere"};
    CommandLine.insert(CommandLine.end(), Args.begin(), Args.end());
    SetCommandLine(CommandLine);
    // The new application is built before the assignment destroys an old one, so a test that
    // starts the program twice resets App in between.
    App = std::make_unique<TApplication>();
    Application->Initialize();
    Application->SetTitle("Quillmere");
    // Fills MainForm; the application owns the form, and the pointer dangles once App is reset.
    Application->CreateForm(MainForm);
    // Shows the window and returns while it is still open, so the test can go on with it.
    Application->Run();
  }

  std::string MakeFile(const std::string& Name, const std::string& Content) {
    std::ofstream(Folder / Name, std::ios::binary) << Content;
    return Prefix + Name;
  }

  void OpenThroughMenu(const std::string& FileName) {
    Script->AnswerDialog(FileName);
    Dispatch([this] { MainForm->OpenItem->Click(); });
  }

  // Hidden items are included, so an invisible separator still appears as "-".
  TStrings MenuCaptions() const {
    TStrings Result;
    for (int i = 0; i < MainForm->FileMenu->Count(); ++i) Result.push_back(MainForm->FileMenu->Items(i)->Caption());
    return Result;
  }

  TScriptedBackend* Script = nullptr;
  std::unique_ptr<TApplication> App;
  TMainForm* MainForm = nullptr;
  std::filesystem::path Folder;
  std::string Prefix;
};

// Six items: a separator for the recent list then has index 6 and the first recent entry index 7.
const TStrings OwnItems{"&New", "&Open...", "&Save", "Save &As...", "-", "E&xit"};

TEST_F(TMainFormTest, FirstShowStartsANewDocument) {
  Start();
  EXPECT_TRUE(MainForm->Visible());
  EXPECT_EQ(MainForm->Caption(), "TOrvane - New File");
  EXPECT_EQ(MainForm->Label2->Caption(), "IniPath: " + Prefix);
  EXPECT_EQ(MainForm->Memo1->Text(), "");
  EXPECT_FALSE(MainForm->Orvane->FileChanged);
  EXPECT_EQ(MainForm->Orvane->CurrentFileName(), "New File.txt");
  // The recent list's separator is in the menu even when the list is empty, but hidden.
  TStrings Menu = OwnItems;
  Menu.push_back("-");
  EXPECT_EQ(MenuCaptions(), Menu);
  EXPECT_FALSE(MainForm->Orvane->RecentSeparator()->Visible());
  EXPECT_TRUE(Script->Boxes().empty());
}

TEST_F(TMainFormTest, StartsWithTheFileNamedOnTheCommandLine) {
  const std::string Letter = MakeFile("letter.txt", "Dear reader");
  Start({Letter});
  EXPECT_EQ(MainForm->Memo1->Text(), "Dear reader");
  EXPECT_EQ(MainForm->Caption(), "TOrvane - letter");
  EXPECT_FALSE(MainForm->Orvane->FileChanged);
  ASSERT_EQ(MainForm->Orvane->RecentFiles().Count(), 1);
  EXPECT_EQ(MainForm->Orvane->RecentFiles()[0], Letter);
  EXPECT_EQ(MenuCaptions().back(), "&1 " + Letter);
}

TEST_F(TMainFormTest, MissingStartFileIsLikeNone) {
  Start({Prefix + "missing.txt"});
  EXPECT_EQ(MainForm->Caption(), "TOrvane - New File");
  EXPECT_EQ(MainForm->Memo1->Text(), "");
  EXPECT_EQ(MainForm->Orvane->RecentFiles().Count(), 0);
  EXPECT_TRUE(Script->Boxes().empty());
}

TEST_F(TMainFormTest, ExitAsksAboutTypedText) {
  Start();
  // Setting the text counts as an edit and marks the document as changed, as typing would.
  MainForm->Memo1->SetText("typed");
  EXPECT_TRUE(MainForm->Orvane->FileChanged);
  Script->AnswerBox(IDCANCEL);
  Dispatch([this] { MainForm->ExitItem->Click(); });
  ASSERT_EQ(Script->Boxes().size(), 1u);
  EXPECT_EQ(Script->Boxes()[0].Text, "File New File.txt has changed. Should I save? (Custom String)");
  EXPECT_EQ(Script->Boxes()[0].Title, "My Caption");
  EXPECT_EQ(Script->Boxes()[0].Flags, MB_YESNOCANCEL | MB_ICONWARNING);
  EXPECT_TRUE(MainForm->Visible());
  EXPECT_FALSE(Application->Terminated());

  // Cancel left the document changed, so the second click asks the same question again.
  Script->AnswerBox(IDNO);
  Dispatch([this] { MainForm->ExitItem->Click(); });
  EXPECT_FALSE(MainForm->Visible());
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(TMainFormTest, Edit1WritesMaxList) {
  Start();
  Dispatch([this] { MainForm->Edit1->PeerTextEdited("abc"); });
  ASSERT_EQ(Script->Boxes().size(), 1u);
  EXPECT_EQ(Script->Boxes()[0].Text, "'abc' is not a valid integer value");
  EXPECT_EQ(Script->Boxes()[0].Title, "Quillmere");
  EXPECT_EQ(Script->Boxes()[0].Flags, MB_OK | MB_ICONERROR);
  // A text that is no number leaves the old limit in force.
  EXPECT_EQ(MainForm->Orvane->MaxList(), 4);

  Dispatch([this] { MainForm->Edit1->PeerTextEdited("50"); });
  // The limit stops at 35 while the edit keeps the 50 that was typed; the two are allowed to
  // differ.
  EXPECT_EQ(MainForm->Orvane->MaxList(), 35);
  EXPECT_EQ(MainForm->Edit1->Text(), "50");
  Dispatch([this] { MainForm->Edit1->PeerTextEdited("2"); });
  EXPECT_EQ(MainForm->Orvane->MaxList(), 2);
  EXPECT_EQ(Script->Boxes().size(), 1u);
}

TEST_F(TMainFormTest, UpDown1StepsWithinItsRange) {
  Start();
  EXPECT_EQ(MainForm->Edit1->Text(), "4");
  MainForm->UpDown1->Step(+1);
  EXPECT_EQ(MainForm->Edit1->Text(), "5");
  EXPECT_EQ(MainForm->Orvane->MaxList(), 5);
  // Ten steps down from 5 would reach -5; the control stops at 1.
  for (int i = 0; i < 10; ++i) MainForm->UpDown1->Step(-1);
  EXPECT_EQ(MainForm->Edit1->Text(), "1");
  EXPECT_EQ(MainForm->Orvane->MaxList(), 1);
  // 120 steps up from 1 would reach 121. The control stops at its own maximum of 100, well above
  // the 35 at which the list's limit stops.
  for (int i = 0; i < 120; ++i) MainForm->UpDown1->Step(+1);
  EXPECT_EQ(MainForm->Edit1->Text(), "100");
  EXPECT_EQ(MainForm->UpDown1->Position(), 100);
  EXPECT_EQ(MainForm->Orvane->MaxList(), 35);
  // A number typed into the edit is where the next step starts.
  Dispatch([this] { MainForm->Edit1->PeerTextEdited("20"); });
  MainForm->UpDown1->Step(-1);
  EXPECT_EQ(MainForm->Edit1->Text(), "19");
  EXPECT_EQ(MainForm->Orvane->MaxList(), 19);
}

TEST_F(TMainFormTest, RecentEntriesFollowMaxListAndCheckBox1) {
  Start();
  const std::string A = MakeFile("a.txt", "alpha"), B = MakeFile("b.txt", "beta");
  OpenThroughMenu(A);
  OpenThroughMenu(B);
  MainForm->CheckBox1->SetChecked(false);
  EXPECT_FALSE(MainForm->Orvane->EnableMenuList());
  // Switching the list off takes its separator out of the menu as well, not just the entries.
  EXPECT_EQ(MenuCaptions(), OwnItems);
  MainForm->CheckBox1->SetChecked(true);
  TStrings Menu = OwnItems;
  Menu.insert(Menu.end(), {"-", "&1 " + B, "&2 " + A});
  EXPECT_EQ(MenuCaptions(), Menu);
  // Three steps down from 4 leave a limit of 1, so only the newest entry, b.txt, stays.
  for (int i = 0; i < 3; ++i) MainForm->UpDown1->Step(-1);
  Menu.pop_back();
  EXPECT_EQ(MenuCaptions(), Menu);
}

TEST_F(TMainFormTest, RecentEntriesOpenWithoutMovingToTheTop) {
  Start();
  const std::string A = MakeFile("a.txt", "alpha"), B = MakeFile("b.txt", "beta");
  OpenThroughMenu(A);
  OpenThroughMenu(B);
  TStrings Menu = OwnItems;
  Menu.insert(Menu.end(), {"-", "&1 " + B, "&2 " + A});
  ASSERT_EQ(MenuCaptions(), Menu);
  EXPECT_EQ(MainForm->FileMenu->Items(7)->ShortCut(), ShortCut('1', scAlt));
  EXPECT_EQ(MainForm->FileMenu->Items(8)->ShortCut(), ShortCut('2', scAlt));

  // Index 8 is the second entry, after six own items, the separator and b.txt. Picking the first
  // one could not show whether an opened entry moves up.
  TMenuItem* EntryA = MainForm->FileMenu->Items(8);
  Dispatch([EntryA] { EntryA->Click(); });
  EXPECT_EQ(MainForm->Memo1->Text(), "alpha");
  EXPECT_EQ(MainForm->Caption(), "TOrvane - a");
  EXPECT_FALSE(MainForm->Orvane->FileChanged);
  EXPECT_EQ(MenuCaptions(), Menu);
  EXPECT_TRUE(Script->Boxes().empty());
}

TEST_F(TMainFormTest, ExitStoresTheRecentList) {
  Start();
  const std::string A = MakeFile("a.txt", "alpha"), B = MakeFile("b.txt", "beta");
  OpenThroughMenu(A);
  OpenThroughMenu(B);
  Dispatch([this] { MainForm->ExitItem->Click(); });
  ASSERT_TRUE(Application->Terminated());
  // Destroys the window and with it the component, which writes the list; the file can be read
  // only after this.
  App.reset();
  std::ifstream In(Folder / "Options.ini");
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // The file opened last is stored first.
  EXPECT_NE(Text.find("File0=" + B), std::string::npos) << Text;
  EXPECT_NE(Text.find("File1=" + A), std::string::npos) << Text;
}

TEST_F(TMainFormTest, FolderCannotBeOpenedOrSavedOver) {
  Start();
  std::filesystem::create_directories(Folder / "dir");
  const std::string Dir = Prefix + "dir";
  // Calls the window's handler directly, without the component; the save further down goes through
  // the menu and so checks the component's state too.
  EXPECT_FALSE(MainForm->OrvaneOpen(Dir));
  ASSERT_EQ(Script->Boxes().size(), 1u);
  // rfind with position 0 tests for a prefix only, leaving open what the message says after the
  // name.
  EXPECT_EQ(Script->Boxes()[0].Text.rfind("Cannot open file " + Dir, 0), 0u) << Script->Boxes()[0].Text;
  EXPECT_EQ(Script->Boxes()[0].Flags, MB_OK | MB_ICONERROR);

  EXPECT_FALSE(MainForm->OrvaneSave(Dir));
  ASSERT_EQ(Script->Boxes().size(), 2u);
  Script->ClearRecords();
  // Through the component: a failed save changes nothing.
  MainForm->Memo1->SetText("keep me");
  Script->AnswerDialog(Dir);
  Dispatch([this] { MainForm->SaveAsItem->Click(); });
  ASSERT_EQ(Script->Boxes().size(), 1u);
  EXPECT_EQ(Script->Boxes()[0].Text.rfind("Cannot create file " + Dir, 0), 0u) << Script->Boxes()[0].Text;
  EXPECT_EQ(Script->Boxes()[0].Flags, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(MainForm->Orvane->FileChanged);
  EXPECT_EQ(MainForm->Orvane->CurrentFileName(), "New File.txt");
  EXPECT_EQ(MainForm->Caption(), "TOrvane - New File");
  EXPECT_EQ(MainForm->Memo1->Text(), "keep me");
  EXPECT_EQ(MainForm->Orvane->RecentFiles().Count(), 0);
}

// A character Windows-1252 can't hold: the save asks before the file becomes
// UTF-8. No is a save that did not happen, and the command that asked for the
// save stops with it; Yes writes UTF-8, with every line's own break.
TEST_F(TMainFormTest, SavingWhatTheEncodingCannotHoldAsksFirst) {
  // The bytes 0x93 and 0x94 are curly quotes in Windows-1252 and not valid UTF-8 here, so the load
  // settles on Windows-1252. One line ends in CR LF and the other in LF, to see that each break
  // survives the save.
  const std::string Original = "\x93quoted\x94\r\nnext\n";
  // Each quote takes three bytes in UTF-8 and the added U+0100 takes two.
  const std::string AsUtf8 = "\xE2\x80\x9Cquoted\xE2\x80\x9D\xC4\x80\r\nnext\n";
  const struct {
    const char* Name;
    // A pointer to member, because each round creates a new window and the table is written before
    // any of them exists.
    TMenuItem* TMainForm::*Item;
    std::vector<int> Answers;  // the save-changes question first, where there is one
    bool Saved;
  } Cases[] = {
      {"Save, No", &TMainForm::SaveItem, {IDNO}, false},
      {"Save, Yes", &TMainForm::SaveItem, {IDYES}, true},
      {"New, No", &TMainForm::NewItem, {IDYES, IDNO}, false},
      {"New, Yes", &TMainForm::NewItem, {IDYES, IDYES}, true},
      {"Exit, No", &TMainForm::ExitItem, {IDYES, IDNO}, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Doc = MakeFile("quotes.txt", Original);
    Start({Doc});
    ASSERT_EQ(MainForm->Memo1->Format().Encoding, TTextEncoding::Windows1252);
    TMemo* Memo = MainForm->Memo1;
    // Inserted before the first line's break. Changing the buffer alone tells nobody, so the call
    // after it reports the edit as the control would.
    Memo->Buffer().Replace(Memo->Buffer().LineEnd(0), 0, "\xC4\x80");  // typed: U+0100
    Memo->PeerTextEdited();
    for (const int Answer : C.Answers) Script->AnswerBox(Answer);
    Dispatch([&] { (MainForm->*C.Item)->Click(); });
    // Save asks only about the encoding; New and Exit ask about the changes first. The encoding
    // question is therefore the last box in each round.
    ASSERT_EQ(Script->Boxes().size(), C.Answers.size());
    EXPECT_EQ(Script->Boxes().back().Text, "The file " + Doc +
                                               " is saved as Windows-1252, which cannot hold some of its characters. "
                                               "Save it as UTF-8 instead?");
    EXPECT_EQ(Script->Boxes().back().Title, "Quillmere");
    EXPECT_EQ(Script->Boxes().back().Flags, MB_YESNO | MB_ICONWARNING);
    std::ifstream In(Doc, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), C.Saved ? AsUtf8 : Original);
    // The memo's text is UTF-8 with plain LF breaks, whatever the file uses.
    const std::string Typed = "\xE2\x80\x9Cquoted\xE2\x80\x9D\xC4\x80\nnext\n";
    if (C.Saved) {
      EXPECT_FALSE(MainForm->Orvane->FileChanged);
      EXPECT_EQ(Memo->Format().Encoding, TTextEncoding::Utf8);
      // New empties the memo once the save has succeeded, while Save leaves the typed text in
      // place.
      EXPECT_EQ(Memo->Text(), C.Item == &TMainForm::NewItem ? "" : Typed);
    } else {
      EXPECT_TRUE(MainForm->Orvane->FileChanged);
      EXPECT_EQ(Memo->Format().Encoding, TTextEncoding::Windows1252);
      EXPECT_EQ(Memo->Text(), Typed);
      EXPECT_TRUE(MainForm->Visible());
    }
    Script->ClearRecords();
    MainForm->Orvane->FileChanged = false;
    App.reset();
  }
  // An owner that doesn't ask gets an error, never a silent change.
  const std::string Doc = MakeFile("quotes.txt", Original);
  Start({Doc});
  MainForm->Memo1->SetText("\xC4\x80");
  EXPECT_THROW(MainForm->Memo1->SaveToFile(Doc), EFCreateError);
  std::ifstream In(Doc, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), Original);
  MainForm->Orvane->FileChanged = false;
}

// Root reads every file; the child that tries becomes nobody first.
TEST_F(TMainFormTest, UnreadableFileIsNamedInAnErrorBox) {
  // Mode 0 doesn't stop root, so the attempt is made as another user. The folder's mode is widened
  // because mkdtemp gives access to its owner alone, and the file's own mode has to be the only
  // obstacle.
  const passwd* Nobody = ::getpwnam("nobody");
  if (::geteuid() == 0 && !Nobody) GTEST_SKIP() << "no user nobody to drop root for";
  ::chmod(Folder.c_str(), 0755);
  const std::string Secret = MakeFile("secret.txt", "hidden");
  ::chmod(Secret.c_str(), 0);
  Start();
  // Forked after Start, so the child has its own copy of the window and the script, and giving up
  // root there leaves the test process as it was.
  const pid_t Pid = ::fork();
  ASSERT_GE(Pid, 0);
  if (Pid == 0) {
    if (::geteuid() == 0) {
      const group* NoGroup = ::getgrnam("nogroup");
      // Groups have to change before the user: after setuid the process no longer has the right to
      // change them.
      if (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup ? NoGroup->gr_gid : Nobody->pw_gid) != 0 ||
          ::setuid(Nobody->pw_uid) != 0)
        ::_exit(3);
    }
    const bool Opened = MainForm->OrvaneOpen(Secret);
    // The box is recorded in the child's memory only, so the findings travel back as the exit
    // code. The child leaves through _exit so that it doesn't run TearDown or the tests that
    // follow.
    const auto& Boxes = Script->Boxes();
    const bool Named = Boxes.size() == 1 && Boxes[0].Text.rfind("Cannot open file " + Secret, 0) == 0 &&
                       Boxes[0].Flags == (MB_OK | MB_ICONERROR);
    ::_exit(Opened ? 1 : Named ? 0 : 2);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
  // A child ended by a signal has no exit code to read and fails here.
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0) << "1: opened anyway, 2: no error box naming the file, 3: could not drop root";
}

// A logout while a load or a save runs can't be asked about: the question
// would come over the half-done work. It is refused, and asked again later.
TEST_F(TMainFormTest, WhileAFileOperationRunsTheSessionEndIsRefusedWithoutAQuestion) {
  Start();
  MainForm->Memo1->SetText("typed");
  ASSERT_TRUE(MainForm->Orvane->FileChanged);
  struct TWork : TSlicedWork {
    bool Step() override {
      // Asked in each step until once allowed, and then kept, so a single yes at any step shows up
      // at the end.
      Allowed = Allowed || Application->SessionEndAllowed();
      // True means there is more to do: with Done at 1 and 2 the work goes on, at 3 it ends.
      return ++Done < 3;
    }
    double Progress() const override { return Done / 3.0; }
    int Done = 0;
    bool Allowed = false;
  } Work;
  RunSliced(Work, "Saving", Prefix + "a.txt");
  EXPECT_FALSE(Work.Allowed);
  EXPECT_TRUE(Script->Boxes().empty());

  // With the work finished the same request asks its question; Cancel then refuses the session's
  // end.
  Script->AnswerBox(IDCANCEL);
  EXPECT_FALSE(Application->SessionEndAllowed());
  EXPECT_EQ(Script->Boxes().size(), 1u);
}

// The window's own load and save, cancelled after their first slice: the
// document, its name, caption and list stay, and the file on disk is whole.
TEST_F(TMainFormTest, ACancelledLoadOrSaveChangesNothing) {
  const std::string Small = MakeFile("small.txt", "the small one");
  std::string Content;
  // Grows to at least 64 MiB, so that the load can't be complete after its first slice.
  for (int i = 0; Content.size() < (64u << 20); ++i) Content += "line " + std::to_string(i) + " of a large file\n";
  const std::string Large = MakeFile("large.txt", Content);
  Start({Small});

  // Cancels the next sliced run after one slice; it applies to that run only.
  Script->AnswerProgress(1);
  OpenThroughMenu(Large);
  ASSERT_FALSE(Script->SlicedRuns().empty());
  EXPECT_TRUE(Script->SlicedRuns().back().Cancelled);
  EXPECT_EQ(MainForm->Memo1->Text(), "the small one");
  EXPECT_EQ(MainForm->Orvane->CurrentFileName(), Small);
  EXPECT_EQ(MainForm->Caption(), "TOrvane - small");
  EXPECT_FALSE(MainForm->Orvane->FileChanged);
  EXPECT_EQ(MainForm->Orvane->RecentFiles().Strings(), (TStrings{Small}));

  // No cancel is queued this time, so the large file loads in full and becomes the document that
  // the save below would overwrite.
  OpenThroughMenu(Large);
  MainForm->Memo1->SetText("replaced");
  Script->AnswerProgress(1);
  Dispatch([this] { MainForm->SaveItem->Click(); });
  EXPECT_TRUE(Script->SlicedRuns().back().Cancelled);
  EXPECT_TRUE(MainForm->Orvane->FileChanged);
  std::ifstream In(Large, std::ios::binary);
  // A plain comparison, since EXPECT_EQ would print both texts of 64 MiB on failure.
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(In), {}) == Content) << "the file changed";
  // A partly written file beside the document would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder), {}), 3) << "a file was left behind";
  EXPECT_TRUE(Script->Boxes().empty());
}

}  // namespace
