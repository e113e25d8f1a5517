#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "TestWindow.h"

using namespace orvane;

namespace {

constexpr uid_t Nobody = 65534;

// Runs Body in a child process as the unprivileged user and answers its
// exit code; root ignores permissions, so only such a run proves anything.
int RunAsNobody(const std::function<int()>& Body) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(90);
    ::_exit(Body());
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 99;
}

class TIniPathTest : public TOrvaneTest {
 protected:
  void SetUp() override {
    TOrvaneTest::SetUp();
    Orvane->LoadNewOnStart = false;
    Recent = MakeFile("docs/recent.txt");
    std::filesystem::permissions(Folder / "docs", std::filesystem::perms::all);
    std::filesystem::permissions(Recent, std::filesystem::perms::all);
  }
  // A folder everybody may write, standing for a user's home or config.
  std::filesystem::path OpenFolder(const std::string& Name) {
    const auto Path = Folder / Name;
    std::filesystem::create_directories(Path);
    std::filesystem::permissions(Path, std::filesystem::perms::all);
    return Path;
  }
  // In the child: show, record a file, free the window; 0 when the list
  // landed in Expected and IniPath named its folder.
  int ShowRecordAndClose(const std::string& ExpectedFolder) {
    Form->Show();
    if (Orvane->IniPath != ExpectedFolder) return 1;
    Orvane->OpenFileName(Recent);
    delete Form;
    return FileExists(ExpectedFolder + "Options.ini") ? 0 : 2;
  }
  std::string Recent;
};

TEST_F(TIniPathTest, AWritableProgramFolderKeepsTheListBesideTheProgram) {
  ::setenv("XDG_CONFIG_HOME", OpenFolder("config").c_str(), 1);
  Form->Show();
  EXPECT_EQ(Orvane->IniPath, Folder.string() + "/");
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(TIniPathTest, AReadOnlyProgramFolderMovesTheListToTheUsersConfigFolder) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run the case as an unprivileged user";
  const auto Config = OpenFolder("config");
  const auto Home = OpenFolder("home");
  // $XDG_CONFIG_HOME first; without it, ~/.config.
  EXPECT_EQ(RunAsNobody([&] {
              ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
              return ShowRecordAndClose(Config.string() + "/quillmere/");
            }),
            0);
  EXPECT_EQ(RunAsNobody([&] {
              ::unsetenv("XDG_CONFIG_HOME");
              ::setenv("HOME", Home.c_str(), 1);
              return ShowRecordAndClose(Home.string() + "/.config/quillmere/");
            }),
            0);
  EXPECT_FALSE(std::filesystem::exists(Folder / "Options.ini"));
}

// Another program that uses the component keeps its list in a folder of its
// own name, and leaves no empty folder behind when it had nothing to keep.
TEST_F(TIniPathTest, TheConfigFolderIsNamedByTheSettingAndMadeOnlyToWrite) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run the case as an unprivileged user";
  const auto Config = OpenFolder("config");
  ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
  EXPECT_EQ(RunAsNobody([&] {
              Orvane->SetConfigFolderName("Other Editor");
              return ShowRecordAndClose(Config.string() + "/Other Editor/");
            }),
            0);
  EXPECT_EQ(RunAsNobody([&] {
              Form->Show();
              delete Form;
              return 0;
            }),
            0);
  EXPECT_FALSE(std::filesystem::exists(Config / "quillmere"));
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(TIniPathTest, AConfigFolderNameMustStayInsideTheConfigFolder) {
  for (const char* Bad : {".", "..", "a/b", "/", "/etc", "name/"}) {
    EXPECT_THROW(Orvane->SetConfigFolderName(Bad), EInvalidOperation) << Bad;
    EXPECT_EQ(Orvane->ConfigFolderName(), "") << Bad;
  }
  for (const char* Good : {"...", ".hidden", "My Editor", ""}) {
    Orvane->SetConfigFolderName(Good);
    EXPECT_EQ(Orvane->ConfigFolderName(), Good);
  }
}

}  // namespace

namespace {

// A folder of the owner's choosing, written with or without its delimiter
// and missing until the first store, which makes it.
TEST_F(TOrvaneTest, IniPathWithOrWithoutItsDelimiterAndMissingUntilTheStore) {
  for (const std::string& Path : {Prefix + "with/", Prefix + "without", Prefix + "deeper/still"}) {
    SCOPED_TRACE(Path);
    auto* Window = new TForm(App.get());
    auto* Component = new TOrvane(Window);
    Component->SetFileMenu(new TMenuItem(Window));
    Component->LoadNewOnStart = false;
    Component->OnOpen = [](const std::string&) { return true; };
    Component->IniPath = Path;
    Window->Show();
    EXPECT_TRUE(Component->HasIniFile());
    EXPECT_FALSE(std::filesystem::exists(Path));
    Component->OpenFileName(MakeFile("a.txt"));
    delete Window;
    const std::string Folder = Path.back() == '/' ? Path : Path + "/";
    EXPECT_EQ(StoredEntries(Rel(Folder) + "Options.ini"), TStrings{"File0=a.txt"});
  }
}

// Unset, a failed store says nothing, as before; set, the owner hears why.
TEST_F(TOrvaneTest, AFailedStoreIsToldToTheOwner) {
  MakeFile("plain");
  std::vector<std::string> Failures;
  Orvane->OnStoreFailed = [&](const std::string& Message) { Failures.push_back(Message); };
  Orvane->IniPath = Prefix + "plain/sub";  // a folder can't be made under a file
  Orvane->ShareRecentFiles = true;
  Form->Show();
  OpenThroughDialog(MakeFile("a.txt"));
  ASSERT_EQ(Failures.size(), 1u);
  EXPECT_NE(Failures[0].find(Prefix + "plain/sub"), std::string::npos) << Failures[0];
  EXPECT_EQ(Entries(), TStrings{"a.txt"});  // the menu keeps it
  DestroyWindow();
  EXPECT_EQ(Failures.size(), 2u);  // and the last store tries once more
  EXPECT_TRUE(Script->Boxes().empty());
}

}  // namespace
