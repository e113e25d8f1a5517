/*
 * Checks the part of the File menu that the component builds from the recent list: a separator and
 * one item per entry. The fixture puts two items of the owner's into the menu, writes an INI file
 * and shows the window, which loads the list and builds the items. The tests then change the
 * limit, the target menu or the list, or click an entry, and compare menu and list afterwards. The
 * items are rebuilt as the list changes, so a test has to fetch them again after each step instead
 * of keeping pointers.
 */
#include <optional>
#include <ostream>

#include "TestWindow.h"

using namespace orvane;

namespace {

// A window whose File menu holds items of its own before the component's.
class TRecentMenuTest : public TOrvaneTest {
 protected:
  void SetUp() override {
    TOrvaneTest::SetUp();
    AddOwnerItem(FileMenu, "&New");
    AddOwnerItem(FileMenu, "E&xit");
  }

  // Files f0.txt, f1.txt, ... in the INI file, read by the first show.
  void ShowWithEntries(int Count) {
    // The files are really created, because the load drops names without a file. Unless
    // LoadNewOnStart is off, the show also starts a new document, which leaves "new " in Calls.
    std::string Ini = "[RecentFiles]\n";
    for (int i = 0; i < Count; ++i) Ini += "File" + std::to_string(i) + "=" + MakeFile(Name(i)) + "\n";
    WriteIni(Ini);
    Form->Show();
  }

  // Virtual so that a derived fixture can slip in a name that needs special care in a caption.
  virtual std::string Name(int i) const { return "f" + std::to_string(i) + ".txt"; }

  // The menu as the list says it should be.
  TStrings Numbered(const TStrings& List) const {
    // Good for up to nine entries without "&" in their names: the tenth would carry a letter, and
    // an "&" would have to be doubled.
    TStrings Result;
    for (size_t i = 0; i < List.size(); ++i) Result.push_back("&" + std::to_string(i + 1) + " " + List[i]);
    return Result;
  }

  void Click(int Position) {
    // Looked up anew on each call, since an earlier click may have replaced the items. A position
    // past the end throws instead of reading outside the list.
    TMenuItem* Item = RecentItems().at(static_cast<size_t>(Position));
    Dispatch([Item] { Item->Click(); });
  }
};

// ---- Captions, accelerators and shortcuts ----

class TCaptionTable : public TRecentMenuTest, public ::testing::WithParamInterface<bool> {
 protected:
  std::string Name(int i) const override { return i == 0 ? "R&D.txt" : TRecentMenuTest::Name(i); }
};

// Positions 0 to 8 take the digits 1 to 9, and from 9 on come letters: 9 is A, 13 is 9 + 4 and so
// E, 34 is 9 + 25 and so Z. That makes 35 entries the most that can have a key of their own.
TEST_P(TCaptionTable, EntriesCarryTheirAcceleratorAndShortcut) {
  const bool AddShortcut = GetParam();
  const struct {
    int Position;
    const char* WithShortcut;
    const char* Bare;
    char Key;  // 0: the key opens a menu-bar title, so the entry has no Alt shortcut
  } Cases[] = {
      {0, "&1 R&&D.txt", "R&&D.txt", '1'},  // "&" in a name stands for itself
      {8, "&9 f8.txt", "f8.txt", '9'},     {9, "&A f9.txt", "f9.txt", 'A'},    {13, "&E f13.txt", "f13.txt", 0},
      {14, "&F f14.txt", "f14.txt", 0},    {15, "&G f15.txt", "f15.txt", 'G'}, {34, "&Z f34.txt", "f34.txt", 'Z'},
  };
  // This title claims Alt+E, so entry 13 keeps its "&E" caption but gets no shortcut, just as
  // entry 14 yields to the File menu.
  auto* EditMenu = new TMenuItem(Form);
  EditMenu->SetCaption("&Edit");
  Menu->Items()->Add(EditMenu);
  auto* HiddenMenu = new TMenuItem(Form);  // a hidden title takes no key
  HiddenMenu->SetCaption("&Zoom");
  HiddenMenu->SetVisible(false);
  Menu->Items()->Add(HiddenMenu);
  Orvane->AddShortcut = AddShortcut;
  // These settings come before the show, because the items take them over when they are built.
  Orvane->NewItemImageIndex = 7;
  Orvane->SetMaxList(35);
  Orvane->LoadNewOnStart = false;
  ShowWithEntries(35);
  const auto Items = RecentItems();
  ASSERT_EQ(Items.size(), 35u);
  for (const auto& Case : Cases) {
    const TMenuItem* Item = Items[static_cast<size_t>(Case.Position)];
    EXPECT_EQ(Rel(Item->Caption()), AddShortcut ? Case.WithShortcut : Case.Bare) << Case.Position;
    // No shortcut is expected in two cases: when the option is off and when a menu title already
    // owns the key.
    const TShortCut Expected =
        AddShortcut && Case.Key ? ShortCut(static_cast<uint16_t>(Case.Key), scAlt) : TShortCut(scNone);
    EXPECT_EQ(Item->ShortCut(), Expected) << Case.Position;
  }
  for (const TMenuItem* Item : Items) {
    EXPECT_EQ(Item->ImageIndex(), 7);
    EXPECT_TRUE(Item->Visible());
    EXPECT_TRUE(static_cast<bool>(Item->OnClick));
  }
  // Alt+F is left to the File menu's own mnemonic.
  EXPECT_EQ(FindShortCutItem(Menu->Items(), ShortCut('F', scAlt)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Menu, TCaptionTable, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "AddShortcut" : "NoShortcut"; });

TEST_F(TRecentMenuTest, SeparatorShowsExactlyWhenTheListHasEntries) {
  Form->Show();
  const TMenuItem* Separator = Orvane->RecentSeparator();
  ASSERT_NE(Separator, nullptr);
  EXPECT_TRUE(Separator->IsSeparator());
  EXPECT_FALSE(Separator->Visible());
  // The separator is in the menu although it is hidden, so the captions listed here include items
  // that do not show.
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "-"}));
  OpenThroughDialog(MakeFile("a.txt"));
  // The same object as before: filling the list shows the separator that is there and does not
  // make a new one.
  EXPECT_EQ(Orvane->RecentSeparator(), Separator);
  EXPECT_TRUE(Separator->Visible());
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "-", "&1 a.txt"}));
}

