#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Dialogs.h"
#include "Menus.h"

using namespace orvane;

namespace {

TEST(MnemonicOfTest, TheKeyAnAmpersandMarks) {
  const struct {
    const char* Caption;
    char Key;
  } Cases[] = {
      {"&File", 'F'},       {"&edit", 'E'}, {"Save &As...", 'A'}, {"&1 a.txt", '1'}, {"R&&D", 0},
      {"R&&D &Tools", 'T'}, {"Plain", 0},   {"Trailing&", 0},     {"&-", 0},         {"", 0},
  };
  for (const auto& Case : Cases) EXPECT_EQ(MnemonicOf(Case.Caption), Case.Key) << Case.Caption;
}

// A typed name in the Open dialog: what stands there opens as typed; only a
// name that isn't there and has no extension of its own gets the default.
TEST(NameWithDefaultExtTest, TheNameAsTypedWinsWhenItExists) {
  const auto Folder = std::filesystem::temp_directory_path() / ("dialog-names-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Folder / "sub");
  for (const char* Name : {"Makefile", "notes.txt", "app.conf"}) std::ofstream(Folder / Name) << "x";
  ASSERT_EQ(::mkfifo((Folder / "pipe").c_str(), 0600), 0);
  const std::string P = Folder.string() + "/";
  const struct {
    std::string Typed, Ext, Expected;
  } Cases[] = {
      {P + "Makefile", "txt", P + "Makefile"},  // exists as typed
      {P + "notes", "txt", P + "notes.txt"},    // doesn't: the default is added
      {P + "new", "txt", P + "new.txt"},        // neither exists: as a save would name it
      {P + "app.conf", "txt", P + "app.conf"},
      {P + "missing.md", "txt", P + "missing.md"},
      {P + "pipe", "txt", P + "pipe"},  // there, though no regular file
      {P + "sub", "txt", P + "sub"},
      {P + "notes", "", P + "notes"},
      {P + "dir.d/readme", "txt", P + "dir.d/readme.txt"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(NameWithDefaultExt(Case.Typed, Case.Ext), Case.Expected) << Case.Typed;
  std::filesystem::remove_all(Folder);
}

}  // namespace
