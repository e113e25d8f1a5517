// What the owner is told: each change the component makes to FileChanged,
// to the current name and to the recent list, once, with the new value; the
// owner's own writes are never told back.
#include <functional>
#include <ostream>

#include "ScriptedDisk.h"
#include "TestWindow.h"

using namespace orvane;

namespace {

// A case holds a function taking the fixture, and the fixture takes the case as its parameter; the
// forward declaration breaks that circle.
class TNotifyTable;

// One row: Act drives the component, and Told lists the notices expected from it, in order. A
// notice too many, one missing or two swapped fails the row.
struct TNotifyCase {
  const char* Name;
  std::function<void(TNotifyTable&)> Act;
  TStrings Told;
};

// GoogleTest finds this by argument lookup and prints the name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const TNotifyCase& Case, std::ostream* Os) { *Os << Case.Name; }

// The lambdas in the table are not members of the fixture, so the names they use are made public
// here.
class TNotifyTable : public TOrvaneTest, public ::testing::WithParamInterface<TNotifyCase> {
 public:
  using TOrvaneTest::Form, TOrvaneTest::Orvane, TOrvaneTest::Prefix, TOrvaneTest::RecentItems, TOrvaneTest::Script,
      TOrvaneTest::WriteIni;

  // Each handler writes its notice as a short line into Told, which puts the three kinds in one
  // sequence and lets a row check their order as well.
  void SetUp() override {
    TOrvaneTest::SetUp();
    Orvane->DiskCheck = Disk.Check();
    Orvane->OnFileChangedChange = [this](bool Value) { Told.push_back(Value ? "changed 1" : "changed 0"); };
    Orvane->OnFileNameChange = [this](const std::string& Name) { Told.push_back("name " + Rel(Name)); };
    // The entries are read inside the handler, so the rows also prove that the list already holds
    // its new state when the owner is told.
    Orvane->OnRecentFilesChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, Orvane);
      std::string Text = "recent";
      for (const std::string& Entry : Entries()) Text += " " + Entry;
      Told.push_back(Text);
    };
    A = MakeFile("a"), B = MakeFile("b"), C = MakeFile("c");
  }

  // A shown window with a and b in its list, a open and unchanged.
  void OpenTwo() {
    // b is opened before a because the latest file goes on top, which gives the list "a b".
    // Clearing Told last leaves only the notices of the row's own steps.
    Form->Show();
    OpenThroughDialog(B);
    OpenThroughDialog(A);
    Told.clear();
  }

  // A public way to the fixture's dialog helper, which is not among the names republished above.
  void Open(const std::string& Name) { OpenThroughDialog(Name); }

  TScriptedDisk Disk;  // outlives the component
  TStrings Told;
  std::string A, B, C;
};

