// The recent list alone, without a form or a menu: what a store leaves in
// the file from the file's list, this copy's changes, the limits and the
// files that are gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include "IniFiles.h"
#include "RecentList.h"

using namespace orvane;

namespace {

using TStrings = std::vector<std::string>;

class TRecentListUnit;

struct TStoreCase {
  const char* Name;
  TStrings InFile;  // the file's list at the load; "gone" names no file
  // What this copy does to its list between the load and the store.
  std::function<void(TRecentList&)> Changes;
  // The first number is what CutToShown cuts to, the second how many entries a store leaves in the
  // file. Left empty, they set no limit.
  TRecentLimits Limits;
  TStrings Meanwhile;  // what another copy stored before this one stores; empty, nothing
  TStrings Stored;
};

void PrintTo(const TStoreCase& Case, std::ostream* Os) { *Os << Case.Name; }

class TRecentListUnit : public ::testing::TestWithParam<TStoreCase> {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's folder;
    // the remove_all clears what an earlier run left.
    Folder = std::filesystem::temp_directory_path() / ("recent-list-" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    for (const char* Name : {"a", "b", "c", "d", "e", "x", "y"}) std::ofstream(Folder / Name) << "text";
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  std::string Path(const std::string& Name) const { return (Folder / Name).string(); }
  // Writes the whole file anew, as another copy's store would leave it, with a foreign section to
  // check that a store keeps it.
  void WriteList(const TStrings& Names) const {
    std::ofstream Ini(Folder / "Options.ini");
    Ini << "[Other]\nKept=1\n[RecentFiles]\n";
    for (size_t i = 0; i < Names.size(); ++i) Ini << "File" << i << "=" << Path(Names[i]) << "\n";
  }
  TStrings StoredList() const {
    TIniFile Ini(Path("Options.ini"));
    TStringList Keys;
    Ini.ReadSection("RecentFiles", Keys);
    TStrings Result;
    for (const std::string& Key : Keys.Strings())
      Result.push_back(std::filesystem::path(Ini.ReadString("RecentFiles", Key, "")).filename().string());
    return Result;
  }

  std::filesystem::path Folder;
};

// A store starts from what the file holds now and applies this copy's own changes to it. In
// ACutForeverIsARemoval the cut removes c and d; the file meanwhile says d c b a, so b a is left,
// in the other copy's order. In OursOnTopOfTheOthers b was moved up here and goes on top of x y a,
// though the other copy no longer had it. An entry this copy merely loaded is not put back once
// another copy dropped it.
const TStoreCase StoreCases[] = {
    {"NothingDoneKeepsTheFile", {"a", "b", "c"}, [](auto&) {}, {4, 4}, {}, {"a", "b", "c"}},
    {"UsedGoesToTheTop", {"a", "b", "c"}, [](auto& L) { L.Use(L.Entries()[2]); }, {4, 4}, {}, {"c", "a", "b"}},
    {"KeptCutsTheFile", {"a", "b", "c", "d"}, [](auto&) {}, {2, 2}, {}, {"a", "b"}},
    {"SharedKeepsMoreThanItShows",
     {"a", "b", "c", "d"},
     [](auto& L) { L.CutToShown(false); },
     {2, 35},
     {},
     {"a", "b", "c", "d"}},
    {"ACutForeverIsARemoval",
     {"a", "b", "c", "d"},
     [](auto& L) { L.CutToShown(true); },
     {2, 35},
     {"d", "c", "b", "a"},
     {"b", "a"}},
    {"NoLimitsNoCut", {"a", "b", "c", "d", "e"}, [](auto&) {}, {}, {}, {"a", "b", "c", "d", "e"}},
    {"MissingFilesGo", {"a", "gone", "b"}, [](auto&) {}, {4, 4}, {}, {"a", "b"}},
    {"OursOnTopOfTheOthers",
     {"a", "b"},
     [](auto& L) { L.MoveToTop(1); },
     {4, 4},
     {"x", "y", "a"},
     {"b", "x", "y", "a"}},
    {"RemovedStaysOutWhateverTheOthersStored",
     {"a", "b"},
     [](auto& L) { L.Remove(0, L.Entries()[0]); },
     {4, 4},
     {"a", "x"},
     {"x"}},
};

TEST_P(TRecentListUnit, AStoreLeavesInTheFile) {
  const TStoreCase& Case = GetParam();
  WriteList(Case.InFile);
  // The limits are passed as a function and not as numbers. The other callbacks are left empty:
  // the list must work without them.
  TRecentList List({.Limits = [&] { return Case.Limits; }, .CommandRunning = {}, .Changed = {}, .StoreFailed = {}});
  ASSERT_TRUE(List.Load(Path("Options.ini"), false));
  Case.Changes(List);
  // An empty list here means that no other copy stored; writing it would wipe the section and
  // change what the row tests.
  if (!Case.Meanwhile.empty()) WriteList(Case.Meanwhile);
  List.Store();
  EXPECT_EQ(StoredList(), Case.Stored);
  EXPECT_EQ(TIniFile(Path("Options.ini")).ReadString("Other", "Kept", ""), "1");
}

INSTANTIATE_TEST_SUITE_P(Store, TRecentListUnit, ::testing::ValuesIn(StoreCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
