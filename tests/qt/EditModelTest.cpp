#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "QtEditModel.h"
#include "TextBuffer.h"
#include "TextSearch.h"

using namespace orvane;

namespace {

class TEditModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Model.SetBuffer(&Buffer);
    Model.OnTextChanged = [this](size_t Pos, std::string_view Removed, size_t Inserted) {
      Changes.push_back({Pos, std::string(Removed), Inserted});
    };
  }
  void Load(std::string Text, size_t Caret = 0) {
    Buffer.Assign(std::move(Text));
    Model.Reset();
    Model.SetCaret(Caret);
  }
  struct TChange {
    size_t Pos;
    std::string Removed;
    size_t Inserted;
  };
  TTextBuffer Buffer;
  TQtEditModel Model;
  std::vector<TChange> Changes;
};

// Typing after moves by the grapheme: the characters that were cut before.
TEST_F(TEditModelTest, TypingNeverSplitsAGraphemeCluster) {
  const struct {
    const char* Name;
    std::string Text;
    int Rights;
    std::string Expected;
  } Cases[] = {
      {"a combining accent", "cafe\u0301!", 4, "cafe\u0301X!"},
      {"a flag", "\U0001F1EB\U0001F1F7\U0001F1EF\U0001F1F5", 1, "\U0001F1EB\U0001F1F7X\U0001F1EF\U0001F1F5"},
      {"a ZWJ family", "\U0001F468\u200D\U0001F469\u200D\U0001F467!", 1,
       "\U0001F468\u200D\U0001F469\u200D\U0001F467X!"},
      {"a Devanagari conjunct", "\u0915\u094D\u0937a", 1, "\u0915\u094D\u0937Xa"},
      {"a skin tone", "\U0001F44D\U0001F3FD.", 1, "\U0001F44D\U0001F3FDX."},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Load(Case.Text);
    for (int i = 0; i < Case.Rights; ++i) Model.SetCaret(Model.NextGrapheme(Model.Caret()));
    Model.InsertText("X", TQtEditKind::Typing);
    EXPECT_EQ(Buffer.Text(), Case.Expected);
    // And back: Left stops where Right did.
    Load(Case.Text, Case.Text.size());
    size_t Pos = Model.Caret();
    for (size_t Stop = Pos; Stop > 0; Stop = Model.PreviousGrapheme(Stop)) EXPECT_TRUE(Model.IsGraphemeBoundary(Stop));
  }
}

TEST_F(TEditModelTest, WordsFollowUnicodeBoundaries) {
  Load("caf\u00E9\u2014test, na\u00EFve  words");
  const size_t Dash = std::string("caf\u00E9").size();
  EXPECT_EQ(Model.WordAt(1), std::make_pair(size_t{0}, Dash));
  EXPECT_EQ(Model.WordAt(Dash + 4), std::make_pair(Dash + 3, Dash + 7));  // "test"
  std::vector<size_t> Stops{0};
  while (Stops.back() < Buffer.Size()) Stops.push_back(Model.NextWord(Stops.back()));
  // café, the dash, test, the comma and its blank, naïve (six bytes) and its blanks, words.
  const std::vector<size_t> Expected{0, Dash, Dash + 3, Dash + 7, Dash + 9, Dash + 17, Buffer.Size()};
  EXPECT_EQ(Stops, Expected);
  EXPECT_EQ(Model.PreviousWord(Buffer.Size()), Dash + 17);
  EXPECT_EQ(Model.PreviousWord(Dash + 17), Dash + 9);
}

// A line of any length: boundaries come from a window around the caret, and
// a word or a run of blanks longer than the window is still crossed whole.
TEST_F(TEditModelTest, BoundariesHoldOnLinesLongerThanTheWindow) {
  std::string Line;
  for (int i = 0; i < 5000; ++i) Line += "ab ";
  const size_t Long = Line.size();
  Line += std::string(10000, 'w') + std::string(9000, ' ') + "end";
  Load(Line + "\nnext");
  for (size_t Pos = 0; Pos < 600; Pos += 3) EXPECT_EQ(Model.NextWord(Pos), Pos + 3);
  EXPECT_EQ(Model.NextWord(Long), Long + 19000);
  EXPECT_EQ(Model.PreviousWord(Long + 19000), Long);
  EXPECT_EQ(Model.NextGrapheme(Long + 19003), Long + 19004);  // the line's end, then the next line
  EXPECT_EQ(Model.PreviousGrapheme(Long + 19004), Long + 19003);
  EXPECT_EQ(Model.NextGrapheme(7000), 7001u);
}