// A notice is expected only where a value really differs afterwards. Opening b from the list "a b"
// changes the name and the order but not the flag, so "name b" and "recent b a" are told. Opening
// a again changes nothing and tells nothing. In NewAfterYesSavesThenEmpties the save already takes
// the flag from 1 to 0, so emptying the document tells no second "changed 0".
const TNotifyCase NotifyCases[] = {
    {"FirstShowReadsTheListAndStartsANewDocument",
     [](auto& T) {
       T.WriteIni("[RecentFiles]\nFile0=" + T.A + "\n");
       T.Orvane->FileChanged = true;
       T.Script->AnswerBox(IDNO);
       T.Form->Show();
     },
     {"changed 0", "name New File.txt", "recent a"}},
    {"OpenOverUnsavedText",
     [](auto& T) {
       T.OpenTwo();
       T.Orvane->FileChanged = true;
       T.Script->AnswerBox(IDNO);
       T.Open(T.C);
     },
     {"changed 0", "name c", "recent c a b"}},
    {"OpenOfTheFileThatIsOpen",
     [](auto& T) {
       T.OpenTwo();
       T.Open(T.A);
     },
     {}},
    {"OpenOfAnotherFileOfTheList",
     [](auto& T) {
       T.OpenTwo();
       T.Open(T.B);
     },
     {"name b", "recent b a"}},
    {"SaveUnderTheSameName",
     [](auto& T) {
       T.OpenTwo();
       T.Orvane->FileChanged = true;
       T.Orvane->SaveFile();
     },
     {"changed 0"}},
    {"SaveAs",
     [](auto& T) {
       T.OpenTwo();
       T.Orvane->FileChanged = true;
       T.Script->AnswerDialog(T.Prefix + "d");
       T.Orvane->SaveFileAs();
     },
     {"changed 0", "name d", "recent d a b"}},
    {"SaveAsCancelled",
     [](auto& T) {
       T.OpenTwo();
       T.Orvane->FileChanged = true;
       T.Script->AnswerDialog(std::nullopt);
       T.Orvane->SaveFileAs();
     },
     {}},
    {"NewAfterYesSavesThenEmpties",
     [](auto& T) {
       T.OpenTwo();
       T.Orvane->FileChanged = true;
       T.Script->AnswerBox(IDYES);
       T.Orvane->NewFile();
     },
     {"changed 0", "name New File.txt"}},
    {"NewOfAnUnchangedNewDocument",
     [](auto& T) {
       T.Form->Show();
       T.Told.clear();
       T.Orvane->NewFile();
     },
     {}},
    {"FileDeletedOnDiskAndTheWindowActivated",
     [](auto& T) {
       T.OpenTwo();
       T.Disk.SetFileIdentity(T.A, std::nullopt);
       T.Form->Activated();
       T.Form->Activated();
     },
     {"changed 1"}},
    {"ReloadOverUnsavedText",
     [](auto& T) {
       T.OpenTwo();
       T.Orvane->FileChanged = true;
       T.Disk.TouchFile(T.A);
       T.Script->AnswerBox(IDYES);
       T.Form->Activated();
     },
     {"changed 0"}},
    {"CutByMaxList",
     [](auto& T) {
       T.OpenTwo();
       T.Orvane->SetMaxList(1);
       T.Orvane->SetMaxList(4);
     },
     {"recent a"}},
    {"EntryWhoseFileIsGone",
     [](auto& T) {
       T.OpenTwo();
       std::filesystem::remove(T.B);
       T.RecentItems()[1]->Click();
     },
     {"recent a"}},
    {"EntryChosen",
     [](auto& T) {
       T.OpenTwo();
       T.RecentItems()[1]->Click();
     },
     {"name b", "recent b a"}},
    {"ClearRecentFiles",
     [](auto& T) {
       T.OpenTwo();
       T.Orvane->ClearRecentFiles();
       T.Orvane->ClearRecentFiles();
     },
     {"recent"}},
    {"OwnersOwnWritesAreNotToldBack",
     [](auto& T) {
       T.OpenTwo();
       T.Orvane->FileChanged = true;
       T.Orvane->FileChanged = false;
       T.Orvane->SetEnableMenuList(false);
       T.Orvane->SetEnableMenuList(true);
     },
     {}},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Each, TNotifyTable, ::testing::ValuesIn(NotifyCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_P(TNotifyTable, EachChangeIsToldOnceWithItsValue) {
  GetParam().Act(*this);
  EXPECT_EQ(Told, GetParam().Told);
  Calls.clear();
}

TEST_F(TOrvaneTest, AListAnotherWindowStoredIsToldOnce) {
  const std::string X = MakeFile("x"), Y = MakeFile("y");
  Orvane->ShareRecentFiles = true;
  int Told = 0;
  TStrings Last;
  Orvane->OnRecentFilesChange = [&](TObject*) {
    ++Told;
    Last = Entries();
  };
  // Showing the window without a stored list leaves it empty and is not told; the one notice
  // counted below comes from opening x.
  Form->Show();
  OpenThroughDialog(X);
  ASSERT_EQ(Told, 1);

  auto* OtherForm = new TForm(App.get());
  auto* Other = new TOrvane(OtherForm);
  Other->SetFileMenu(new TMenuItem(OtherForm));
  Other->OnOpen = [](const std::string&) { return true; };
  Other->ShareRecentFiles = true;
  // Keeps the second window's show from starting a new document, which plays no part here.
  Other->LoadNewOnStart = false;
  OtherForm->Show();
  Other->OpenFileName(Y);

  // Stands for the system's notice that the folder changed. On it the first window reads the
  // shared file, where the second one has already put y, and its list goes from "x" to "y x".
  Script->ChangeFolder(Prefix);
  EXPECT_EQ(Told, 2);
  EXPECT_EQ(Last, (TStrings{"y", "x"}));
  Script->ChangeFolder(Prefix);  // nothing new
  EXPECT_EQ(Told, 2);
  delete OtherForm;
}

// A notification that throws is shown in the error box; the command it
// came from still ends in a whole state.
TEST_F(TOrvaneTest, ANotificationThatThrowsLeavesTheCommandWhole) {
  const std::string X = MakeFile("x");
  // Shown before the throwing handlers are set: the new document that the show starts would tell
  // its name as well and add a third box.
  Form->Show();
  Orvane->OnFileNameChange = [](const std::string&) { throw Exception("told badly"); };
  Orvane->OnRecentFilesChange = [](TObject*) { throw Exception("listed badly"); };
  OpenThroughDialog(X);
  EXPECT_EQ(Orvane->CurrentFileName(), X);
  EXPECT_EQ(Entries(), TStrings{"x"});
  EXPECT_EQ(RecentCaptions(), TStrings{"&1 x"});
  // The name is told before the list, and the first throw does not hold back the second notice:
  // each gives a box of its own.
  ASSERT_EQ(Script->Boxes().size(), 2u);
  EXPECT_EQ(Script->Boxes()[0].Text, "told badly");
  EXPECT_EQ(Script->Boxes()[1].Text, "listed badly");
}

}  // namespace