// ---- MaxList ----

TEST_F(TRecentMenuTest, MaxListCutsTheListAtOnce) {
  // Written is the value set and Stored the value read back: 50 is brought down to 35, while -1
  // stays -1 and still cuts like 0.
  const struct {
    int Written;
    int Stored;
    TStrings Entries;
  } Cases[] = {
      {50, 35, {"f0.txt", "f1.txt", "f2.txt", "f3.txt"}},
      {2, 2, {"f0.txt", "f1.txt"}},
      {0, 0, {}},
      {-1, -1, {}},  // acts as 0
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Written);
    Orvane->SetMaxList(4);
    // Every round writes the file anew and shows the window again, which was closed at the end of
    // the round before, so it starts from the same four entries.
    ShowWithEntries(4);
    ASSERT_EQ(Entries().size(), 4u);
    Orvane->SetMaxList(Case.Written);
    EXPECT_EQ(Orvane->MaxList(), Case.Stored);
    EXPECT_EQ(Entries(), Case.Entries);
    EXPECT_EQ(RecentCaptions(), Numbered(Case.Entries));
    EXPECT_EQ(Orvane->RecentSeparator()->Visible(), !Case.Entries.empty());
    // Every later rebuild keeps to the limit.
    OpenThroughDialog(MakeFile("new.txt"));
    TStrings After = Case.Entries;
    After.insert(After.begin(), "new.txt");
    // The clamp keeps resize from adding empty names or taking a negative size. With a limit of 2,
    // new f0 f1 becomes new f0; with 35 all five names stay; with -1 none do.
    After.resize(static_cast<size_t>(std::clamp(Case.Stored, 0, static_cast<int>(After.size()))));
    EXPECT_EQ(Entries(), After);
    EXPECT_EQ(RecentCaptions(), Numbered(After));
    ASSERT_TRUE(Form->CloseRequested());
  }
  EXPECT_TRUE(Script->Boxes().empty());
}

