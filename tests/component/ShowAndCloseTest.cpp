/*
 * Runs the form's Show and CloseRequested on a scripted backend and checks what the component
 * hooked into them does. A show fills IniPath, runs the owner's handler, reads the recent list
 * from the INI file and then opens the file named by one command line parameter, or starts a new
 * document when that gives nothing. A close asks about unsaved changes first and passes the answer
 * on to the owner's close-query handler. The command line, the component's settings and the
 * scripted answers have to be in place before the call, since the hooks use them while it runs.
 * The callbacks of the fixture record names and captions for comparison afterwards.
 */
#include <unistd.h>

#include <ostream>

#include "FileIO.h"
#include "TestWindow.h"

using namespace orvane;

namespace {

// ---- The start-up paths of the show hook ----

struct TStartCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* Name;
  TStrings Params;  // after ParamStr(0), relative to the program's folder
  // Counts from 1, as ParamStr does: with {"missing.txt", "start.txt"} the value 2 picks
  // start.txt. Zero, a negative number or one past the last parameter picks nothing.
  int ParamCountLook;
  bool LoadNewOnStart;
  // What the fixture's OnOpen returns; false plays a file that exists but could not be loaded.
  bool OpenResult;
  // The callbacks in the order they ran. "new " ends in a space because OnNew gets the name
  // current until then, which is still empty at the first show.
  TStrings Calls;
  const char* Current;
  bool IsNewFile;
  // Also gives the number of recent items expected in the menu.
  TStrings Entries;
  TStrings Captions;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const TStartCase& Case, std::ostream* Os) { *Os << Case.Name; }

const TStartCase StartCases[] = {
    {"OpensTheFirstParameter",
     {"start.txt"},
     1,
     true,
     true,
     {"open start.txt"},
     "start.txt",
     false,
     {"start.txt"},
     {"start.txt"}},
    {"OpensTheParameterLookedAt",
     {"missing.txt", "start.txt"},
     2,
     true,
     true,
     {"open start.txt"},
     "start.txt",
     false,
     {"start.txt"},
     {"start.txt"}},
    {"LooksAtNoParameter", {"start.txt"}, 0, true, true, {"new "}, "New File.txt", true, {}, {"New File.txt"}},
    {"LooksBeyondTheLast", {"start.txt"}, 2, true, true, {"new "}, "New File.txt", true, {}, {"New File.txt"}},
    {"LooksAtANegativeNumber", {"start.txt"}, -1, true, true, {"new "}, "New File.txt", true, {}, {"New File.txt"}},
    {"MissingFile", {"missing.txt"}, 1, true, true, {"new "}, "New File.txt", true, {}, {"New File.txt"}},
    {"Folder", {"folder"}, 1, true, true, {"new "}, "New File.txt", true, {}, {"New File.txt"}},
    {"OnOpenFails",
     {"start.txt"},
     1,
     true,
     false,
     {"open start.txt", "new "},
     "New File.txt",
     true,
     {},
     {"New File.txt"}},
    {"NoNewOnStart", {"missing.txt"}, 1, false, true, {}, "", false, {}, {}},
    {"OnOpenFailsNoNewOnStart", {"start.txt"}, 1, false, false, {"open start.txt"}, "", false, {}, {}},
};

class TStartTable : public TOrvaneTest, public ::testing::WithParamInterface<TStartCase> {};

// Both the parameters and ParamStr(0) get the folder's prefix, so the outcome doesn't depend on
// the current directory.
TEST_P(TStartTable, FirstShowOpensTheStartFileOrRunsNew) {
  const TStartCase& Case = GetParam();
  MakeFile("start.txt");
  // A folder exists under its name but is no file to open, so the "Folder" case fails if the hook
  // checks for existence alone.
  std::filesystem::create_directories(Folder / "folder");
  TStrings CommandLine{Prefix + "quillmere"};
  for (const std::string& Param : Case.Params) CommandLine.push_back(Prefix + Param);
  SetCommandLine(CommandLine);
  Orvane->ParamCountLook = Case.ParamCountLook;
  Orvane->LoadNewOnStart = Case.LoadNewOnStart;
  OpenResult = Case.OpenResult;

  Form->Show();

  EXPECT_EQ(Calls, Case.Calls);
  EXPECT_EQ(Rel(Orvane->CurrentFileName()), Case.Current);
  EXPECT_EQ(Orvane->IsNewFile(), Case.IsNewFile);
  EXPECT_FALSE(Orvane->FileChanged);
  EXPECT_EQ(Entries(), Case.Entries);
  EXPECT_EQ(Captions, Case.Captions);
  EXPECT_EQ(RecentItems().size(), Case.Entries.size());
  // The start-up open asks nothing and is silent about a missing file.
  EXPECT_TRUE(Script->Boxes().empty());
  // Holds for the rows where nothing could be opened and New was switched off, too: the window
  // then comes up without a document.
  EXPECT_TRUE(Form->Visible());
}

