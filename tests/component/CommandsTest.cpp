/*
 * Runs New, Open, Save, Save As and close requests against scripted answers, then compares the
 * callbacks' calls, the current name, the changed flag, the recent list and the menu with what is
 * expected. One table covers each command's success and failure. A second crosses the answers to
 * the save-changes question with the operations that ask it. Single tests follow for cancelled
 * dialogs, errors, a missing OnSave and files that can't be opened. Answers are given to the
 * script before the command that needs them, and records left by the preparation are cleared
 * first.
 */
#include <sys/stat.h>

#include <optional>
#include <ostream>

#include "TestWindow.h"

using namespace orvane;

namespace {

// Both starts open old.txt; Untitled then adds a New, so old.txt is in the recent list either way.
enum class TStart { Titled, Untitled };
enum class TCommand { New, Open, Save, SaveAs };

// One command from a changed document, its callback answering Result. New
// and Open are asked first and answered No, so that a FileChanged that is
// lowered afterwards shows the command's own success.
struct TStateCase {
  // Also the test's name in gtest, so it must be unique and hold no spaces or punctuation.
  const char* Name;
  TStart Start;
  TCommand Command;
  bool Result;
  const char* Offered = nullptr;  // what the command's file dialog proposed, or null for no dialog
  TStrings Calls = {};
  const char* Current;
  bool IsNewFile;
  // The flag is raised before each command, so false here means that the command lowered it.
  bool FileChanged;
  TStrings Entries = {};
  TStrings Captions = {};  // the caption callback's calls; when any, the list and menu it saw
  TStrings ListAtCaption = {};
  TStrings MenuAtCaption = {};
};

// Lets gtest name the case in a failure message where it would otherwise dump the struct's bytes.
void PrintTo(const TStateCase& Case, std::ostream* Os) { *Os << Case.Name; }

// A field left out keeps its default: no dialog, no calls, no captions. New's callback is given
// the name being left, hence "new old.txt". The moment of the caption differs: Open has already
// put b.txt in the list when the caption callback runs, while a save under a new name calls it
// with old.txt alone and adds c.txt afterwards. A save under the same name sets no caption, nor
// does a command that failed.
const TStateCase StateCases[] = {
    {.Name = "NewSucceeds",
     .Start = TStart::Titled,
     .Command = TCommand::New,
     .Result = true,
     .Calls = {"new old.txt"},
     .Current = "New File.txt",
     .IsNewFile = true,
     .FileChanged = false,
     .Entries = {"old.txt"},
     .Captions = {"New File.txt"},
     .ListAtCaption = {"old.txt"},
     .MenuAtCaption = {"-", "&1 old.txt"}},
    {.Name = "NewFails",
     .Start = TStart::Titled,
     .Command = TCommand::New,
     .Result = false,
     .Calls = {"new old.txt"},
     .Current = "old.txt",
     .IsNewFile = false,
     .FileChanged = true,
     .Entries = {"old.txt"}},
    {.Name = "OpenSucceeds",
     .Start = TStart::Titled,
     .Command = TCommand::Open,
     .Result = true,
     .Offered = "old.txt",
     .Calls = {"open b.txt"},
     .Current = "b.txt",
     .IsNewFile = false,
     .FileChanged = false,
     .Entries = {"b.txt", "old.txt"},
     .Captions = {"b.txt"},
     .ListAtCaption = {"b.txt", "old.txt"},
     .MenuAtCaption = {"-", "&1 b.txt", "&2 old.txt"}},
    {.Name = "OpenFails",
     .Start = TStart::Titled,
     .Command = TCommand::Open,
     .Result = false,
     .Offered = "old.txt",
     .Calls = {"open b.txt"},
     .Current = "old.txt",
     .IsNewFile = false,
     .FileChanged = true,
     .Entries = {"old.txt"}},
    {.Name = "SaveTitledSucceeds",
     .Start = TStart::Titled,
     .Command = TCommand::Save,
     .Result = true,
     .Calls = {"save old.txt"},
     .Current = "old.txt",
     .IsNewFile = false,
     .FileChanged = false,
     .Entries = {"old.txt"}},
    {.Name = "SaveTitledFails",
     .Start = TStart::Titled,
     .Command = TCommand::Save,
     .Result = false,
     .Calls = {"save old.txt"},
     .Current = "old.txt",
     .IsNewFile = false,
     .FileChanged = true,
     .Entries = {"old.txt"}},
    {.Name = "SaveNewSucceeds",
     .Start = TStart::Untitled,
     .Command = TCommand::Save,
     .Result = true,
     .Offered = "New File.txt",
     .Calls = {"save c.txt"},
     .Current = "c.txt",
     .IsNewFile = false,
     .FileChanged = false,
     .Entries = {"c.txt", "old.txt"},
     .Captions = {"c.txt"},
     .ListAtCaption = {"old.txt"},
     .MenuAtCaption = {"-", "&1 old.txt"}},
    {.Name = "SaveNewFails",
     .Start = TStart::Untitled,
     .Command = TCommand::Save,
     .Result = false,
     .Offered = "New File.txt",
     .Calls = {"save c.txt"},
     .Current = "New File.txt",
     .IsNewFile = true,
     .FileChanged = true,
     .Entries = {"old.txt"}},
    {.Name = "SaveAsSucceeds",
     .Start = TStart::Titled,
     .Command = TCommand::SaveAs,
     .Result = true,
     .Offered = "old.txt",
     .Calls = {"save c.txt"},
     .Current = "c.txt",
     .IsNewFile = false,
     .FileChanged = false,
     .Entries = {"c.txt", "old.txt"},
     .Captions = {"c.txt"},
     .ListAtCaption = {"old.txt"},
     .MenuAtCaption = {"-", "&1 old.txt"}},
    {.Name = "SaveAsFails",
     .Start = TStart::Titled,
     .Command = TCommand::SaveAs,
     .Result = false,
     .Offered = "old.txt",
     .Calls = {"save c.txt"},
     .Current = "old.txt",
     .IsNewFile = false,
     .FileChanged = true,
     .Entries = {"old.txt"}},
    {.Name = "SaveAsOfNewSucceeds",
     .Start = TStart::Untitled,
     .Command = TCommand::SaveAs,
     .Result = true,
     .Offered = "New File.txt",
     .Calls = {"save c.txt"},
     .Current = "c.txt",
     .IsNewFile = false,
     .FileChanged = false,
     .Entries = {"c.txt", "old.txt"},
     .Captions = {"c.txt"},
     .ListAtCaption = {"old.txt"},
     .MenuAtCaption = {"-", "&1 old.txt"}},
};

class TStateTable : public TOrvaneTest, public ::testing::WithParamInterface<TStateCase> {};

TEST_P(TStateTable, CommandLeavesTheStateOfTheTable) {
  const TStateCase& Case = GetParam();
  OpenThroughDialog(MakeFile("old.txt"));
  if (Case.Start == TStart::Untitled) Orvane->NewFile();
  // Open needs a file that exists, or it would stop at the not-found message before reaching
  // OnOpen.
  MakeFile("b.txt");
  // Raised after the preparation, because a changed document would make the opening and the New
  // above ask their question.
  Orvane->FileChanged = true;
  Calls.clear();
  Captions.clear();
  ListAtCaption.clear();
  MenuAtCaption.clear();
  Script->ClearRecords();
  // Set this late because the preparation itself needs its callbacks to succeed.
  OpenResult = SaveResult = NewResult = Case.Result;

  switch (Case.Command) {
    case TCommand::New:
      Script->AnswerBox(IDNO);
      Orvane->NewFile();
      break;
    case TCommand::Open:
      Script->AnswerBox(IDNO);
      Script->AnswerDialog(Prefix + "b.txt");
      Orvane->OpenFile();
      break;
    case TCommand::Save:
      // A titled document is saved under its own name without a dialog, so an answer is given just
      // where the case expects one.
      if (Case.Offered) Script->AnswerDialog(Prefix + "c.txt");
      Orvane->SaveFile();
      break;
    case TCommand::SaveAs:
      Script->AnswerDialog(Prefix + "c.txt");
      Orvane->SaveFileAs();
      break;
  }

  EXPECT_EQ(Calls, Case.Calls);
  EXPECT_EQ(Rel(Orvane->CurrentFileName()), Case.Current);
  EXPECT_EQ(Orvane->IsNewFile(), Case.IsNewFile);
  EXPECT_EQ(Orvane->FileChanged, Case.FileChanged);
  EXPECT_EQ(Entries(), Case.Entries);
  EXPECT_EQ(Captions, Case.Captions);
  // Comparing with a vector of one snapshot also checks that the caption callback ran once.
  if (!Case.Captions.empty()) {
    EXPECT_EQ(ListAtCaption, std::vector<TStrings>{Case.ListAtCaption});
    EXPECT_EQ(MenuAtCaption, std::vector<TStrings>{Case.MenuAtCaption});
  }
  // The menu always ends in step with the list.
  TStrings Menu;
  // For b.txt and old.txt this builds "&1 b.txt" and "&2 old.txt". The separator, which
  // MenuAtCaption does hold, is not part of RecentCaptions.
  for (size_t i = 0; i < Case.Entries.size(); ++i) Menu.push_back("&" + std::to_string(i + 1) + " " + Case.Entries[i]);
  EXPECT_EQ(RecentCaptions(), Menu);
  // An assertion that ends the test, since the next check reads the first dialog.
  ASSERT_EQ(Script->Dialogs().size(), Case.Offered ? 1u : 0u);
  if (Case.Offered) {
    EXPECT_EQ(Rel(Script->Dialogs()[0].FileNameOffered), Case.Offered);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, TStateTable, ::testing::ValuesIn(StateCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- The save-changes question before New, Open and a close request ----

enum class TAsker { New, Open, Close };
// What becomes of the save after a Yes. The two Titled values start from old.txt, the others from
// a new document, whose save has to ask for a name first.
enum class TSave { Works, DialogCancelled, OnSaveFalse, OnSaveUnset, TitledWorks, TitledOnSaveFalse };

struct TQuestionCase {
  const char* Name;
  int Answer;
  TSave Save;
  // Null as well when the dialog is cancelled or OnSave is unset, as no callback is reached then.
  const char* SaveCall;  // the save the answer started, or null
  bool GoesOn;
};

void PrintTo(const TQuestionCase& Case, std::ostream* Os) { *Os << Case.Name; }

const TQuestionCase QuestionCases[] = {
    {"Cancel", IDCANCEL, TSave::Works, nullptr, false},
    {"No", IDNO, TSave::Works, nullptr, true},
    {"YesSaved", IDYES, TSave::Works, "save saved.txt", true},
    {"YesDialogCancelled", IDYES, TSave::DialogCancelled, nullptr, false},
    // A save that did not happen must not let the changes be thrown away.
    {"YesOnSaveFalse", IDYES, TSave::OnSaveFalse, "save saved.txt", false},
    {"YesOnSaveUnset", IDYES, TSave::OnSaveUnset, nullptr, false},
    {"YesTitledSaved", IDYES, TSave::TitledWorks, "save old.txt", true},
    {"YesTitledOnSaveFalse", IDYES, TSave::TitledOnSaveFalse, "save old.txt", false},
};

// Three askers by eight cases make 24 tests: whichever operation asks, the same answer must have
// the same effect.
class TQuestionTable : public TOrvaneTest, public ::testing::WithParamInterface<std::tuple<TAsker, TQuestionCase>> {};

TEST_P(TQuestionTable, AnswerDecidesWhetherTheOperationGoesOn) {
  const auto& [Asker, Case] = GetParam();
  const bool Titled = Case.Save == TSave::TitledWorks || Case.Save == TSave::TitledOnSaveFalse;
  if (Titled)
    OpenThroughDialog(MakeFile("old.txt"));
  else
    Orvane->NewFile();
  MakeFile("b.txt");
  const std::string Before = Orvane->CurrentFileName();
  if (Case.Save == TSave::OnSaveUnset) Orvane->OnSave = nullptr;
  SaveResult = Case.Save != TSave::OnSaveFalse && Case.Save != TSave::TitledOnSaveFalse;
  Orvane->FileChanged = true;
  Calls.clear();
  Script->ClearRecords();

  Script->AnswerBox(Case.Answer);
  // A save dialog comes up just for an untitled document answered Yes, and not at all without
  // OnSave.
  if (Case.Answer == IDYES && !Titled && Case.Save != TSave::OnSaveUnset)
    Script->AnswerDialog(Case.Save == TSave::DialogCancelled ? std::nullopt : std::optional(Prefix + "saved.txt"));
  // The order matters: in YesSaved with Open, the first dialog is the save's and takes saved.txt,
  // the second is Open's and takes b.txt.
  if (Case.GoesOn && Asker == TAsker::Open) Script->AnswerDialog(Prefix + "b.txt");
  bool Closed = false;
  switch (Asker) {
    case TAsker::New: Orvane->NewFile(); break;
    case TAsker::Open: Orvane->OpenFile(); break;
    case TAsker::Close: Closed = Form->CloseRequested(); break;
  }

  ASSERT_GE(Script->Boxes().size(), 1u);
  EXPECT_EQ(Script->Boxes()[0].Flags, MB_YESNOCANCEL | MB_ICONWARNING);
  TStrings Expected;
  if (Case.SaveCall) Expected.push_back(Case.SaveCall);
  // New's callback gets the name the document has by then. After "save saved.txt", substr(5) drops
  // "save " and leaves "new saved.txt"; after a No it is still the earlier name, "new New
  // File.txt".
  if (Case.GoesOn && Asker == TAsker::New)
    Expected.push_back("new " + (Case.SaveCall ? std::string(Case.SaveCall).substr(5) : Rel(Before)));
  if (Case.GoesOn && Asker == TAsker::Open) Expected.push_back("open b.txt");
  EXPECT_EQ(Calls, Expected);
  if (Asker == TAsker::Close) {
    EXPECT_EQ(Closed, Case.GoesOn);
  }
  // A stopped operation must leave both the flag and the name alone, even when the answer was Yes
  // and the save failed.
  if (!Case.GoesOn) {
    EXPECT_TRUE(Orvane->FileChanged);
    EXPECT_EQ(Orvane->CurrentFileName(), Before);
    // The changes are still there to be asked about.
    Script->AnswerBox(IDCANCEL);
    Orvane->NewFile();
    EXPECT_EQ(Script->Boxes().back().Flags, MB_YESNOCANCEL | MB_ICONWARNING);
  } else if (Asker != TAsker::Close) {
    // Close is left out because a No lets the window go without lowering the flag.
    EXPECT_FALSE(Orvane->FileChanged);
  }
}

std::string QuestionCaseName(const ::testing::TestParamInfo<std::tuple<TAsker, TQuestionCase>>& Info) {
  // Indexed by the enum's value, so the order must follow TAsker. A name comes out as
  // "Open_YesSaved".
  static const char* const Askers[] = {"New", "Open", "Close"};
  return std::string(Askers[static_cast<int>(std::get<0>(Info.param))]) + "_" + std::get<1>(Info.param).Name;
}

INSTANTIATE_TEST_SUITE_P(Question, TQuestionTable,
                         ::testing::Combine(::testing::Values(TAsker::New, TAsker::Open, TAsker::Close),
                                            ::testing::ValuesIn(QuestionCases)),
                         QuestionCaseName);

// ---- Other paths of the commands ----

TEST_F(TOrvaneTest, UnchangedDocumentIsNotAskedAbout) {
  Orvane->NewFile();
  OpenThroughDialog(MakeFile("a.txt"));
  EXPECT_TRUE(Form->CloseRequested());
  EXPECT_TRUE(Script->Boxes().empty());
  // The first New has no document to leave, so its callback is given an empty name.
  EXPECT_EQ(Calls, (TStrings{"new ", "open a.txt"}));
}

TEST_F(TOrvaneTest, CancelledSaveDoesNotDisturbTheNextCommand) {
  Orvane->NewFile();
  // A plain Save and a Save As, both cancelled in the dialog.
  Script->AnswerDialog(std::nullopt);
  // A new document's Save goes through the dialog, and a cancel there is what SaveCancelled
  // reports.
  Orvane->SaveFile();
  EXPECT_TRUE(Orvane->SaveCancelled());
  Script->AnswerDialog(std::nullopt);
  Orvane->SaveFileAs();
  EXPECT_TRUE(Orvane->SaveCancelled());  // a cancelled Save As leaves the report as it was
  EXPECT_FALSE(Orvane->InSaveAs());
  EXPECT_TRUE(Orvane->IsNewFile());
  EXPECT_EQ(Orvane->CurrentFileName(), "New File.txt");
  // Nothing changed since: Open goes on to its dialog, and a close to the end.
  OpenThroughDialog(MakeFile("a.txt"));
  EXPECT_EQ(Rel(Orvane->CurrentFileName()), "a.txt");
  EXPECT_TRUE(Form->CloseRequested());
  EXPECT_TRUE(Script->Boxes().empty());
  EXPECT_FALSE(Orvane->SaveCancelled());  // lowered by the close's question
}

TEST_F(TOrvaneTest, ErrorInSaveAsLowersInSaveAs) {
  Orvane->NewFile();
  Orvane->OnSave = [](const std::string&) -> bool { throw Exception("disk on fire"); };
  Script->AnswerDialog(Prefix + "a.txt");
  EXPECT_THROW(Orvane->SaveFileAs(), Exception);
  // The flag has to fall when an exception leaves Save As too. Left up, the cancelled dialog
  // further down would count as a Save As's, which doesn't set SaveCancelled.
  EXPECT_FALSE(Orvane->InSaveAs());
  EXPECT_TRUE(Orvane->IsNewFile());

  // Outside Save As a cancelled dialog is a cancelled save again.
  Orvane->OnSave = [this](const std::string& Name) {
    Calls.push_back("save " + Name);
    return true;
  };
  Orvane->FileChanged = true;
  Script->AnswerBox(IDYES);
  Script->AnswerDialog(std::nullopt);
  // The Yes leads to the save dialog, its cancel means nothing was saved, and so the close must be
  // refused.
  EXPECT_FALSE(Form->CloseRequested());
  EXPECT_TRUE(Orvane->FileChanged);
  EXPECT_EQ(Script->Dialogs().back().Kind, TFileDialogKind::Save);
}

TEST_F(TOrvaneTest, WithoutOnSaveNothingIsSaved) {
  Orvane->OnSave = nullptr;
  Orvane->NewFile();
  Orvane->FileChanged = true;
  Orvane->SaveFile();
  Orvane->SaveFileAs();
  // Neither command asks for a name when there is no callback to write the file.
  EXPECT_TRUE(Script->Dialogs().empty());
  EXPECT_TRUE(Orvane->IsNewFile());
  // Lowered so that the open below isn't held up by the save-changes question.
  Orvane->FileChanged = false;
  OpenThroughDialog(MakeFile("a.txt"));
  Orvane->FileChanged = true;
  Orvane->SaveFile();
  // Nothing was written, so the changes must still count as unsaved although the document has a
  // name.
  EXPECT_TRUE(Orvane->FileChanged);
  EXPECT_EQ(Entries(), TStrings{"a.txt"});
}

TEST_F(TOrvaneTest, NewWithEmptyDefaultFileNameReportsTheEmptyName) {
  OpenThroughDialog(MakeFile("a.txt"));
  Orvane->DefaultFileName.clear();
  Orvane->NewFile();
  EXPECT_EQ(Orvane->CurrentFileName(), "");
  // The caption callback runs for the empty name too, so the window doesn't go on showing a.txt.
  EXPECT_EQ(Captions, (TStrings{"a.txt", ""}));
  EXPECT_EQ(Entries(), TStrings{"a.txt"});  // New leaves the list alone
}

TEST_F(TOrvaneTest, OpenOfAVanishedFileShowsNotFoundAndChangesNothing) {
  OpenThroughDialog(MakeFile("a.txt"));
  Orvane->FileChanged = true;
  // The No gets past the question about the changes, so the missing file is met after the dialog.
  // Box 0 is that question, box 1 the error.
  Script->AnswerBox(IDNO);
  OpenThroughDialog(Prefix + "gone.txt");
  ASSERT_EQ(Script->Boxes().size(), 2u);
  const auto& Box = Script->Boxes()[1];
  EXPECT_EQ(Box.Text, "File " + Prefix + "gone.txt not found.");
  EXPECT_EQ(Box.Title, "Quillmere");  // no title of its own: the application's
  EXPECT_EQ(Box.Flags, MB_OK | MB_ICONERROR);
  // Pins the number behind the names, so a changed constant is noticed even if both sides of the
  // check above change together.
  EXPECT_EQ(Box.Flags, 0x10);
  EXPECT_EQ(Calls, TStrings{"open a.txt"});
  EXPECT_EQ(Rel(Orvane->CurrentFileName()), "a.txt");
  // A No gives up the changes just when the open succeeds; here the old document stays, and its
  // changes with it.
  EXPECT_TRUE(Orvane->FileChanged);
  EXPECT_EQ(Entries(), TStrings{"a.txt"});
}

TEST_F(TOrvaneTest, OpenOfAFolderOrAPipeSaysItIsNoRegularFile) {
  std::filesystem::create_directories(Folder / "sub");
  // Opening a pipe for reading can block until a writer comes, so the refusal has to come before
  // anything tries to read it.
  ASSERT_EQ(::mkfifo((Folder / "pipe").c_str(), 0600), 0);
  for (const char* Name : {"sub", "pipe"}) {
    Script->ClearRecords();
    OpenThroughDialog(Prefix + Name);
    ASSERT_EQ(Script->Boxes().size(), 1u);
    EXPECT_EQ(Script->Boxes()[0].Text, Prefix + Name + " is not a regular file and can't be opened.");
    EXPECT_EQ(Script->Boxes()[0].Flags, MB_OK | MB_ICONERROR);
  }
  // Checked after both names: OnOpen was reached for neither the folder nor the pipe.
  EXPECT_TRUE(Calls.empty());
}

// Without a name (no file opened, no New at the start) a save has nowhere
// to go but where the user says.
TEST_F(TOrvaneTest, SaveWithoutANameAsksForOne) {
  // With no New at the start, showing the form leaves the document without a name.
  Orvane->LoadNewOnStart = false;
  Form->Show();
  Orvane->FileChanged = true;
  Script->AnswerDialog(std::nullopt);
  Orvane->SaveFile();
  // The cancelled dialog ends the save before OnSave, and the flag stays up for the second try.
  EXPECT_TRUE(Calls.empty());
  EXPECT_TRUE(Orvane->FileChanged);
  const std::string Chosen = Prefix + "chosen.txt";
  Script->AnswerDialog(Chosen);
  Orvane->SaveFile();
  EXPECT_EQ(Calls, TStrings{"save chosen.txt"});
  EXPECT_FALSE(Orvane->FileChanged);
  EXPECT_EQ(Orvane->CurrentFileName(), Chosen);
  // One dialog for each Save: the cancelled first one gave the document no name, so the second had
  // to ask again.
  EXPECT_EQ(Script->Dialogs().size(), 2u);
}

}  // namespace