TEST_F(TRecentMenuTest, CutListIsWhatIsStored) {
  ShowWithEntries(4);
  Orvane->SetMaxList(2);
  // The limit is raised before the store on purpose: the file still has all four entries at that
  // point, and the two that were cut must not return from it.
  Orvane->SetMaxList(4);  // raising it brings nothing back
  EXPECT_EQ(Entries(), (TStrings{"f0.txt", "f1.txt"}));
  DestroyWindow();
  EXPECT_EQ(StoredEntries(), (TStrings{"File0=f0.txt", "File1=f1.txt"}));
}

TEST_F(TRecentMenuTest, WithoutFileMenuNothingIsCut) {
  // The limit belongs to the menu. With no File menu set, even a limit of 2 leaves all six entries
  // in memory.
  Orvane->SetFileMenu(nullptr);
  ShowWithEntries(6);
  Orvane->SetMaxList(2);
  EXPECT_EQ(Entries().size(), 6u);
  EXPECT_EQ(Orvane->RecentSeparator(), nullptr);
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit"}));
}

// ---- EnableMenuList ----

TEST_F(TRecentMenuTest, DisabledListLeavesTheMenuAndComesBackBehindANewSeparator) {
  ShowWithEntries(3);
  Orvane->SetEnableMenuList(false);
  EXPECT_FALSE(Orvane->EnableMenuList());
  EXPECT_EQ(Orvane->RecentSeparator(), nullptr);
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit"}));

  // Still kept and cut while hidden.
  Orvane->SetMaxList(2);
  // The limit has cut the list to f0 f1; the new file goes on top and pushes out f1, though no
  // menu shows any of it.
  OpenThroughDialog(MakeFile("new.txt"));
  EXPECT_EQ(Entries(), (TStrings{"new.txt", "f0.txt"}));
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit"}));

  // Added while the component has no items in the menu, so the list comes back behind it, with its
  // separator at index 3 after the three owner items.
  AddOwnerItem(FileMenu, "Late");
  Orvane->SetEnableMenuList(true);
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "Late", "-", "&1 new.txt", "&2 f0.txt"}));
  ASSERT_NE(Orvane->RecentSeparator(), nullptr);
  EXPECT_EQ(FileMenu->IndexOf(Orvane->RecentSeparator()), 3);
  EXPECT_TRUE(Orvane->RecentSeparator()->Visible());

  // Hidden again before the end, to show that the store takes the list itself and not the menu.
  Orvane->SetEnableMenuList(false);
  DestroyWindow();
  EXPECT_EQ(StoredEntries(), (TStrings{"File0=new.txt", "File1=f0.txt"}));
}

// ---- Choosing an entry ----

struct TClickCase {
  // One click on an entry: the state before it (MoveToTop, the answers, a vanished file, the
  // result of OnOpen) and what must hold after it (callbacks, current file, list, error box).
  const char* Name;
  int Position;
  bool MoveToTop;
  int Answer;                         // to the question; 0: the document is unchanged
  std::optional<const char*> SaveAs;  // the Save dialog's answer, nullptr to cancel; none: not shown
  // The chosen file is deleted after the menu was built, so the item is still there to be clicked.
  bool Vanished;
  bool OpenResult;
  TStrings Calls;
  const char* Current;
  TStrings Entries;
  bool NotFound;
};

void PrintTo(const TClickCase& Case, std::ostream* Os) { *Os << Case.Name; }

// Four entries fill the list to its limit, so recording one more name drops the last.
const TStrings Full{"f0.txt", "f1.txt", "f2.txt", "f3.txt"};