INSTANTIATE_TEST_SUITE_P(Show, TStartTable, ::testing::ValuesIn(StartCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TOrvaneTest, RelativeStartFileIsMadeAbsolute) {
  MakeFile("docs/rel.txt");
  const auto Before = std::filesystem::current_path();
  // The relative name is resolved against the current directory while Show runs, so the switch has
  // to come before it.
  std::filesystem::current_path(Folder / "docs");
  SetCommandLine({Prefix + "quillmere", "./rel.txt"});
  Form->Show();
  // Restored before the checks: the stored name must hold without this directory, and TearDown
  // removes the folder.
  std::filesystem::current_path(Before);
  EXPECT_EQ(Orvane->CurrentFileName(), Prefix + "docs/rel.txt");  // "./" goes
  EXPECT_EQ(Calls, TStrings{"open docs/rel.txt"});
  EXPECT_EQ(Entries(), TStrings{"docs/rel.txt"});
  EXPECT_EQ(Captions, TStrings{"docs/rel.txt"});
}

// "link/../x.txt" is the x.txt beside the link's target: that is the file
// checked and the file opened, never the x.txt beside the link.
TEST_F(TOrvaneTest, StartFileThroughALinkAndDotDotIsTheFileItNames) {
  MakeFile("target/sub/keep.txt");
  MakeFile("target/x.txt", "beside the target");
  MakeFile("x.txt", "beside the link");
  // The system follows the link before it applies "..", so link/.. is target. Shortening the text
  // first would turn link/../x.txt into x.txt, the other file.
  std::filesystem::create_directory_symlink(Folder / "target/sub", Folder / "link");
  const auto Before = std::filesystem::current_path();
  std::filesystem::current_path(Folder);
  SetCommandLine({Prefix + "quillmere", "link/../x.txt"});
  // Replaces the fixture's handler and accepts only the content from the target's side. Had the
  // wrong file been opened, the result would be false and New would run, which the checks on Calls
  // and IsNewFile would catch.
  Orvane->OnOpen = [this](const std::string& Name) {
    Calls.push_back(Rel("open " + Name));
    return ReadFileBytes(Name) == "beside the target";
  };
  Form->Show();
  std::filesystem::current_path(Before);
  EXPECT_EQ(Calls, TStrings{"open link/../x.txt"});
  EXPECT_EQ(Orvane->CurrentFileName(), Prefix + "link/../x.txt");
  EXPECT_FALSE(Orvane->IsNewFile());

  // Only the link's side has the file: nothing is opened, New runs.
  std::filesystem::remove(Folder / "target/x.txt");
  SetCommandLine({Prefix + "quillmere", Prefix + "link/../x.txt"});
  Calls.clear();
  // The window has to be hidden for the next Show to run the hook again. Nothing has changed in
  // the document, so no answer is queued.
  ASSERT_TRUE(Form->CloseRequested());
  Form->Show();
  // The name passed to OnNew is the one left from the first show, not the parameter that was just
  // turned down.
  EXPECT_EQ(Calls, TStrings{"new link/../x.txt"});
}

TEST_F(TOrvaneTest, ShowHookFillsIniPathBeforeTheOwnersHandlerRuns) {
  auto* Owner = new TForm(App.get());
  std::vector<std::string> Seen;
  TOrvane* Component = nullptr;
  // Set before the component is constructed, which then hooks itself in front of it. Component is
  // captured by reference because it gets its value only afterwards.
  Owner->OnShow = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Owner);
    Seen.push_back("show, IniPath " + Component->IniPath);
  };
  Component = new TOrvane(Owner);
  Component->OnNew = [&](const std::string&) {
    Seen.push_back("new");
    return true;
  };
  Owner->Show();
  // The owner's handler sits between the two halves of the hook: IniPath is known to it, but New
  // has not run yet, so it can still prepare what New needs.
  EXPECT_EQ(Seen, (TStrings{"show, IniPath " + Prefix, "new"}));
  EXPECT_EQ(Component->IniPath.back(), '/');
}

TEST_F(TOrvaneTest, SecondShowRepeatsTheSequence) {
  const std::string A = MakeFile("a.txt"), B = MakeFile("b.txt");
  WriteIni("[RecentFiles]\nFile0=" + A + "\n");
  SetCommandLine({Prefix + "quillmere", A});
  Form->Show();
  // a.txt is both in the INI file and opened at the start, yet it is listed once.
  EXPECT_EQ(Entries(), TStrings{"a.txt"});
  OpenThroughDialog(B);
  EXPECT_EQ(Entries(), (TStrings{"b.txt", "a.txt"}));
  // Answering No closes without saving but leaves the flag set, which is why the second show has
  // something to ask about.
  Orvane->FileChanged = true;
  Script->AnswerBox(IDNO);
  ASSERT_TRUE(Form->CloseRequested());
  EXPECT_FALSE(Form->Visible());

  // The program seems to live elsewhere now: IniPath keeps its first value.
  SetCommandLine({"/elsewhere/quillmere"});
  Calls.clear();
  // Drops the question of the close, so that Boxes()[0] below is the one New asks.
  Script->ClearRecords();
  Script->AnswerBox(IDNO);
  Form->Show();
  EXPECT_EQ(Orvane->IniPath, Prefix);
  EXPECT_EQ(Entries(), TStrings{"a.txt"});  // read again from the file
  ASSERT_EQ(Script->Boxes().size(), 1u);    // New asks first: the changes are still there
  EXPECT_EQ(Script->Boxes()[0].Flags, MB_YESNOCANCEL | MB_ICONWARNING);
  EXPECT_EQ(Calls, TStrings{"new b.txt"});
  EXPECT_TRUE(Orvane->IsNewFile());
}

