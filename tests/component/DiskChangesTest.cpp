// The document's file changed or deleted by another program: the question
// before a save replaces it, and the reload when the window is activated.
// The scripted backend stands in for the disk.
#include <optional>
#include <ostream>

#include "ScriptedDisk.h"
#include "TestWindow.h"

using namespace orvane;

namespace {

enum class TDisk { Same, Written, Replaced, Deleted };

const char* const ReloadQuestion = "File %s was changed by another program. Reload it and lose your changes?";
const char* const OverwriteQuestion = "File %s was changed by another program since it was opened. Overwrite it?";

class TDiskTest : public TOrvaneTest {
 protected:
  void SetUp() override {
    TOrvaneTest::SetUp();
    Orvane->DiskCheck = ScriptedDisk.Check();
    Form->Show();  // starts a new document
    Doc = MakeFile("doc.txt");
    OpenThroughDialog(Doc);
    Calls.clear();
    Captions.clear();
    Script->ClearRecords();
  }

  void ChangeDisk(TDisk Disk) {
    switch (Disk) {
      case TDisk::Same: break;
      case TDisk::Written: ScriptedDisk.TouchFile(Doc); break;
      case TDisk::Replaced: ScriptedDisk.SetFileIdentity(Doc, TFileIdentity{1, 999, 3, 5}); break;
      case TDisk::Deleted: ScriptedDisk.SetFileIdentity(Doc, std::nullopt); break;
    }
  }