// In the rows that save first, the list changes twice. SavedUnderANewNameMoveToTop: the save puts
// saved.txt on top and drops f3, giving saved f0 f1 f2; then f1 opens and moves up, giving f1
// saved f0 f2. With MoveToTop off, f1 stays where the save left it. Saving over f2, which is
// already listed, only moves it and drops nothing. A cancelled question, a cancelled dialog or a
// failing OnOpen leaves the list and the current file as they were; a vanished file loses its
// entry.
const TClickCase ClickCases[] = {
    {"OpensAndMovesToTop",
     1,
     true,
     0,
     std::nullopt,
     false,
     true,
     {"open f1.txt"},
     "f1.txt",
     {"f1.txt", "f0.txt", "f2.txt", "f3.txt"},
     false},
    {"OpensAndKeepsTheOrder", 1, false, 0, std::nullopt, false, true, {"open f1.txt"}, "f1.txt", Full, false},
    {"Vanished", 1, true, 0, std::nullopt, true, true, {}, "New File.txt", {"f0.txt", "f2.txt", "f3.txt"}, true},
    {"OnOpenFails", 1, true, 0, std::nullopt, false, false, {"open f1.txt"}, "New File.txt", Full, false},
    {"QuestionCancelled", 1, true, IDCANCEL, std::nullopt, false, true, {}, "New File.txt", Full, false},
    {"AnsweredNo",
     2,
     true,
     IDNO,
     std::nullopt,
     false,
     true,
     {"open f2.txt"},
     "f2.txt",
     {"f2.txt", "f0.txt", "f1.txt", "f3.txt"},
     false},
    {"SaveDialogCancelled", 1, true, IDYES, nullptr, false, true, {}, "New File.txt", Full, false},
    {"SavedUnderANewNameMoveToTop",
     1,
     true,
     IDYES,
     "saved.txt",
     false,
     true,
     {"save saved.txt", "open f1.txt"},
     "f1.txt",
     {"f1.txt", "saved.txt", "f0.txt", "f2.txt"},
     false},
    {"SavedUnderANewNameKeepOrder",
     1,
     false,
     IDYES,
     "saved.txt",
     false,
     true,
     {"save saved.txt", "open f1.txt"},
     "f1.txt",
     {"saved.txt", "f0.txt", "f1.txt", "f2.txt"},
     false},
    // The save pushes the chosen entry out of the full list: it still opens,
    // and as the file just opened it is the most recent again.
    {"PushedOutMoveToTop",
     3,
     true,
     IDYES,
     "saved.txt",
     false,
     true,
     {"save saved.txt", "open f3.txt"},
     "f3.txt",
     {"f3.txt", "saved.txt", "f0.txt", "f1.txt"},
     false},
    {"PushedOutKeepOrder",
     3,
     false,
     IDYES,
     "saved.txt",
     false,
     true,
     {"save saved.txt", "open f3.txt"},
     "f3.txt",
     {"f3.txt", "saved.txt", "f0.txt", "f1.txt"},
     false},
    {"SavedOverAnotherEntry",
     1,
     false,
     IDYES,
     "f2.txt",
     false,
     true,
     {"save f2.txt", "open f1.txt"},
     "f1.txt",
     {"f2.txt", "f0.txt", "f1.txt", "f3.txt"},
     false},
};

class TClickTable : public TRecentMenuTest, public ::testing::WithParamInterface<TClickCase> {};

TEST_P(TClickTable, ChosenEntryOpensAfterTheQuestion) {
  const TClickCase& Case = GetParam();
  Orvane->MoveToTop = Case.MoveToTop;
  ShowWithEntries(4);  // and New
  // Drops what the first show recorded, so that Calls holds the click's callbacks alone.
  Calls.clear();
  Captions.clear();
  OpenResult = Case.OpenResult;
  Orvane->FileChanged = Case.Answer != 0;
  if (Case.Answer) Script->AnswerBox(Case.Answer);
  // SaveAs has two levels: no value means that no dialog is expected and none is answered, while a
  // null pointer inside it answers the dialog with a cancel.
  if (Case.SaveAs) Script->AnswerDialog(*Case.SaveAs ? std::optional(Prefix + *Case.SaveAs) : std::nullopt);
  // A copy of the name, taken before the click, which may move the entry or push it out of the
  // list.
  const std::string Chosen = Orvane->RecentFiles()[Case.Position];
  if (Case.Vanished) std::filesystem::remove(Chosen);

  Click(Case.Position);

  EXPECT_EQ(Calls, Case.Calls);
  EXPECT_EQ(Rel(Orvane->CurrentFileName()), Case.Current);
  EXPECT_EQ(Entries(), Case.Entries);
  EXPECT_EQ(RecentCaptions(), Numbered(Case.Entries));
  const bool Opened = Rel(Orvane->CurrentFileName()) == Rel(Chosen);
  // The unsaved mark may go only when the chosen file has really replaced the document. After a
  // cancel or a failed open, the changes are still there to be saved.
  EXPECT_EQ(Orvane->FileChanged, Case.Answer != 0 && !Opened);
  if (Opened) {
    EXPECT_FALSE(Orvane->IsNewFile());
    EXPECT_EQ(Captions.back(), Rel(Chosen));
  }
  const size_t Questions = Case.Answer ? 1 : 0;
  // Counts the question and the not-found error, so an extra box fails the row as much as a
  // missing one.
  ASSERT_EQ(Script->Boxes().size(), Questions + (Case.NotFound ? 1 : 0));
  if (Case.NotFound) {
    EXPECT_EQ(Script->Boxes().back().Text, "File " + Chosen + " not found.");
    EXPECT_EQ(Script->Boxes().back().Flags, MB_OK | MB_ICONERROR);
  }
}