TEST_F(TEditModelTest, UndoStepsTypingMergedAndAPasteWhole) {
  Load("start", 5);
  for (char C : std::string(" one")) Model.InsertText(std::string(1, C), TQtEditKind::Typing);
  Model.InsertText(std::string(1'000'000, 'p'));
  Model.Backspace();
  EXPECT_EQ(Buffer.Size(), 5 + 4 + 999'999u);
  ASSERT_TRUE(Model.Undo());
  EXPECT_EQ(Buffer.Size(), 5 + 4 + 1'000'000u);
  ASSERT_TRUE(Model.Undo());
  EXPECT_EQ(Buffer.Text(), "start one");
  ASSERT_TRUE(Model.Undo());
  EXPECT_EQ(Buffer.Text(), "start");
  EXPECT_EQ(Model.Caret(), 5u);
  EXPECT_FALSE(Model.Undo());
  ASSERT_TRUE(Model.Redo());
  EXPECT_EQ(Buffer.Text(), "start one");
  // A move ends the typing step; an undo puts back the selection it replaced.
  Model.SetCaret(0);
  Model.InsertText("<", TQtEditKind::Typing);
  Model.Select(1, 6);
  Model.InsertText("S", TQtEditKind::Typing);
  EXPECT_EQ(Buffer.Text(), "<S one");
  Model.Undo();
  EXPECT_EQ(Buffer.Text(), "<start one");
  EXPECT_EQ(Model.SelectedText(), "start");
  // A new edit drops what was undone.
  Model.Undo();
  Model.InsertText("!");
  EXPECT_FALSE(Model.CanRedo());
}

// Every kind of step counts the bytes it keeps, typing merged into a step as
// well: the count follows each step, and past the limit the oldest steps go
// first, leaving the newest ten of thirty steps of 100 bytes to undo.
TEST_F(TEditModelTest, UndoKeepsWithinItsLimitDroppingTheOldestSteps) {
  auto Type = [this](int Step) {
    Model.SetCaret(Buffer.Size());  // a step of its own
    for (int i = 0; i < 100; ++i)
      Model.InsertText(std::string(1, static_cast<char>('a' + Step % 26)), TQtEditKind::Typing);
  };
  auto Paste = [this](int Step) { Model.InsertText(std::string(100, static_cast<char>('A' + Step % 26))); };
  auto Delete = [this](int) {
    Model.Select(0, 100);
    Model.DeleteSelection();
  };
  const struct {
    const char* Name;
    std::string Text;
    std::function<void(int Step)> Edit;
  } Cases[] = {
      {"typing merged into its step", "", Type},
      {"a paste", "", Paste},
      {"a delete", std::string(3000, 'd'), Delete},
      {"each kind in turn", std::string(1000, 'd'),
       [&](int Step) {
         const std::function<void(int)> Kinds[] = {Type, Paste, Delete};
         Kinds[Step % 3](Step);
       }},
  };
  constexpr int Steps = 30, Kept = 10;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Load(Case.Text);
    Model.SetUndoLimit(1000);
    std::vector<size_t> Counted, Expected;
    std::string BeforeTheKept;
    for (int Step = 0; Step < Steps; ++Step) {
      if (Step == Steps - Kept) BeforeTheKept = Buffer.Text();
      Case.Edit(Step);
      Counted.push_back(Model.UndoBytes());
      Expected.push_back(std::min<size_t>(100 * (Step + 1), 1000));
    }
    EXPECT_EQ(Counted, Expected);
    int Undone = 0;
    while (Model.Undo()) ++Undone;
    EXPECT_EQ(Undone, Kept);
    EXPECT_TRUE(Buffer.Text() == BeforeTheKept);
  }
  // A step larger than the whole limit can't be kept at all: a paste, and
  // typing that grows its step past the limit, after which only the typing
  // since can be undone.
  Load("");
  Model.SetUndoLimit(1000);
  Model.InsertText(std::string(5000, 'x'));
  EXPECT_FALSE(Model.CanUndo());
  EXPECT_EQ(Model.UndoBytes(), 0u);
  Load("");
  for (int i = 0; i < 1500; ++i) Model.InsertText("t", TQtEditKind::Typing);
  EXPECT_EQ(Model.UndoBytes(), 499u);
  ASSERT_TRUE(Model.Undo());
  EXPECT_EQ(Buffer.Size(), 1001u);
  EXPECT_FALSE(Model.CanUndo());
}

