// The recent list kept by several running copies of a program: each store
// merges this copy's changes into what the file holds, stores follow every
// change when the list is shared, and a shared list follows the file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>

#include "TestWindow.h"

using namespace orvane;

namespace {

// ---- The merge at a store ----

class TMergeTable;

// One row of the merge table. AtShow is written to the file before the window shows, Act changes
// this copy's list, Meanwhile then overwrites the file, and Stored is what the file must hold, in
// order, once the window is destroyed.
struct TMergeCase {
  const char* Name;
  TStrings AtShow;  // the file's list when this copy is shown
  std::function<void(TMergeTable&)> Act;
  TStrings Meanwhile;  // what another copy stored before this one stores
  TStrings Stored;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in place
// of the struct's raw bytes.
void PrintTo(const TMergeCase& Case, std::ostream* Os) { *Os << Case.Name; }

// The wrappers are public because the rows' lambdas call them from outside the class, where the
// fixture's protected members can't be reached.
class TMergeTable : public TOrvaneTest, public ::testing::WithParamInterface<TMergeCase> {
 public:
  void Open(const char* Name) { OpenThroughDialog(Prefix + Name); }
  void SetMaxList(int Value) { Orvane->SetMaxList(Value); }
  // A click on the entry at Index whose file is gone at that moment.
  void ClickWhileGone(int Index, const char* Name) {
    // The file is missing only for the click and is back before the window stores. Its absence
    // from the stored list therefore comes from the remembered click, not from a check for missing
    // files at the store.
    std::filesystem::rename(Folder / Name, Folder / "away");
    RecentItems()[static_cast<size_t>(Index)]->Click();
    std::filesystem::rename(Folder / "away", Folder / Name);
  }