INSTANTIATE_TEST_SUITE_P(Menu, TClickTable, ::testing::ValuesIn(ClickCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TRecentMenuTest, RebuiltEntriesAnswerClicksToo) {
  ShowWithEntries(3);
  // From f0 f1 f2 the third entry gives f2 f0 f1, and the third of those gives f1 f2 f0. The last
  // click chooses f1, already open and on top: OnOpen runs again and the order stays.
  Click(2);
  EXPECT_EQ(Entries(), (TStrings{"f2.txt", "f0.txt", "f1.txt"}));
  Click(2);
  Click(0);
  EXPECT_EQ(Entries(), (TStrings{"f1.txt", "f2.txt", "f0.txt"}));
  EXPECT_EQ(Calls, (TStrings{"new ", "open f2.txt", "open f1.txt", "open f1.txt"}));
}

// The owner's items around the entries, and its pointers to them, outlive
// every rebuild: only the component's own items are made again.
TEST_F(TRecentMenuTest, OwnerItemsAroundTheEntriesSurviveEveryRebuild) {
  ShowWithEntries(2);
  // Stands behind the entries. A rebuild must put them back in their old place between E&xit and
  // Late, and not at the end of the menu.
  TMenuItem* Late = AddOwnerItem(FileMenu, "Late");
  OpenThroughDialog(MakeFile("a.txt"));
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "-", "&1 a.txt", "&2 f0.txt", "&3 f1.txt", "Late"}));
  Orvane->SetMaxList(1);
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "-", "&1 a.txt", "Late"}));
  Orvane->SetEnableMenuList(false);
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "Late"}));
  Orvane->SetEnableMenuList(true);
  Orvane->ClearRecentFiles();
  // Switched off and on again, the separator lost its old place and was added at the end, hence
  // behind Late.
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "Late", "-"}));
  EXPECT_FALSE(Orvane->RecentSeparator()->Visible());
  EXPECT_EQ(Late->Parent(), FileMenu);
  EXPECT_EQ(Late->Caption(), "Late");
}

// The entries before an item of the owner's (Exit at the end of the menu),
// and in a submenu of their own.
TEST_F(TRecentMenuTest, EntriesGoBeforeTheItemTheOwnerNames) {
  TMenuItem* Exit = FileMenu->Items(1);
  // Named before the show, so the first build already goes in front of it.
  Orvane->SetRecentBefore(Exit);
  ShowWithEntries(2);
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "-", "&1 f0.txt", "&2 f1.txt", "E&xit"}));
  OpenThroughDialog(MakeFile("a.txt"));
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "-", "&1 a.txt", "&2 f0.txt", "&3 f1.txt", "E&xit"}));
  Click(1);
  EXPECT_EQ(Rel(Orvane->CurrentFileName()), "f0.txt");

  // Moved to a submenu with an item of its own after them.
  auto* Recent = AddOwnerItem(FileMenu, "Open &Recent");
  TMenuItem* Clear = AddOwnerItem(Recent, "&Clear Recent");
  // The entries leave the old menu in this call, while the item they should stand before is still
  // Exit from that menu; the next line names one in the new menu.
  Orvane->SetFileMenu(Recent);
  Orvane->SetRecentBefore(Clear);
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "Open &Recent"}));
  EXPECT_EQ(MenuCaptions(Recent), (TStrings{"-", "&1 f0.txt", "&2 a.txt", "&3 f1.txt", "&Clear Recent"}));
  // Position 1 is a.txt, since the click further up moved f0.txt above it. Opening it swaps the
  // two again.
  Click(1);
  EXPECT_EQ(Rel(Orvane->CurrentFileName()), "a.txt");

  // The item named is freed: the entries go at the end from then on.
  delete Clear;
  EXPECT_EQ(Orvane->RecentBefore(), nullptr);
  // Switching off and on takes the items out and inserts them again, which shows where they go now
  // that no item is named.
  Orvane->SetEnableMenuList(false);
  Orvane->SetEnableMenuList(true);
  EXPECT_EQ(MenuCaptions(Recent), (TStrings{"-", "&1 a.txt", "&2 f0.txt", "&3 f1.txt"}));
}

