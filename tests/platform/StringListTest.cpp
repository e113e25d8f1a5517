/*
 * Pins a string list's zero-based positions, its search and its range checks. Comparing the whole
 * of Strings() after an edit also shows neighbours that shifted wrongly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

using namespace orvane;

namespace {

using TItems = std::vector<std::string>;

TEST(StringListTest, EditsKeepOrder) {
  TStringList List;
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(List.Add("a"), 0);
  EXPECT_EQ(List.Add("b"), 1);
  List.Insert(0, "first");
  List.Insert(3, "last");  // at Count: appends
  EXPECT_EQ(List.Strings(), (TItems{"first", "a", "b", "last"}));
  List.Put(1, "A");
  EXPECT_EQ(List[1], "A");
  EXPECT_EQ(List.Get(3), "last");
  List.Delete(0);
  EXPECT_EQ(List.Strings(), (TItems{"A", "b", "last"}));
  // The target counts once the entry is out: without "A" the list is b, last, so position 2 is
  // behind "last".
  List.Move(0, 2);  // the entry ends up at the new position
  EXPECT_EQ(List.Strings(), (TItems{"b", "last", "A"}));
  List.Move(2, 0);
  EXPECT_EQ(List.Strings(), (TItems{"A", "b", "last"}));
  List.Clear();
  EXPECT_EQ(List.Count(), 0);
}

TEST(StringListTest, IndexOfFindsTheFirstMatchByCaseSetting) {
  TStringList List;
  for (const char* S : {"Zeta", "alpha", "ALPHA", "é", "alpha"}) List.Add(S);
  EXPECT_FALSE(List.CaseSensitive());
  EXPECT_EQ(List.IndexOf("ALPHA"), 1);
  EXPECT_EQ(List.IndexOf("zeta"), 0);
  EXPECT_EQ(List.IndexOf("É"), -1);  // only ASCII letters fold
  EXPECT_EQ(List.IndexOf("alph"), -1);
  EXPECT_EQ(List.IndexOf(""), -1);
  // The setting governs entries already added: "ALPHA" matched "alpha" at 1 before and now matches
  // only at 2.
  List.SetCaseSensitive(true);
  EXPECT_EQ(List.IndexOf("ALPHA"), 2);
  EXPECT_EQ(List.IndexOf("alpha"), 1);
  EXPECT_EQ(List.IndexOf("zeta"), -1);
}

TEST(StringListTest, PositionsOutOfRangeRaise) {
  TStringList List;
  List.Add("a");
  List.Add("b");
  // Index is the position the message must name; for Move that is whichever end is out of range, 5
  // or 7. Insert accepts Count, 2 here, so it first fails at 3.
  const struct {
    int Index;
    std::function<void()> Call;
  } Cases[] = {
      {2, [&] { List.Get(2); }},         {-1, [&] { List.Get(-1); }},         {2, [&] { List.Put(2, "x"); }},
      {3, [&] { List.Insert(3, "x"); }}, {-1, [&] { List.Insert(-1, "x"); }}, {2, [&] { List.Delete(2); }},
      {5, [&] { List.Move(5, 0); }},     {7, [&] { List.Move(0, 7); }},
  };
  for (const auto& C : Cases) {
    try {
      C.Call();
      ADD_FAILURE() << "no error for " << C.Index;
    } catch (const EStringListError& E) {
      EXPECT_EQ(E.Message(), "List index out of bounds (" + std::to_string(C.Index) + ")");
    }
  }
  // A Move that removed its entry before checking the target would have lost "a" here.
  EXPECT_EQ(List.Strings(), (TItems{"a", "b"}));
}

}  // namespace