// Replacing a selection larger than the undo limit: no step, no history,
// and what went is told in blocks that start on whole characters, last
// first, and add up to it.
TEST_F(TEditModelTest, AnEditBeyondTheUndoLimitIsToldInBlocksAndDropsTheHistory) {
  std::string Text = "<";
  for (int i = 0; i < (1 << 20); ++i) Text += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x\n";  // é € 😀 x
  Text += ">";
  Load(Text, 1);
  Model.InsertText("?");
  Model.SetUndoLimit(1 << 20);
  Changes.clear();
  Model.Select(1, Text.size());  // the "?" and all but the brackets
  Model.InsertText("new");
  EXPECT_EQ(Buffer.Text(), "<new>");
  EXPECT_EQ(Model.Caret(), 4u);
  EXPECT_FALSE(Model.CanUndo());
  EXPECT_EQ(Model.UndoBytes(), 0u);
  ASSERT_GE(Changes.size(), 3u);
  std::string Removed;
  for (auto It = Changes.rbegin() + 1; It != Changes.rend(); ++It) {
    EXPECT_NE(static_cast<unsigned char>(It->Removed[0]) & 0xC0, 0x80) << "a block starts inside a character";
    EXPECT_EQ(It->Inserted, 0u);
    Removed += It->Removed;
  }
  EXPECT_TRUE(Removed == "?" + Text.substr(1, Text.size() - 2));
  EXPECT_EQ(Changes.back().Pos, 1u);
  EXPECT_EQ(Changes.back().Removed, "");
  EXPECT_EQ(Changes.back().Inserted, 3u);
}

TEST_F(TEditModelTest, ALoadLeavesNothingToUndo) {
  Load("first document", 5);
  Model.InsertText("!", TQtEditKind::Typing);
  Load("second");
  EXPECT_FALSE(Model.CanUndo());
  EXPECT_FALSE(Model.Undo());
  EXPECT_EQ(Buffer.Text(), "second");
  EXPECT_EQ(Model.Caret(), 0u);
}

TEST_F(TEditModelTest, EveryChangeIsReportedWhereItHappened) {
  Load("hello world", 5);
  Model.InsertText(",", TQtEditKind::Typing);
  Model.Select(7, 12);
  Model.Delete();
  Model.Undo();
  ASSERT_EQ(Changes.size(), 3u);
  EXPECT_EQ(Changes[0].Pos, 5u);
  EXPECT_EQ(Changes[0].Inserted, 1u);
  EXPECT_EQ(Changes[1].Pos, 7u);
  EXPECT_EQ(Changes[1].Removed, "world");
  EXPECT_EQ(Changes[2].Removed, "");
  EXPECT_EQ(Changes[2].Inserted, 5u);
}

TEST_F(TEditModelTest, TheCaretNeverRestsInsideACodePoint) {
  Load("\u00E9\u4E2D");
  Model.SetCaret(1);
  EXPECT_EQ(Model.Caret(), 0u);
  Model.SetCaret(4);
  EXPECT_EQ(Model.Caret(), 2u);
  Model.SetCaret(99);
  EXPECT_EQ(Model.Caret(), 5u);
  EXPECT_EQ(Model.PreviousCodePoint(5), 2u);
  Load(std::string("a\xFF\xE4", 3), 3);  // bytes that are no UTF-8 count one each
  EXPECT_EQ(Model.PreviousCodePoint(3), 2u);
  EXPECT_EQ(Model.NextGrapheme(0), 1u);
}