// Cleared: from the menu at once, from the file at the store, and from a
// shared file at once, with what other copies stored meanwhile.
TEST_F(TRecentMenuTest, ClearRecentFilesEmptiesTheListAndTheFile) {
  ShowWithEntries(3);
  Orvane->ClearRecentFiles();
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "-"}));
  // Opened after the clearing, so the store has something to write. Were the file's old entries
  // merged in, f0 to f2 would be back below it.
  OpenThroughDialog(MakeFile("a.txt"));
  DestroyWindow();
  EXPECT_EQ(StoredEntries(), TStrings{"File0=a.txt"});
}

TEST_F(TRecentMenuTest, ClearRecentFilesEmptiesASharedFileAtOnce) {
  Orvane->ShareRecentFiles = true;
  ShowWithEntries(3);
  // Another copy stored one more meanwhile.
  WriteIni("[RecentFiles]\nFile0=" + MakeFile("other.txt") + "\nFile1=" + Prefix + "f0.txt\n");
  Orvane->ClearRecentFiles();
  // Read while the window still lives: with sharing on, the clearing does not wait for the store
  // at destruction. other.txt goes too, though this copy had not loaded it.
  EXPECT_TRUE(StoredEntries().empty());
  EXPECT_TRUE(Entries().empty());
}

TEST_F(TRecentMenuTest, ChangedFileMenuTakesOnlyOurItemsFromTheFormerOne) {
  ShowWithEntries(2);
  // Put behind the entries, where removing everything after the separator would take it along.
  AddOwnerItem(FileMenu, "Tail");
  auto* Other = new TMenuItem(Form);
  Other->SetCaption("&Document");
  Menu->Items()->Add(Other);
  AddOwnerItem(Other, "&Print");
  AddOwnerItem(Other, "&Close");

  Orvane->SetFileMenu(Other);
  OpenThroughDialog(MakeFile("a.txt"));

  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "Tail"}));
  EXPECT_EQ(MenuCaptions(Other), (TStrings{"&Print", "&Close", "-", "&1 a.txt", "&2 f0.txt", "&3 f1.txt"}));
  EXPECT_EQ(Orvane->RecentSeparator()->Parent(), Other);
  Click(1);
  EXPECT_EQ(Rel(Orvane->CurrentFileName()), "f0.txt");
  // Switching off must act on the new menu alone; the former one is compared as well, to show that
  // it is left as it was.
  Orvane->SetEnableMenuList(false);
  EXPECT_EQ(MenuCaptions(Other), (TStrings{"&Print", "&Close"}));
  EXPECT_EQ(MenuCaptions(FileMenu), (TStrings{"&New", "E&xit", "Tail"}));
}

TEST_F(TRecentMenuTest, FreedFileMenuIsForgotten) {
  ShowWithEntries(2);
  // Frees the component's separator and items along with the menu that holds them, so the
  // component has to drop its pointers to them as well.
  delete FileMenu;
  // The fixture's own pointer is cleared too, as it would otherwise refer to a freed menu.
  FileMenu = nullptr;
  EXPECT_EQ(Orvane->FileMenu(), nullptr);
  EXPECT_EQ(Orvane->RecentSeparator(), nullptr);
  OpenThroughDialog(MakeFile("a.txt"));
  Orvane->SetEnableMenuList(false);
  Orvane->SetMaxList(1);
  // Three entries in spite of the limit of 1: with the menu gone there is nothing for the limit to
  // cut, just as when no menu was ever set.
  EXPECT_EQ(Entries(), (TStrings{"a.txt", "f0.txt", "f1.txt"}));
}

}  // namespace
