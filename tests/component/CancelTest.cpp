/*
 * Cancels loads and saves part way through and checks that the document, its changed flag and the
 * recent list stay as they were. The fixture's OnOpen and OnSave both run five empty steps through
 * RunSliced, and the script says when the cancel is pressed. A cancel arrives as EAbort, which the
 * callbacks turn into the answer false. The last two tests call RunSliced directly, for a cancel
 * that comes too late and for a run started inside another.
 */
#include <functional>

#include "Progress.h"
#include "TestWindow.h"

using namespace orvane;

namespace {

// Five steps of nothing, as a load or a save of the owner's would run them.
class TFiveSteps : public TSlicedWork {
 public:
  // True means more steps remain: the fifth call raises Done to 5 and answers false. OnStep runs
  // before the count goes up.
  bool Step() override {
    if (OnStep) OnStep();
    return ++Done < 5;
  }
  double Progress() const override { return Done / 5.0; }
  bool CanCancel() const override { return Done < CancelableSteps; }
  int Done = 0;
  int CancelableSteps = 5;
  std::function<void()> OnStep;
};

// The owner loads and saves in slices, and takes a cancel as a load or a
// save that did not happen, as the editor's window does.
class TCancelTest : public TOrvaneTest {
 protected:
  void SetUp() override {
    TOrvaneTest::SetUp();
    Orvane->OnOpen = [this](const std::string& Name) { return Sliced("open " + Name, "Opening", Name); };
    Orvane->OnSave = [this](const std::string& Name) { return Sliced("save " + Name, "Saving", Name); };
    Orvane->NewFile();
    // b.txt is opened first so that a.txt ends as the current file, with b.txt second in the list,
    // where RecentItems()[1] finds it.
    OpenThroughDialog(B = MakeFile("b.txt"));
    OpenThroughDialog(A = MakeFile("a.txt"));
    Calls.clear();
    Captions.clear();
  }

  bool Sliced(const std::string& Call, const std::string& Caption, const std::string& Name) {
    TFiveSteps Work;
    try {
      RunSliced(Work, Caption, Name);
    } catch (const EAbort&) {
      // EAbort must not leave the callback: the component is to see a plain false, as from any
      // load or save that failed.
      Calls.push_back(Rel(Call) + " cancelled");
      return false;
    }
    Calls.push_back(Rel(Call));
    return true;
  }

  // The document is still a.txt as it stood, b.txt below it in the list.
  void ExpectUnchanged(bool Changed) {
    EXPECT_EQ(Rel(Orvane->CurrentFileName()), "a.txt");
    EXPECT_EQ(Orvane->FileChanged, Changed);
    EXPECT_FALSE(Orvane->IsNewFile());
    EXPECT_EQ(Entries(), (TStrings{"a.txt", "b.txt"}));
    // SetUp emptied the captions, so one call of the caption callback since then would show here.
    EXPECT_TRUE(Captions.empty());
    ASSERT_FALSE(Script->SlicedRuns().empty());
    EXPECT_TRUE(Script->SlicedRuns().back().Cancelled);
  }

  std::string A, B;
};

TEST_F(TCancelTest, ACancelledLoadLeavesTheDocumentAsItWas) {
  const struct {
    const char* Name;
    std::function<void()> Act;
  } Cases[] = {
      {"open dialog", [this] { OpenThroughDialog(B); }},
      {"recent entry", [this] { RecentItems()[1]->Click(); }},
      {"dropped file", [this] { Orvane->OpenFileName(B); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Calls.clear();
    Script->ClearRecords();
    Script->AnswerProgress(2);
    Case.Act();
    EXPECT_EQ(Calls, (TStrings{"open b.txt cancelled"}));
    // The cancel set for 2 ends the run after two of its five steps.
    EXPECT_EQ(Script->SlicedRuns().back().Steps, 2);
    EXPECT_EQ(Script->SlicedRuns().back().Caption, "Opening");
    EXPECT_EQ(Script->SlicedRuns().back().FileName, B);
    ExpectUnchanged(false);
    EXPECT_TRUE(Script->Boxes().empty());
  }
}

TEST_F(TCancelTest, ACancelledSaveKeepsTheChangesAndStopsWhatAskedForIt) {
  const struct {
    const char* Name;
    bool Asks;                  // the save-changes question comes first
    std::function<bool()> Act;  // what the operation answered; true for a command
    // False for the close and the session end, whose result says whether the window may go. The
    // commands return nothing, so their Act supplies true after the comma.
    bool Answer;
  } Cases[] = {
      {"save", false, [this] { return Orvane->SaveFile(), true; }, true},
      {"new", true, [this] { return Orvane->NewFile(), true; }, true},
      {"open", true, [this] { return Orvane->OpenFile(), true; }, true},
      {"recent entry", true, [this] { return RecentItems()[1]->Click(), true; }, true},
      {"close", true, [this] { return Form->CloseRequested(); }, false},
      {"session end", true, [this] { return Form->CloseQuery(); }, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Orvane->FileChanged = true;
    Calls.clear();
    Script->ClearRecords();
    if (Case.Asks) Script->AnswerBox(IDYES);
    Script->AnswerProgress(3);
    EXPECT_EQ(Case.Act(), Case.Answer);
    EXPECT_EQ(Calls, (TStrings{"save a.txt cancelled"}));
    // a.txt has a name, so its save needs no dialog, and the cancelled save stops Open before its
    // own.
    EXPECT_TRUE(Script->Dialogs().empty());
    ExpectUnchanged(true);
    // The question alone: a cancel is no error to report.
    EXPECT_EQ(Script->Boxes().size(), Case.Asks ? 1u : 0u);
  }
}

TEST_F(TCancelTest, ACancelPressedWhenTheWorkCantBeUndoneDoesNothing) {
  TFiveSteps Work;
  // After two steps CanCancel is false, so the cancel set for 3 finds Done past the limit and the
  // work runs on to 5.
  Work.CancelableSteps = 2;
  Script->AnswerProgress(3);
  EXPECT_NO_THROW(RunSliced(Work, "Saving", A));
  EXPECT_EQ(Work.Done, 5);
  EXPECT_FALSE(Script->SlicedRuns().back().Cancelled);
}

TEST_F(TCancelTest, ASecondRunInsideTheFirstIsRefused) {
  TFiveSteps Outer;
  std::string Refused;
  // The inner run's error is caught inside the step, so it can't end the outer run, which must
  // still reach its fifth step.
  Outer.OnStep = [&] {
    TFiveSteps Inner;
    try {
      RunSliced(Inner, "Opening", B);
    } catch (const EInvalidOperation& E) {
      Refused = E.what();
    }
  };
  RunSliced(Outer, "Saving", A);
  EXPECT_EQ(Refused, "Another file operation is still running");
  EXPECT_EQ(Outer.Done, 5);
}

}  // namespace