// Replace All ------------------------------------------------------------------

// A model whose every reported change is checked against a copy of the text
// kept from the reports alone, as the view keeps its rows: each report's
// removed text must be what that copy holds there.
class TReplaceAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Model.SetBuffer(&Buffer);
    Model.OnTextChanged = [this](size_t Pos, std::string_view Removed, size_t Inserted) {
      ++Reports;
      ASSERT_LE(Pos + Removed.size(), Mirror.size());
      ASSERT_TRUE(std::string_view(Mirror).substr(Pos, Removed.size()) == Removed) << "at " << Pos;
      Mirror.replace(Pos, Removed.size(), Buffer.Substr(Pos, Inserted));
    };
  }
  void Load(std::string Text, TLineBreak Style = TLineBreak::LF, TBreakRecords Breaks = {}) {
    Buffer.Assign(Text, Style, std::move(Breaks));
    Mirror = std::move(Text);
    Model.Reset();
  }
  TQtEditModel::TReplaceAllResult ReplaceAll(std::string_view Pattern, std::string_view Replacement,
                                             TSearchOptions Options = {}, bool Undoable = true) {
    TTextSearch Search;
    EXPECT_TRUE(Search.Compile(Pattern, Options)) << Search.Error();
    return Model.ReplaceAll(Search, Replacement, Undoable);
  }
  void ExpectMirrored() { EXPECT_TRUE(Buffer.Equals(Mirror)) << "the reports lost track of the text"; }

  TTextBuffer Buffer{64};  // small blocks: edits across their boundaries
  TQtEditModel Model;
  std::string Mirror;
  size_t Reports = 0;
};