TEST_F(TOrvaneTest, SecondShowReadsWhatTheFileNowHolds) {
  const std::string A = MakeFile("a.txt"), B = MakeFile("b.txt");
  WriteIni("[RecentFiles]\nFile0=" + A + "\n");
  Form->Show();
  ASSERT_TRUE(Form->CloseRequested());
  // Another run of the program stored its list meanwhile.
  WriteIni("[RecentFiles]\nFile0=" + B + "\nFile1=" + A + "\n");
  Form->Show();
  // The list is replaced by the file's, with File0 at the top; the a.txt known from the first show
  // is not added a second time.
  EXPECT_EQ(Entries(), (TStrings{"b.txt", "a.txt"}));
}

TEST_F(TOrvaneTest, ErrorInTheShowHookIsReportedAndTheWindowShown) {
  SetCommandLine({Prefix + "quillmere", MakeFile("start.txt")});
  // An exception takes the place of a false result. It must not leave Show, or the window would
  // stay hidden.
  Orvane->OnOpen = [](const std::string&) -> bool { throw EFOpenError("Cannot open file start.txt"); };
  Form->Show();
  EXPECT_TRUE(Form->Visible());
  ASSERT_EQ(Script->Boxes().size(), 1u);
  EXPECT_EQ(Script->Boxes()[0].Text, "Cannot open file start.txt");
  EXPECT_EQ(Script->Boxes()[0].Title, "Quillmere");
  EXPECT_EQ(Script->Boxes()[0].Flags, MB_OK | MB_ICONERROR);
  // The start goes on as after a failed open: a new document, which Save
  // names through the dialog rather than writing under an empty name.
  EXPECT_TRUE(Orvane->IsNewFile());
  EXPECT_FALSE(Orvane->CurrentFileName().empty());
}

// ---- The close hook and the owner's own close-query handler ----

struct TCloseCase {
  const char* Name;
  bool Changed;
  // Zero queues nothing. An answer that is queued but never asked for would fail in TearDown.
  int Answer;  // to the question, when it is asked
  // What the owner's handler does with CanClose: keep it as it came, set it to false or set it to
  // true.
  enum { Leave, Refuse, Allow } Chained;
  bool Seen;  // CanClose as the owner's handler got it
  bool Closed;
};

void PrintTo(const TCloseCase& Case, std::ostream* Os) { *Os << Case.Name; }

// In the last row Cancel makes CanClose false, the handler sets it back to true and the window
// closes: the component's answer is a proposal that the owner may overturn either way.
const TCloseCase CloseCases[] = {
    {"UnchangedClosesAtOnce", false, 0, TCloseCase::Leave, true, true},
    {"UnchangedOwnerRefuses", false, 0, TCloseCase::Refuse, true, false},
    {"AnsweredNo", true, IDNO, TCloseCase::Leave, true, true},
    {"AnsweredNoOwnerRefuses", true, IDNO, TCloseCase::Refuse, true, false},
    {"Cancelled", true, IDCANCEL, TCloseCase::Leave, false, false},
    {"CancelledOwnerOverrules", true, IDCANCEL, TCloseCase::Allow, false, true},
};

class TCloseTable : public TOrvaneTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(TCloseTable, OwnersHandlerGetsTheAnswerAndHasTheLastWord) {
  const TCloseCase& Case = GetParam();
  auto* Owner = new TForm(App.get());
  std::vector<bool> Seen;
  Owner->OnCloseQuery = [&](TObject* Sender, bool& CanClose) {
    EXPECT_EQ(Sender, Owner);
    Seen.push_back(CanClose);
    if (Case.Chained == TCloseCase::Refuse) CanClose = false;
    if (Case.Chained == TCloseCase::Allow) CanClose = true;
  };
  auto* Component = new TOrvane(Owner);
  Component->FileChanged = Case.Changed;
  if (Case.Answer) Script->AnswerBox(Case.Answer);
  EXPECT_EQ(Owner->CloseRequested(), Case.Closed);
  // Comparing the whole vector also proves that the handler ran exactly once, even after Cancel.
  EXPECT_EQ(Seen, std::vector<bool>{Case.Seen});
  EXPECT_EQ(Script->Boxes().size(), Case.Changed ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Close, TCloseTable, ::testing::ValuesIn(CloseCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