 protected:
  // The extra [Other] section lets the test see that a store rewrites the recent entries without
  // losing the rest of the file.
  std::string Section(const TStrings& Names) {
    std::string Text = "[Other]\nKept=1\n[RecentFiles]\n";
    for (size_t i = 0; i < Names.size(); ++i) Text += "File" + std::to_string(i) + "=" + Prefix + Names[i] + "\n";
    return Text;
  }
};

// With the default limit of four, the first row goes like this: x was opened here, the file now
// holds y, a, b, c, so x goes on top, the file's entries follow in their order, and c falls off.
// In the MaxList 2 row, c and d were cut here and stay out, and the limit then leaves y and a.
const TMergeCase MergeCases[] = {
    {"OthersEntriesStayBelowOurs",
     {"a", "b", "c", "d"},
     [](auto& T) { T.Open("x"); },
     {"y", "a", "b", "c"},
     {"x", "y", "a", "b"}},
    {"OursInTheOrderWeUsedThem",
     {},
     [](auto& T) {
       // Reopening x moves it back above z, so the stored order is x, z and then the other copy's
       // y.
       T.Open("x");
       T.Open("z");
       T.Open("x");
     },
     {"y"},
     {"x", "z", "y"}},
    {"NothingChangedHereTakesTheFile", {"a", "b"}, [](auto&) {}, {"y", "b", "a"}, {"y", "b", "a"}},
    {"CutByMaxListStaysOut",
     {"a", "b", "c", "d"},
     [](auto& T) { T.SetMaxList(2); },
     {"y", "a", "b", "c", "d"},
     {"y", "a"}},
    {"NotFoundAtAClickStaysOut", {"a", "g"}, [](auto& T) { T.ClickWhileGone(1, "g"); }, {"g", "a", "y"}, {"a", "y"}},
    {"NoNameTwiceNoMissingFile", {"a"}, [](auto& T) { T.Open("x"); }, {"a", "gone", "x", "A", "a"}, {"x", "a", "A"}},
};

TEST_P(TMergeTable, AStoreMergesThisCopysChangesIntoTheFile) {
  const TMergeCase& Case = GetParam();
  // The name "gone" is left out here, so the last row has an entry without a file. "a" and "A" are
  // two files, which needs a file system that tells case apart.
  for (const char* Name : {"a", "b", "c", "d", "g", "x", "y", "z", "A"}) MakeFile(Name);
  WriteIni(Section(Case.AtShow));
  Orvane->LoadNewOnStart = false;
  Form->Show();
  Case.Act(*this);
  // Replacing the whole file between the action and the close plays the other copy's store. This
  // list is not shared, so our own store comes with DestroyWindow.
  WriteIni(Section(Case.Meanwhile));
  DestroyWindow();
  TStrings Expected;
  for (size_t i = 0; i < Case.Stored.size(); ++i) Expected.push_back("File" + std::to_string(i) + "=" + Case.Stored[i]);
  EXPECT_EQ(StoredEntries(), Expected);
  EXPECT_EQ(TIniFile((Folder / "Options.ini").string()).ReadString("Other", "Kept", ""), "1");
}

INSTANTIATE_TEST_SUITE_P(Merge, TMergeTable, ::testing::ValuesIn(MergeCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TOrvaneTest, AStoreWhoseReadFailsWritesNothing) {
  Orvane->LoadNewOnStart = false;
  Form->Show();
  OpenThroughDialog(MakeFile("x"));
  // A directory in the file's place can't be read as an ini file. It is created after Show, so it
  // is the read at the store that fails, not the first load.
  std::filesystem::create_directories(Folder / "Options.ini");
  DestroyWindow();
  EXPECT_TRUE(std::filesystem::is_empty(Folder / "Options.ini"));
}

// ---- Sharing: a store at every change, and the file followed ----

ino_t InodeOf(const std::filesystem::path& Path) {
  struct stat St {};
  // 0 stands for a path that can't be examined. The inode number differs once a new file has taken
  // the old one's place, so comparing two results shows a replacement even if the contents are
  // equal.
  return ::stat(Path.c_str(), &St) == 0 ? St.st_ino : 0;
}

class TSharedTest : public TOrvaneTest {
 protected:
  void SetUp() override {
    TOrvaneTest::SetUp();
    // Both options are set before any test calls Form->Show(), since the list is loaded and the
    // folder watched from then on.
    Orvane->ShareRecentFiles = true;
    Orvane->LoadNewOnStart = false;
  }
  // A second window of the program, in this process, on the same file.
  struct TOther {
    TForm* Form;
    TMenuItem* FileMenu;
    TOrvane* Orvane;
  };
  // The form is the owner of the menu, dialogs and component, so a test ends this window with
  // delete on Form alone. OnOpen reports success without reading anything, as only the recent list
  // matters here.
  TOther MakeOther() {
    auto* OtherForm = new TForm(App.get());
    auto* OtherMenu = new TMenuItem(OtherForm);
    auto* Other = new TOrvane(OtherForm);
    Other->SetFileMenu(OtherMenu);
    Other->SetOpenDialog(new TOpenDialog(OtherForm));
    Other->OnOpen = [](const std::string&) { return true; };
    Other->ShareRecentFiles = true;
    Other->LoadNewOnStart = false;
    OtherForm->Show();
    return {OtherForm, OtherMenu, Other};
  }
  TStrings ListOf(const TOrvane* O) const {
    TStrings Result;
    for (const std::string& Entry : O->RecentFiles().Strings()) Result.push_back(Rel(Entry));
    return Result;
  }
};

TEST_F(TSharedTest, EveryChangeIsStoredWhenItsActionEnds) {
  const std::string A = MakeFile("a"), B = MakeFile("b");
  Form->Show();
  OpenThroughDialog(A);
  EXPECT_EQ(StoredEntries(), TStrings{"File0=a"});
  // A click on a recent entry that first saves the new document under a
  // chosen name changes the list twice, and stores once, at its end.
  Orvane->NewFile();
  Orvane->FileChanged = true;
  // 99 can't be a real count in this test, so the check below also fails if OnOpen is never
  // called.
  size_t StoredWhileOpening = 99;
  Orvane->OnOpen = [&](const std::string&) {
    StoredWhileOpening = StoredEntries().size();
    return true;
  };
  Script->AnswerBox(IDYES);
  Script->AnswerDialog(B);
  // Yes and the dialog save the new document as b, which enters the list first; then a is opened
  // and moves above it. Inside OnOpen the file must still hold the single old entry, because the
  // store waits for the whole click to end.
  RecentItems()[0]->Click();
  EXPECT_EQ(StoredWhileOpening, 1u);
  EXPECT_EQ(StoredEntries(), (TStrings{"File0=a", "File1=b"}));
  // A smaller menu is this window's own: the shared file keeps its entries.
  Orvane->SetMaxList(1);
  EXPECT_EQ(Entries(), TStrings{"a"});
  EXPECT_EQ(StoredEntries(), (TStrings{"File0=a", "File1=b"}));
}

// ---- One window's MaxList and the others' entries ----

class TSharedMaxListTable;

// Shown counts the entries in this window's list and menu, Stored those in the file. The two
// differ when the window's limit is below what the file holds.
struct TMaxListCase {
  const char* Name;
  int InFile;  // entries f0, f1, ... in the file when the window shows
  std::function<void(TSharedMaxListTable&)> Act;
  size_t Shown;
  size_t Stored;
};

void PrintTo(const TMaxListCase& Case, std::ostream* Os) { *Os << Case.Name; }

class TSharedMaxListTable : public TSharedTest, public ::testing::WithParamInterface<TMaxListCase> {
 public:
  void SetMaxList(int Value) { Orvane->SetMaxList(Value); }
  void OpenNewFile() { OpenThroughDialog(MakeFile("new")); }
};

// The window starts with a limit of 4. Opening a new file over 4 stored entries leaves 4 shown but
// 5 stored; over 35 stored it would make 36, and the file is cut back to 35.
const TMaxListCase MaxListCases[] = {
    {"StartingWithAFullFileKeepsIt", 10, [](auto&) {}, 4, 10},
    {"TypingOneOnTheWayToTwelve", 10, [](auto& T) { T.SetMaxList(1), T.SetMaxList(12); }, 10, 10},
    {"TypingZero", 10, [](auto& T) { T.SetMaxList(0); }, 0, 10},
    {"LoweredThenRaisedShowsTheFileAgain", 10, [](auto& T) { T.SetMaxList(2), T.SetMaxList(6); }, 6, 10},
    {"OpeningWithASmallMenuPushesNothingOut", 4, [](auto& T) { T.OpenNewFile(); }, 4, 5},
    {"TheFileKeepsAtMostWhatAnyMenuShows", 35, [](auto& T) { T.OpenNewFile(); }, 4, 35},
};

TEST_P(TSharedMaxListTable, TheFileKeepsWhatOtherWindowsAdded) {
  const TMaxListCase& Case = GetParam();
  std::string Ini = "[RecentFiles]\n";
  for (int i = 0; i < Case.InFile; ++i)
    Ini += "File" + std::to_string(i) + "=" + MakeFile("f" + std::to_string(i)) + "\n";
  WriteIni(Ini);
  Form->Show();
  Case.Act(*this);
  EXPECT_EQ(Entries().size(), Case.Shown);
  EXPECT_EQ(RecentItems().size(), Case.Shown);
  EXPECT_EQ(StoredEntries().size(), Case.Stored);
  // The stored count is checked again after the close, because a store at destruction must not
  // trim the file to this window's limit either.
  DestroyWindow();
  EXPECT_EQ(StoredEntries().size(), Case.Stored);
}

INSTANTIATE_TEST_SUITE_P(MaxList, TSharedMaxListTable, ::testing::ValuesIn(MaxListCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TSharedTest, AWindowWithASmallerMenuKeepsTheOthersEntries) {
  Orvane->SetMaxList(35);
  Form->Show();
  TStrings Opened;
  for (int i = 0; i < 8; ++i) {
    OpenThroughDialog(MakeFile("a" + std::to_string(i)));
    // The newest entry goes in front, so Opened ends as a7 down to a0, and the second window must
    // show a7 to a4.
    Opened.insert(Opened.begin(), "a" + std::to_string(i));
  }
  TOther B = MakeOther();  // MaxList 4
  EXPECT_EQ(ListOf(B.Orvane), TStrings(Opened.begin(), Opened.begin() + 4));
  B.Orvane->OpenFileName(MakeFile("b"));
  // The script plays the folder's change notice. On it the first window reads the file again and
  // gets b on top of its own eight entries.
  Script->ChangeFolder(Prefix);
  TStrings Expected = Opened;
  Expected.insert(Expected.begin(), "b");
  EXPECT_EQ(Entries(), Expected);
  delete B.Form;
  DestroyWindow();
  EXPECT_EQ(StoredEntries().size(), 9u);
}

TEST_F(TSharedTest, ACrashRightAfterAChangeLosesNothing) {
  const std::string A = MakeFile("a");
  // The child works on its own copy of the fixture, and the parent's window is never shown. The
  // entry read below can therefore come only from the store made right after the child's open.
  const pid_t Child = ::fork();
  if (Child == 0) {
    Form->Show();
    OpenThroughDialog(A);
    ::_exit(0);  // no destruction, no store at the end
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  EXPECT_EQ(StoredEntries(), TStrings{"File0=a"});
}

TEST_F(TSharedTest, AfterAFailedLoadNothingIsStored) {
  // Here the directory is in place before Show, so the very first load fails. After that the
  // window neither stores nor watches the folder, even though sharing is on.
  std::filesystem::create_directories(Folder / "Options.ini");
  Form->Show();
  OpenThroughDialog(MakeFile("a"));
  EXPECT_TRUE(std::filesystem::is_empty(Folder / "Options.ini"));
  EXPECT_TRUE(Script->WatchedFolders().empty());
}

TEST_F(TSharedTest, AnotherWindowsEntryShowsWithoutARestart) {
  const std::string X = MakeFile("x"), Y = MakeFile("y");
  Form->Show();
  EXPECT_EQ(Script->WatchedFolders(), TStrings{Prefix});
  TOther B = MakeOther();
  OpenThroughDialog(X);
  B.Orvane->OpenFileName(Y);
  EXPECT_EQ(ListOf(B.Orvane), (TStrings{"y", "x"}));  // its store read ours
  // The file already holds y, but this window's list changes only when the folder's notice
  // arrives.
  EXPECT_EQ(Entries(), TStrings{"x"});
  Script->ChangeFolder(Prefix);
  EXPECT_EQ(Entries(), (TStrings{"y", "x"}));
  EXPECT_EQ(RecentCaptions(), (TStrings{"&1 y", "&2 x"}));
  EXPECT_EQ(ListOf(B.Orvane), (TStrings{"y", "x"}));
  delete B.Form;
  DestroyWindow();
  EXPECT_EQ(StoredEntries(), (TStrings{"File0=y", "File1=x"}));
}

TEST_F(TSharedTest, AChangeWaitsUntilTheRunningCommandEnds) {
  const std::string X = MakeFile("x"), Y = MakeFile("y");
  Form->Show();
  TOther B = MakeOther();
  B.Orvane->OpenFileName(Y);
  // The folder changes while this window shows a dialog of its own.
  TStrings DuringCommand;
  // The notice comes in the middle of the open, when the file holds y and x is not yet listed. An
  // empty list at that point shows that the reload was put off; afterwards x stands above y, as
  // this window's own newest entry.
  Orvane->OnOpen = [&](const std::string&) {
    Script->ChangeFolder(Prefix);
    DuringCommand = Entries();
    return true;
  };
  OpenThroughDialog(X);
  EXPECT_EQ(DuringCommand, TStrings{});
  EXPECT_EQ(Entries(), (TStrings{"x", "y"}));
  delete B.Form;
}

TEST_F(TSharedTest, ItsOwnStoreChangesNothingWhenItComesBack) {
  Form->Show();
  OpenThroughDialog(MakeFile("x"));
  const ino_t Stored = InodeOf(Folder / "Options.ini");
  const TStrings Before = RecentCaptions();
  const TMenuItem* FirstItem = RecentItems()[0];
  // Two notices are sent, so a window that ignored just the first one after its store would still
  // be caught.
  Script->ChangeFolder(Prefix);
  Script->ChangeFolder(Prefix);
  EXPECT_EQ(InodeOf(Folder / "Options.ini"), Stored);  // not written again
  EXPECT_EQ(RecentItems()[0], FirstItem);              // nor the menu rebuilt
  EXPECT_EQ(RecentCaptions(), Before);
}

TEST_F(TOrvaneTest, AListThatIsNotSharedWatchesNothing) {
  Form->Show();
  WriteIni("[RecentFiles]\nFile0=" + MakeFile("y") + "\n");
  Script->ChangeFolder(Prefix);
  EXPECT_TRUE(Script->WatchedFolders().empty());
  EXPECT_TRUE(Entries().empty());
}

// ---- Copies in separate processes ----

// A copy of the program in a child process, run step by step: each step is
// one character on a pipe, answered when done.
class TCopy {
 public:
  // Both pipes must exist before the fork so that each side inherits them; each then closes the
  // ends it doesn't use. The child never returns from here: it loops over the steps and leaves
  // through _exit, so it doesn't run the rest of the test.
  explicit TCopy(const std::function<void(char)>& Step) {
    int ToChild[2], FromChild[2];
    if (::pipe(ToChild) != 0 || ::pipe(FromChild) != 0) std::abort();
    FPid = ::fork();
    if (FPid == 0) {
      ::close(ToChild[1]);
      ::close(FromChild[0]);
      char C = 0;
      while (::read(ToChild[0], &C, 1) == 1) {
        Step(C);
        // X is answered before the loop ends, so the parent's wait for it is met, and only after
        // the step, with its store, has finished.
        if (::write(FromChild[1], &C, 1) != 1 || C == 'X') break;
      }
      ::_exit(0);
    }
    ::close(ToChild[0]);
    ::close(FromChild[1]);
    FTo = ToChild[1];
    FFrom = FromChild[0];
  }
  // Waits for the child, so none is left behind. Send X first: a copy forked later inherits the
  // write end of this pipe, so closing FTo alone need not end the child's read.
  ~TCopy() {
    ::close(FTo);
    ::close(FFrom);
    int Status = 0;
    ::waitpid(FPid, &Status, 0);
  }
  // Sends a step; Wait for its answer, or leave it to Answered.
  void Send(char C) { EXPECT_EQ(::write(FTo, &C, 1), 1); }
  void Answered() {
    char C = 0;
    EXPECT_EQ(::read(FFrom, &C, 1), 1);
  }
  // Returning only after the answer puts steps of different copies in a strict order. Calling Send
  // on several copies before Answered lets them overlap instead.
  void Do(char C) {
    Send(C);
    Answered();
  }

 private:
  pid_t FPid = -1;
  int FTo = -1, FFrom = -1;
};

class TCopiesTest : public TOrvaneTest {
 protected:
  // S: show, O: open this copy's own file (or files), X: close the window.
  std::function<void(char)> CopyOpening(std::vector<std::string> Files, bool Shared) {
    // The step runs in the child, so this refers to the child's copy of the fixture, and the
    // parent's window stays untouched. Files and Shared are captured by value because the function
    // outlives the call that made it.
    return [this, Files, Shared](char C) {
      if (C == 'S') {
        Orvane->ShareRecentFiles = Shared;
        Orvane->LoadNewOnStart = false;
        Form->Show();
      } else if (C == 'O') {
        for (const std::string& File : Files) OpenThroughDialog(File);
      } else if (C == 'X') {
        DestroyWindow();
      }
    };
  }
  // Four entries fill the default limit, so each new one pushes an old one out.
  void StartWithFullList() {
    std::string Ini = "[RecentFiles]\n";
    for (int i = 0; i < 4; ++i) Ini += "File" + std::to_string(i) + "=" + MakeFile("old" + std::to_string(i)) + "\n";
    WriteIni(Ini);
  }
};

struct TInterleaving {
  const char* Name;
  bool Shared;
  bool FullList;
  const char* Steps;  // pairs: copy (A or B) and its step
  TStrings Top;       // the first entries stored, in order
};

void PrintTo(const TInterleaving& Case, std::ostream* Os) { *Os << Case.Name; }

// In "ASBSAOBOAXBX" both show, A opens x, B opens y, then A closes before B. Unshared copies store
// at the close, so the last to exit is on top: y, x. Shared ones store at the open, so y stays on
// top even when B exits first.
const TInterleaving Interleavings[] = {
    {"AExitsFirst", false, false, "ASBSAOBOAXBX", {"y", "x"}},
    {"BExitsFirst", false, false, "ASBSAOBOBXAX", {"x", "y"}},
    {"FullListsAExitsFirst", false, true, "ASBSAOBOAXBX", {"y", "x", "old0", "old1"}},
    {"FullListsBExitsFirst", false, true, "ASBSBOAOBXAX", {"x", "y", "old0", "old1"}},
    {"BStartsAfterAOpened", false, true, "ASAOBSBOBXAX", {"x", "y", "old0", "old1"}},
    {"SharedFullLists", true, true, "ASBSAOBOAXBX", {"y", "x", "old0", "old1"}},
    {"SharedBExitsFirst", true, true, "ASBSAOBOBXAX", {"y", "x", "old0", "old1"}},
};

class TInterleavingTable : public TCopiesTest, public ::testing::WithParamInterface<TInterleaving> {};

TEST_P(TInterleavingTable, BothCopiesEntriesSurvive) {
  const TInterleaving& Case = GetParam();
  if (Case.FullList) StartWithFullList();
  const std::string X = MakeFile("x"), Y = MakeFile("y");
  TCopy A(CopyOpening({X}, Case.Shared));
  TCopy B(CopyOpening({Y}, Case.Shared));
  // Takes two characters at a time, the copy and its step, and waits for each step before the
  // next.
  for (const char* Step = Case.Steps; Step[0] && Step[1]; Step += 2) (Step[0] == 'A' ? A : B).Do(Step[1]);
  TStrings Expected;
  for (size_t i = 0; i < Case.Top.size(); ++i) Expected.push_back("File" + std::to_string(i) + "=" + Case.Top[i]);
  TStrings Stored = StoredEntries();
  // Only the top entries are compared. The min keeps a list that is too short as it is, so it
  // fails the comparison without being padded with empty strings.
  Stored.resize(std::min(Stored.size(), Expected.size()));
  EXPECT_EQ(Stored, Expected);
}

INSTANTIATE_TEST_SUITE_P(Copies, TInterleavingTable, ::testing::ValuesIn(Interleavings),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Many copies store at the same moment, several times each: the folder's
// lock makes them take turns, and no entry is lost.
TEST_F(TCopiesTest, ManyCopiesStoringAtOnceLoseNoEntry) {
  constexpr int Copies = 12;
  constexpr int FilesEach = 2;
  // 12 copies with 2 files each make 24 entries, which fit under 35, so a missing one was lost and
  // not cut. The limit is set before the forks, so every copy inherits it.
  Orvane->SetMaxList(35);
  for (int Round = 0; Round < 3; ++Round) {
    SCOPED_TRACE(Round);
    WriteIni("");
    std::vector<std::unique_ptr<TCopy>> Running;
    TStrings All;
    for (int i = 0; i < Copies; ++i) {
      std::vector<std::string> Files;
      for (int j = 0; j < FilesEach; ++j) {
        Files.push_back(MakeFile("r" + std::to_string(Round) + "-c" + std::to_string(i) + "-" + std::to_string(j)));
        All.push_back(Rel(Files.back()));
      }
      // Rounds 0 and 2 share the list and store at each open; round 1 doesn't, and its stores meet
      // at the close.
      Running.push_back(std::make_unique<TCopy>(CopyOpening(Files, Round % 2 == 0)));
    }
    for (auto& Copy : Running) Copy->Do('S');
    // All copies get the step before any answer is awaited, which is what makes their stores
    // compete.
    for (auto& Copy : Running) Copy->Send('O');
    for (auto& Copy : Running) Copy->Answered();
    for (auto& Copy : Running) Copy->Send('X');
    for (auto& Copy : Running) Copy->Answered();
    Running.clear();
    TStrings Stored;
    // The order depends on which copy stored first, so the "FileN=" keys are dropped and both
    // lists sorted before they are compared.
    for (const std::string& Entry : StoredEntries()) Stored.push_back(Entry.substr(Entry.find('=') + 1));
    std::sort(Stored.begin(), Stored.end());
    std::sort(All.begin(), All.end());
    EXPECT_EQ(Stored, All);
  }
}

}  // namespace