// One undo step takes it all back, byte for byte (each line's own break
// too), and redo makes it again; in between the text is at the save point.
TEST_F(TReplaceAllTest, IsOneUndoStepThatGivesBackEveryByte) {
  const struct {
    const char* Name;
    std::string Text;
    TLineBreak Style;
    TBreakRecords Breaks;
    const char* Pattern;
    const char* Replacement;
    bool RegularExpression;
    std::string Replaced;
  } Cases[] = {
      {"a word, longer",
       "cat dog cat\ncatcat\n",
       TLineBreak::LF,
       {},
       "cat",
       "tiger",
       false,
       "tiger dog tiger\ntigertiger\n"},
      {"a word, shorter, in CRLF", "alpha\nbeta alpha\n", TLineBreak::CRLF, {}, "alpha", "a", false, "a\nbeta a\n"},
      {"groups over mixed breaks",
       "k1=v1\nk2=v2\nk3=v3",
       TLineBreak::LF,
       {{0, TLineBreak::CRLF}, {1, TLineBreak::CR}},
       "(\\w+)=(\\w+)\\n",
       "\\2:\\1;",
       true,
       "v1:k1;v2:k2;k3=v3"},
      {"empty matches", "ab\ncd", TLineBreak::LF, {}, "^", "> ", true, "> ab\n> cd"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Load(C.Text, C.Style, C.Breaks);
    Model.SetCaret(C.Text.size());
    Model.InsertText("#");  // a step before, that undo must leave alone
    Model.MarkSaved();
    const std::string Before = Buffer.Text();
    const TBreakRecords BreaksBefore = Buffer.Breaks();
    TSearchOptions Options;
    Options.RegularExpression = C.RegularExpression;
    Model.Undo();
    Model.Redo();
    const auto Result = ReplaceAll(C.Pattern, C.Replacement, Options);
    EXPECT_TRUE(Result.Error.empty()) << Result.Error;
    EXPECT_GT(Result.Replaced, 0u);
    EXPECT_EQ(Buffer.Text(), C.Replaced + "#");
    EXPECT_FALSE(Model.AtSavePoint());
    ExpectMirrored();
    const std::string After = Buffer.Text();
    for (int Round = 0; Round < 2; ++Round) {
      ASSERT_TRUE(Model.Undo());
      EXPECT_EQ(Buffer.Text(), Before);
      EXPECT_EQ(Buffer.Breaks(), BreaksBefore);
      EXPECT_TRUE(Model.AtSavePoint());
      ASSERT_TRUE(Model.Redo());
      EXPECT_EQ(Buffer.Text(), After);
      EXPECT_FALSE(Model.AtSavePoint());
    }
    ExpectMirrored();
    // Only the one step: the next undo is the typed "#".
    ASSERT_TRUE(Model.Undo());
    ASSERT_TRUE(Model.Undo());
    EXPECT_EQ(Buffer.Text(), C.Text);
    EXPECT_FALSE(Model.CanUndo());
  }
}

TEST_F(TReplaceAllTest, ReplacesWithGroupsAndKeepsTheCaretOnItsText) {
  Load("x1 y22 z333 end");
  Model.SetCaret(13);  // in "end"
  TSearchOptions Regex;
  Regex.RegularExpression = true;
  const auto Result = ReplaceAll("([a-z])(\\d+)", "$2\\1", Regex);
  EXPECT_EQ(Result.Replaced, 3u);
  EXPECT_EQ(Buffer.Text(), "1x 22y 333z end");
  EXPECT_EQ(Model.Caret(), 13u);
  Model.SetCaret(4);  // inside "22y": to the end of its replacement
  ReplaceAll("22y", "q");
  EXPECT_EQ(Buffer.Text(), "1x q 333z end");
  EXPECT_EQ(Model.Caret(), 4u);
  EXPECT_FALSE(Model.HasSelection());
}

// A long text whose matches lie in runs and far apart: the view is told a
// few changes, not one per match, and they add up to the text, through undo
// and redo as well. The step keeps what the matches removed and a few bytes
// a match, never the document.
TEST_F(TReplaceAllTest, TellsTheViewInRunsAndKeepsASmallStep) {
  std::string Text;
  for (int i = 0; i < 4000; ++i) Text += i % 1000 < 500 ? "needle hay\n" : std::string(300, '.') + "\n";
  Load(Text);
  Model.SetCaret(Text.size());
  const auto Result = ReplaceAll("needle", "pin");
  EXPECT_EQ(Result.Replaced, 2000u);
  ExpectMirrored();
  EXPECT_LT(Reports, 50u);
  EXPECT_LT(Model.UndoBytes(), 2000u * (6 + 4));
  EXPECT_EQ(Model.Caret(), Buffer.Size());
  Model.Undo();
  EXPECT_TRUE(Buffer.Equals(Text));
  EXPECT_EQ(Model.Caret(), Text.size());
  Model.Redo();
  ExpectMirrored();
  EXPECT_EQ(Buffer.Size(), Text.size() - 2000u * 3);
}

// What would not fit the undo limit drops the history as a large edit
// does, asked for or found on the way; nothing is lost from the text.
TEST_F(TReplaceAllTest, BeyondTheUndoLimitTheHistoryGoes) {
  std::string Text;
  for (int i = 0; i < 1000; ++i) Text += "abcdefghij ";
  for (const bool Undoable : {true, false}) {
    SCOPED_TRACE(Undoable);
    Load(Text);
    Model.InsertText("start ");
    Model.SetUndoLimit(Undoable ? 5000 : TQtEditModel::DefaultUndoLimit);
    const auto Result = ReplaceAll("abcdefghij", "x", {}, Undoable);
    EXPECT_EQ(Result.Replaced, 1000u);
    EXPECT_FALSE(Model.CanUndo());
    EXPECT_EQ(Model.UndoBytes(), 0u);
    EXPECT_FALSE(Model.AtSavePoint());
    std::string Expected = "start ";
    for (int i = 0; i < 1000; ++i) Expected += "x ";
    EXPECT_EQ(Buffer.Text(), Expected);
    ExpectMirrored();
  }
  // A match larger than a block of what is told: told a block at a time.
  Load("a<" + std::string(9u << 20, 'x') + ">b<y>");
  TSearchOptions Regex;
  Regex.RegularExpression = true;
  EXPECT_EQ(ReplaceAll("<[^>]*>", "[]", Regex, false).Replaced, 2u);
  EXPECT_EQ(Buffer.Text(), "a[]b[]");
  ExpectMirrored();
  EXPECT_GE(Reports, 3u);
  // The cost said beforehand is what decides it.
  TTextSearch Search;
  ASSERT_TRUE(Search.Compile("abcdefghij", {}));
  TTextBuffer Original;
  Original.Assign(Text);
  TBufferTextSource Source(Original);
  TQtReplaceAllCost Cost;
  TReplaceAllRun Count(Search, Source, "x", TReplaceAllRun::TTarget::Copy, [&](const TTextEdit& E) { Cost.Add(E); });
  while (!Count.Step(SIZE_MAX)) {
  }
  EXPECT_EQ(Cost.Edits(), 1000u);
  EXPECT_GE(Cost.Bytes(), 10000u + 3000u);
  EXPECT_LT(Cost.Bytes(), 10000u + 5000u);
}

// In steps, as a window runs it between paints: after each step the
// reports match the text; cancelled, or dropped, the text is as it was, the
// history too; finished, one undo step.
TEST_F(TReplaceAllTest, RunsInStepsThatCanBeCancelled) {
  std::string Text;
  for (int i = 0; i < 300; ++i) Text += "one two\nthree\n";
  TBreakRecords Breaks;
  for (size_t Line = 0; Line < 600; Line += 2) Breaks.push_back({Line, TLineBreak::CRLF});
  TSearchOptions Regex;
  Regex.RegularExpression = true;
  TTextSearch Search;
  ASSERT_TRUE(Search.Compile("two\\n", Regex));
  for (const int Ending : {0, 1, 2}) {  // cancelled, dropped, finished
    SCOPED_TRACE(Ending);
    const std::string& Lf = Text;
    Load(Lf, TLineBreak::LF, Breaks);
    Model.SetCaret(Lf.size() - 3);
    Model.InsertText("!");
    Model.Undo();  // a step to redo, which Replace All drops only once it is done
    auto Run = Model.BeginReplaceAll(Search, "2 ");
    int Steps = 0;
    while (!Run->Step(256) && ++Steps < 3) {
      ExpectMirrored();
      EXPECT_EQ(Model.Caret(), 0u);
      EXPECT_GT(Run->Progress(), 0.0);
      EXPECT_LT(Run->Progress(), 1.0);
    }
    EXPECT_TRUE(Run->CanCancel());
    if (Ending == 0) Run->Cancel();
    if (Ending < 2) {
      Run.reset();
      EXPECT_TRUE(Buffer.Equals(Lf));
      EXPECT_EQ(Buffer.Breaks(), Breaks);
      EXPECT_EQ(Model.Caret(), Lf.size() - 3);
      EXPECT_TRUE(Model.CanRedo());
    } else {
      while (!Run->Step(256)) {
      }
      EXPECT_EQ(Run->Finish().Replaced, 300u);
      EXPECT_FALSE(Model.CanRedo());
      ASSERT_TRUE(Model.Undo());
      EXPECT_TRUE(Buffer.Equals(Lf));
      EXPECT_EQ(Buffer.Breaks(), Breaks);
    }
    ExpectMirrored();
  }
  // Beyond undo nothing can be put back once it has begun.
  Load(Text);
  auto Run = Model.BeginReplaceAll(Search, "2 ", false);
  EXPECT_TRUE(Run->CanCancel());
  Run->Step(256);
  EXPECT_FALSE(Run->CanCancel());
}

TEST_F(TReplaceAllTest, NothingFoundChangesNothing) {
  Load("abc");
  Model.InsertText("x");
  const auto Result = ReplaceAll("zzz", "y");
  EXPECT_EQ(Result.Replaced, 0u);
  EXPECT_EQ(Reports, 1u);
  ASSERT_TRUE(Model.Undo());
  EXPECT_EQ(Buffer.Text(), "abc");
}

}  // namespace
