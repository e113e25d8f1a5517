/*
 * Checks the texts, titles and flags of the message boxes: the question about unsaved changes, the
 * not-found error and the default error box. A test queues the user's answer in Script, runs a
 * command on Orvane and reads back the boxes that Script recorded. The answer has to be queued
 * first, because the box is answered inside the call. Errors are either caught straight from the
 * command or sent through Dispatch, which turns them into a box.
 */
#include <cstdlib>

#include "TestWindow.h"

using namespace orvane;

namespace {

TEST_F(TOrvaneTest, QuestionNamesTheDocumentUnderItsCaption) {
  Orvane->NewFile();
  Orvane->FileChanged = true;
  Script->AnswerBox(IDCANCEL);
  Orvane->NewFile();
  ASSERT_EQ(Script->Boxes().size(), 1u);
  const auto& Box = Script->Boxes()[0];
  EXPECT_EQ(Box.Text, "File New File.txt has changed. Save Changes?");
  EXPECT_EQ(Box.Title, "Save changes");
  EXPECT_EQ(Box.Flags, 0x33);
}

// The settings are formats with one %s; the file names that fill them are
// not, whatever they hold.
TEST_F(TOrvaneTest, MessagesPutTheFileNameInAsItIs) {
  // The name is full of conversions and goes in as an argument. Were the finished text formatted a
  // second time, they would be filled in or raise an error, and "%%" would shrink to "%".
  const std::string Odd = MakeFile("100%s %d %n %%.txt");
  OpenThroughDialog(Odd);
  Orvane->FileChanged = true;
  Orvane->FileChangedCaption = "%s";
  Script->AnswerBox(IDCANCEL);
  Orvane->NewFile();
  std::filesystem::remove(Odd);
  // Here "%%" is part of the format and comes out as one "%", while the pair inside the file name
  // stays doubled.
  Orvane->NotFoundString = "Gone: %s (100%%)";
  // The cancelled question left the flag set; with it cleared, the second open goes on to the
  // missing file without asking again.
  Orvane->FileChanged = false;
  OpenThroughDialog(Odd);
  ASSERT_EQ(Script->Boxes().size(), 2u);
  EXPECT_EQ(Script->Boxes()[0].Text, "File " + Odd + " has changed. Save Changes?");
  EXPECT_EQ(Script->Boxes()[0].Title, "%s");  // a title is no format
  EXPECT_EQ(Script->Boxes()[1].Text, "Gone: " + Odd + " (100%)");
}

TEST_F(TOrvaneTest, QuestionTextWithoutPlaceholderShowsNoName) {
  Orvane->NewFile();
  Orvane->FileChanged = true;
  Orvane->FileChangedString = "Unsaved changes. Save them?";
  Script->AnswerBox(IDCANCEL);
  Orvane->NewFile();
  ASSERT_EQ(Script->Boxes().size(), 1u);
  EXPECT_EQ(Script->Boxes()[0].Text, "Unsaved changes. Save them?");
}

class TSecondPlaceholder : public TOrvaneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TSecondPlaceholder, QuestionTextRaisesTheFormatError) {
  Orvane->NewFile();
  // Drops the call recorded by the first NewFile, so that an empty Calls below proves the error
  // came before any callback ran.
  Calls.clear();
  Orvane->FileChanged = true;
  Orvane->FileChangedString = GetParam();
  EXPECT_THROW(Orvane->NewFile(), EFormatError);
  EXPECT_THROW(Orvane->OpenFile(), EFormatError);
  EXPECT_TRUE(Script->Boxes().empty());
  EXPECT_TRUE(Calls.empty());
  EXPECT_TRUE(Orvane->FileChanged);
  // Through the event dispatch the error reaches the default error box.
  bool CanClose = true;
  Dispatch([&] { Form->OnCloseQuery(Form, CanClose); });
  ASSERT_EQ(Script->Boxes().size(), 1u);
  EXPECT_EQ(Script->Boxes()[0].Title, "Quillmere");
  EXPECT_EQ(Script->Boxes()[0].Flags, MB_OK | MB_ICONERROR);
}

INSTANTIATE_TEST_SUITE_P(Formats, TSecondPlaceholder,
                         ::testing::Values("File %s has changed %d times", "File %s changed. Save %s?"));

TEST_F(TOrvaneTest, ErrorInACallbackReachesTheDefaultErrorBox) {
  auto* NewItem = AddOwnerItem(FileMenu, "&New");
  NewItem->OnClick = [this](TObject*) { Orvane->NewFile(); };
  auto* OpenItem = AddOwnerItem(FileMenu, "&Open...");
  OpenItem->OnClick = [this](TObject*) { Orvane->OpenFile(); };
  Orvane->OnNew = [](const std::string&) -> bool { throw Exception("Out of paper"); };
  Orvane->OnOpen = [](const std::string&) -> bool { throw EFOpenError("Cannot open file x. Gone"); };

  // The callbacks throw inside the click, so the error passes through the component before
  // Dispatch shows it.
  Dispatch([&] { NewItem->Click(); });
  Script->AnswerDialog(MakeFile("a.txt"));
  Dispatch([&] { OpenItem->Click(); });

  ASSERT_EQ(Script->Boxes().size(), 2u);
  EXPECT_EQ(Script->Boxes()[0].Text, "Out of paper");
  EXPECT_EQ(Script->Boxes()[0].Title, "Quillmere");
  EXPECT_EQ(Script->Boxes()[0].Flags, MB_OK | MB_ICONERROR);
  EXPECT_EQ(Script->Boxes()[1].Text, "Cannot open file x. Gone");
  // The command ended where the error came: nothing was recorded.
  EXPECT_EQ(Orvane->CurrentFileName(), "");
  EXPECT_FALSE(Orvane->IsNewFile());
  EXPECT_TRUE(Entries().empty());
}

}  // namespace

namespace {

// The scripted backend translates nothing, whatever the system's language:
// tests read the English texts.
TEST_F(TOrvaneTest, TheScriptedBackendKeepsTheEnglishTexts) {
  const char* Was = std::getenv("LANG");
  // Copied at once, since the setenv below may overwrite the text that getenv points to.
  const std::string Before = Was ? Was : "";
  ::setenv("LANG", "de_DE.UTF-8", 1);
  // Made after LANG is set, so its default texts are chosen under the German setting.
  auto* Window = new TForm(App.get());
  auto* Component = new TOrvane(Window);
  EXPECT_EQ(Component->FileChangedString, "File %s has changed. Save Changes?");
  EXPECT_EQ(Component->NotFoundString, "File %s not found.");
  EXPECT_EQ(Tr("TFileDialog", "Save As"), "Save As");
  delete Window;
  // A variable that was not set is removed again, not left behind as an empty one.
  if (Was)
    ::setenv("LANG", Before.c_str(), 1);
  else
    ::unsetenv("LANG");
}

}  // namespace