  // The question asked, with the file's name in it, or "" for none.
  std::string Asked() const {
    if (Script->Boxes().empty()) return "";
    const auto& Box = Script->Boxes().back();
    EXPECT_EQ(Box.Title, "Quillmere");
    // Both questions' Yes throws work away: Enter must answer No.
    EXPECT_EQ(Box.Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    return Box.Text;
  }

  static std::string Question(const char* Format, const std::string& Name) {
    std::string Text = Format;
    return Text.replace(Text.find("%s"), 2, Name);
  }

  std::string Doc;
  TScriptedDisk ScriptedDisk;  // outlives the component: freed after TearDown
};

// ---- Activation ----

struct TActivateCase {
  const char* Name;
  TDisk Disk;
  bool Unsaved;
  int Answer = 0;  // to the reload question; 0 when none is expected
  bool OpenWorks = true;
  bool Reloaded = false;
  bool ChangedAfter = false;
  bool SaveAsksAfter = false;  // the next save asks before it overwrites
};

void PrintTo(const TActivateCase& Case, std::ostream* Os) { *Os << Case.Name; }

const TActivateCase ActivateCases[] = {
    {.Name = "SameSaved", .Disk = TDisk::Same, .Unsaved = false},
    {.Name = "SameUnsaved", .Disk = TDisk::Same, .Unsaved = true, .ChangedAfter = true},
    {.Name = "WrittenSavedReloadsAtOnce", .Disk = TDisk::Written, .Unsaved = false, .Reloaded = true},
    {.Name = "ReplacedSavedReloadsAtOnce", .Disk = TDisk::Replaced, .Unsaved = false, .Reloaded = true},
    {.Name = "WrittenSavedReloadFails",
     .Disk = TDisk::Written,
     .Unsaved = false,
     .OpenWorks = false,
     .Reloaded = true,
     .SaveAsksAfter = true},
    {.Name = "WrittenUnsavedYes", .Disk = TDisk::Written, .Unsaved = true, .Answer = IDYES, .Reloaded = true},
    {.Name = "WrittenUnsavedNo",
     .Disk = TDisk::Written,
     .Unsaved = true,
     .Answer = IDNO,
     .ChangedAfter = true,
     .SaveAsksAfter = true},
    {.Name = "ReplacedUnsavedNo",
     .Disk = TDisk::Replaced,
     .Unsaved = true,
     .Answer = IDNO,
     .ChangedAfter = true,
     .SaveAsksAfter = true},
    {.Name = "DeletedSaved", .Disk = TDisk::Deleted, .Unsaved = false, .ChangedAfter = true},
    {.Name = "DeletedUnsaved", .Disk = TDisk::Deleted, .Unsaved = true, .ChangedAfter = true},
};

class TActivateTable : public TDiskTest, public ::testing::WithParamInterface<TActivateCase> {};

TEST_P(TActivateTable, ActivationDealsWithEachChangeOnce) {
  const TActivateCase& Case = GetParam();
  Orvane->FileChanged = Case.Unsaved;
  OpenResult = Case.OpenWorks;
  ChangeDisk(Case.Disk);
  if (Case.Answer) Script->AnswerBox(Case.Answer);

  Form->Activated();

  EXPECT_EQ(Asked(), Case.Answer ? Question(ReloadQuestion, Doc) : "");
  EXPECT_EQ(Calls, Case.Reloaded ? TStrings{"open doc.txt"} : TStrings{});
  EXPECT_EQ(Orvane->FileChanged, Case.ChangedAfter);
  // A reload keeps the name, the list, the menu and the caption.
  EXPECT_EQ(Orvane->CurrentFileName(), Doc);
  EXPECT_FALSE(Orvane->IsNewFile());
  EXPECT_EQ(Entries(), TStrings{"doc.txt"});
  EXPECT_EQ(RecentCaptions(), TStrings{"&1 doc.txt"});
  EXPECT_TRUE(Captions.empty());

  // The same state on disk is not dealt with again.
  Calls.clear();
  Script->ClearRecords();
  Form->Activated();
  EXPECT_TRUE(Script->Boxes().empty());
  EXPECT_TRUE(Calls.empty());

  Orvane->FileChanged = true;
  if (Case.SaveAsksAfter) Script->AnswerBox(IDNO);
  Orvane->SaveFile();
  EXPECT_EQ(Asked(), Case.SaveAsksAfter ? Question(OverwriteQuestion, Doc) : "");
  EXPECT_EQ(Calls, Case.SaveAsksAfter ? TStrings{} : TStrings{"save doc.txt"});
}

INSTANTIATE_TEST_SUITE_P(Disk, TActivateTable, ::testing::ValuesIn(ActivateCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Save ----

struct TSaveCase {
  const char* Name;
  TDisk Disk;
  int Answer = 0;  // to the overwrite question; 0 when none is expected
  bool Saved;
};

void PrintTo(const TSaveCase& Case, std::ostream* Os) { *Os << Case.Name; }

const TSaveCase SaveCases[] = {
    {.Name = "Same", .Disk = TDisk::Same, .Saved = true},
    {.Name = "WrittenYes", .Disk = TDisk::Written, .Answer = IDYES, .Saved = true},
    {.Name = "WrittenNo", .Disk = TDisk::Written, .Answer = IDNO, .Saved = false},
    {.Name = "ReplacedYes", .Disk = TDisk::Replaced, .Answer = IDYES, .Saved = true},
    {.Name = "ReplacedNo", .Disk = TDisk::Replaced, .Answer = IDNO, .Saved = false},
    {.Name = "DeletedIsWrittenAgain", .Disk = TDisk::Deleted, .Saved = true},
};

class TSaveTable : public TDiskTest, public ::testing::WithParamInterface<TSaveCase> {};

TEST_P(TSaveTable, SaveAsksBeforeReplacingAnotherProgramsChange) {
  const TSaveCase& Case = GetParam();
  Orvane->FileChanged = true;
  ChangeDisk(Case.Disk);
  if (Case.Answer) Script->AnswerBox(Case.Answer);

  Orvane->SaveFile();

  EXPECT_EQ(Asked(), Case.Answer ? Question(OverwriteQuestion, Doc) : "");
  EXPECT_EQ(Calls, Case.Saved ? TStrings{"save doc.txt"} : TStrings{});
  EXPECT_EQ(Orvane->FileChanged, !Case.Saved);
  // After a save the file is the document's own again; after No, the
  // activation that follows does not ask about the same change.
  Script->ClearRecords();
  Form->Activated();
  EXPECT_TRUE(Script->Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Disk, TSaveTable, ::testing::ValuesIn(SaveCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Around the two ----

TEST_F(TDiskTest, NoToTheOverwriteQuestionStopsTheOperationThatAskedForTheSave) {
  Orvane->FileChanged = true;
  ScriptedDisk.TouchFile(Doc);
  Script->AnswerBox(IDYES);  // save the changes?
  Script->AnswerBox(IDNO);   // overwrite the other program's change?
  Orvane->NewFile();
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(Orvane->CurrentFileName(), Doc);
  EXPECT_TRUE(Orvane->FileChanged);
  ASSERT_EQ(Script->Boxes().size(), 2u);
  EXPECT_EQ(Script->Boxes()[1].Text, Question(OverwriteQuestion, Doc));

  Script->AnswerBox(IDYES);
  Script->AnswerBox(IDNO);
  EXPECT_FALSE(Form->CloseRequested());
}

TEST_F(TDiskTest, SaveAsAsksOnlyTheDialogsOwnQuestion) {
  Orvane->FileChanged = true;
  ScriptedDisk.TouchFile(Doc);
  Script->AnswerDialog(Doc);
  Orvane->SaveFileAs();
  EXPECT_TRUE(Script->Boxes().empty());
  EXPECT_EQ(Calls, TStrings{"save doc.txt"});
  EXPECT_FALSE(Orvane->FileChanged);
  Form->Activated();  // the file is the document's own again
  EXPECT_TRUE(Script->Boxes().empty());
}

TEST_F(TDiskTest, SwitchedOffNothingIsWatched) {
  Orvane->CheckFileOnDisk = false;
  Orvane->FileChanged = true;
  ScriptedDisk.TouchFile(Doc);
  Form->Activated();
  Orvane->SaveFile();
  EXPECT_TRUE(Script->Boxes().empty());
  EXPECT_EQ(Calls, TStrings{"save doc.txt"});
}

TEST_F(TDiskTest, ANewDocumentHasNoFileToWatch) {
  Orvane->NewFile();
  ScriptedDisk.SetFileIdentity(Prefix + "New File.txt", TFileIdentity{1, 2, 3, 4});
  ScriptedDisk.SetFileIdentity("New File.txt", TFileIdentity{1, 2, 3, 4});
  Orvane->FileChanged = true;
  Form->Activated();
  EXPECT_TRUE(Script->Boxes().empty());
  EXPECT_TRUE(Orvane->FileChanged);
}

// Activation during a command (a dialog of ours closing) waits for the next
// one: the question never comes in the middle of another.
TEST_F(TDiskTest, ActivationWhileACommandRunsWaits) {
  ScriptedDisk.TouchFile(Doc);
  Orvane->FileChanged = true;
  Orvane->OnSave = [this](const std::string&) {
    Form->Activated();
    return true;
  };
  Script->AnswerBox(IDYES);
  Orvane->SaveFile();  // asks only whether to overwrite
  EXPECT_EQ(Script->Boxes().size(), 1u);
  Form->Activated();  // saved: the file is the document's own
  EXPECT_EQ(Script->Boxes().size(), 1u);
}

// Only the change time moved (a chmod, a new link, or bytes written with the
// old modification time set back): the backend's checksums, standing for
// the bytes, decide; without one it counts as a change.
TEST_F(TDiskTest, AChangeOfTheChangeTimeAloneCountsOnlyWithOtherBytes) {
  struct TCase {
    const char* Name;
    std::optional<uint64_t> Known, Now;
    bool Changed;
  };
  const TCase Cases[] = {
      {"same bytes", 42, 42, false},
      {"other bytes", 42, 43, true},
      {"bytes not known", std::nullopt, std::nullopt, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TFileIdentity Identity{1, 7, 3, 5, 6, Case.Known};
    ScriptedDisk.SetFileIdentity(Doc, Identity);
    Orvane->FileChanged = false;
    OpenThroughDialog(Doc);
    Identity.ChangedNs += 1;
    Identity.Checksum = Case.Now;
    ScriptedDisk.SetFileIdentity(Doc, Identity);
    Calls.clear();
    Script->ClearRecords();

    Orvane->FileChanged = true;
    if (Case.Changed) Script->AnswerBox(IDNO);
    Orvane->SaveFile();
    EXPECT_EQ(Asked(), Case.Changed ? Question(OverwriteQuestion, Doc) : "");
    EXPECT_EQ(Calls, Case.Changed ? TStrings{} : TStrings{"save doc.txt"});

    // Saved or not, the activation that follows has nothing new to ask.
    Script->ClearRecords();
    Form->Activated();
    EXPECT_TRUE(Script->Boxes().empty());
  }
}

// A save of ours that failed part way through writing the file in place has
// changed it on disk: the text stays unsaved, but no other program is
// blamed, nothing is reloaded over the text, and the next save does not ask.
TEST_F(TDiskTest, AFailedSaveThatChangedTheFileIsNotAnotherProgramsChange) {
  Orvane->FileChanged = true;
  Orvane->OnSave = [this](const std::string&) {
    ScriptedDisk.TouchFile(Doc);
    return false;
  };
  Orvane->SaveFile();
  EXPECT_TRUE(Orvane->FileChanged);
  Form->Activated();
  EXPECT_TRUE(Script->Boxes().empty());
  EXPECT_TRUE(Orvane->FileChanged);

  Orvane->OnSave = [this](const std::string& Name) {
    Calls.push_back(Rel("save " + Name));
    return true;
  };
  Orvane->SaveFile();
  EXPECT_TRUE(Script->Boxes().empty());
  EXPECT_EQ(Calls, TStrings{"save doc.txt"});
  EXPECT_FALSE(Orvane->FileChanged);
}

// A save that failed without touching the file forgets no other program's
// change: the next save still asks before it overwrites it.
TEST_F(TDiskTest, AFailedSaveThatChangedNothingForgetsNoOutsideChange) {
  Orvane->FileChanged = true;
  ScriptedDisk.TouchFile(Doc);
  Script->AnswerBox(IDYES);  // overwrite the other program's change?
  SaveResult = false;
  Orvane->SaveFile();
  EXPECT_EQ(Calls, TStrings{"save doc.txt"});
  Script->ClearRecords();
  Script->AnswerBox(IDNO);
  Orvane->SaveFile();
  EXPECT_EQ(Asked(), Question(OverwriteQuestion, Doc));
}

TEST_F(TDiskTest, TheOwnersActivationHandlerIsChainedAndSeesTheReload) {
  auto* Owner = new TForm(App.get());
  std::vector<std::string> Seen;
  TOrvane* Component = nullptr;
  Owner->OnActivate = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Owner);
    Seen.push_back(Component->FileChanged ? "changed" : "unchanged");
  };
  Component = new TOrvane(Owner);
  Component->DiskCheck = ScriptedDisk.Check();
  Component->OnOpen = [&](const std::string&) {
    Seen.push_back("reload");
    return true;
  };
  Component->LoadNewOnStart = false;
  Component->IniFileName.clear();
  const std::string Other = MakeFile("other.txt");
  SetCommandLine({Prefix + "quillmere", Other});
  Owner->Show();
  Seen.clear();
  ScriptedDisk.TouchFile(Other);
  Owner->Activated();
  EXPECT_EQ(Seen, (TStrings{"reload", "unchanged"}));
}

}  // namespace
