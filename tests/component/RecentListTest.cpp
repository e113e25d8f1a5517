/*
 * Follows the recent list from the INI file into memory and back. The first part writes an
 * Options.ini and shows the window, which loads the list; the second opens and saves files to see
 * which become the most recent; the last destroys the window, which stores the list, and looks at
 * the file left on disk. The order matters, because a list that was never loaded by a show, or
 * whose load failed, is not stored. Entries are compared by name within the test's temporary
 * folder.
 */
#include <ostream>

#include "TestWindow.h"

using namespace orvane;

namespace {

// ---- Loading the list at show time ----

struct TLoadCase {
  const char* Name;
  const char* Section;  // "$" stands for the temporary folder
  TStrings Entries;
};

void PrintTo(const TLoadCase& Case, std::ostream* Os) { *Os << Case.Name; }

// The number in the key sets the order: File10 comes after File2, though as text it would sort
// before it. A key counts only when "File" is followed by a plain number, so FileX and File-1 are
// passed over. An entry must also name an existing file, which rules out an empty value and a
// folder.
const TLoadCase LoadCases[] = {
    {"InKeyOrder", "File0=$a.txt\nFile1=$b.txt\nFile2=$c.txt\n", {"a.txt", "b.txt", "c.txt"}},
    {"ByNumberNotByLine", "File10=$c.txt\nFile2=$b.txt\nFile0=$a.txt\n", {"a.txt", "b.txt", "c.txt"}},
    {"GapLosesNothing", "File0=$a.txt\nFile2=$c.txt\n", {"a.txt", "c.txt"}},
    {"OtherKeysAreNoEntries", "Foo=$a.txt\nBar=$b.txt\nFile0=$c.txt\nFileX=$a.txt\nFile-1=$b.txt\n", {"c.txt"}},
    {"DuplicatesKept", "File0=$b.txt\nFile1=$a.txt\nFile2=$a.txt\n", {"b.txt", "a.txt", "a.txt"}},
    {"MissingAndEmptyDropped", "File0=$gone.txt\nFile1=\nFile2=$a.txt\nFile3=$folder\n", {"a.txt"}},
    {"NoSection", "", {}},
};

class TLoadTable : public TOrvaneTest, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(TLoadTable, ShowReadsTheListFromTheIniFile) {
  const TLoadCase& Case = GetParam();
  for (const char* Name : {"a.txt", "b.txt", "c.txt"}) MakeFile(Name);
  std::filesystem::create_directories(Folder / "folder");
  std::string Section = Case.Section;
  // Each pass puts the folder in place of the first "$" left and searches again from the start, so
  // the folder's own path must hold no "$".
  for (auto Pos = Section.find('$'); Pos != std::string::npos; Pos = Section.find('$')) Section.replace(Pos, 1, Prefix);
  WriteIni("[Other]\nFile0=" + Prefix + "b.txt\n" + (Section.empty() ? "" : "[RecentFiles]\n" + Section));
  Orvane->LoadNewOnStart = false;
  Form->Show();
  EXPECT_EQ(Entries(), Case.Entries);
  // True even in the row without the section: what counts is that the file could be read, not that
  // it held a list.
  EXPECT_TRUE(Orvane->HasIniFile());
  EXPECT_TRUE(Script->Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Load, TLoadTable, ::testing::ValuesIn(LoadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TOrvaneTest, ShowReplacesTheEntriesHeldInMemory) {
  // Recorded before the show, so it is in memory only; the load puts the file's list in its place
  // and does not merge the two.
  OpenThroughDialog(MakeFile("b.txt"));
  WriteIni("[RecentFiles]\nFile0=" + MakeFile("a.txt") + "\n");
  Form->Show();
  EXPECT_EQ(Entries(), TStrings{"a.txt"});
}

TEST_F(TOrvaneTest, MissingIniFileGivesAnEmptyListAndIsNotCreated) {
  Form->Show();
  EXPECT_TRUE(Entries().empty());
  DestroyWindow();
  // Nothing to store: an empty list leaves no file where none was.
  EXPECT_FALSE(std::filesystem::exists(Folder / "Options.ini"));
}

// ---- Recording a file as the most recent ----

TEST_F(TOrvaneTest, RecordingMovesAMatchToTheTop) {
  const std::string A = MakeFile("a.txt"), B = MakeFile("b.txt"), C = MakeFile("c.txt");
  WriteIni("[RecentFiles]\nFile0=" + B + "\nFile1=" + A + "\nFile2=" + A + "\nFile3=" + C + "\n");
  Orvane->LoadNewOnStart = false;
  Form->Show();
  OpenThroughDialog(A);
  // Only the first of the two duplicates moves.
  EXPECT_EQ(Entries(), (TStrings{"a.txt", "b.txt", "a.txt", "c.txt"}));
  // c.txt moves from the fourth place to the first and the other three keep their order, the
  // duplicate included.
  OpenThroughDialog(C);
  EXPECT_EQ(Entries(), (TStrings{"c.txt", "a.txt", "b.txt", "a.txt"}));
}

TEST_F(TOrvaneTest, RecordingComparesNamesAsTheFileSystemDoes) {
  if (FileSystemIgnoresCase()) GTEST_SKIP() << "names that differ in case are one file here";
  // Two files on Linux: neither may stand for the other in the list.
  const std::string Lower = MakeFile("notes.txt", "lower"), Upper = MakeFile("NOTES.txt", "upper");
  OpenThroughDialog(Lower);
  OpenThroughDialog(Upper);
  EXPECT_EQ(Entries(), (TStrings{"NOTES.txt", "notes.txt"}));
  OpenThroughDialog(Lower);
  EXPECT_EQ(Entries(), (TStrings{"notes.txt", "NOTES.txt"}));
}

TEST_F(TOrvaneTest, SaveUnderAChosenNameIsRecordedOpenAndSaveOfTheSameFileAreNot) {
  const std::string A = MakeFile("a.txt");
  OpenThroughDialog(A);
  Orvane->SaveFile();
  Orvane->NewFile();
  EXPECT_EQ(Entries(), TStrings{"a.txt"});
  // The new document has no file yet, so SaveFile asks for a name. That name is recorded, unlike
  // the plain save of a.txt above, which needed no dialog.
  Script->AnswerDialog(Prefix + "b.txt");
  Orvane->SaveFile();
  Script->AnswerDialog(A);
  Orvane->SaveFileAs();
  EXPECT_EQ(Entries(), (TStrings{"a.txt", "b.txt"}));
}

// ---- Storing the list at destruction ----

TEST_F(TOrvaneTest, DestructionStoresTheListAndKeepsTheRestOfTheFile) {
  const std::string A = MakeFile("a.txt"), B = MakeFile("b.txt");
  // File7 names a missing file and Foo is no entry. Both are gone after the store, which writes
  // the section anew, numbered from 0, while the sections around it stay.
  WriteIni("; kept\n[Other]\nKey=Value\n[RecentFiles]\nFile0=" + A + "\nFile7=" + Prefix +
           "gone.txt\nFoo=bar\n[Last]\nX=1\n");
  Form->Show();
  OpenThroughDialog(B);
  DestroyWindow();
  EXPECT_EQ(StoredEntries(), (TStrings{"File0=b.txt", "File1=a.txt"}));
  TIniFile Ini((Folder / "Options.ini").string());
  EXPECT_EQ(Ini.ReadString("Other", "Key", ""), "Value");
  EXPECT_EQ(Ini.ReadString("Last", "X", ""), "1");
  std::ifstream In(Folder / "Options.ini");
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // Found at position 0: the comment line and the section before the list are still the first
  // bytes of the file.
  EXPECT_EQ(Text.find("; kept\n[Other]\nKey=Value\n"), 0u);
}

TEST_F(TOrvaneTest, EmptyListLeavesTheSectionEmpty) {
  // The only entry is dropped at the load, so an empty list is stored over a section that had a
  // line. That line must go too, or the missing file would be read again next time.
  WriteIni("[RecentFiles]\nFile0=" + Prefix + "gone.txt\n");
  Form->Show();
  EXPECT_TRUE(Entries().empty());
  DestroyWindow();
  EXPECT_TRUE(StoredEntries().empty());
}

TEST_F(TOrvaneTest, NameWithALineBreakIsLeftOutOfTheStore) {
  // A line break is allowed in a Linux file name, but in the INI file it would end the value early
  // and make "lines.txt" a line of its own.
  const std::string Broken = MakeFile("two\nlines.txt"), A = MakeFile("a.txt"), B = MakeFile("b.txt");
  Form->Show();
  OpenThroughDialog(A);
  OpenThroughDialog(Broken);
  OpenThroughDialog(B);
  EXPECT_EQ(Entries(), (TStrings{"b.txt", "two\nlines.txt", "a.txt"}));
  DestroyWindow();
  // Numbered without a gap, and nothing injected into the file.
  EXPECT_EQ(StoredEntries(), (TStrings{"File0=b.txt", "File1=a.txt"}));
  TIniFile Ini((Folder / "Options.ini").string());
  EXPECT_FALSE(Ini.SectionExists("lines.txt"));
  std::ifstream In(Folder / "Options.ini");
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Text.find("lines"), std::string::npos);
}

// Builds little-endian UTF-16 with its byte order mark: "a" becomes the bytes 61 00. This is right
// for ASCII only. The zero is added as a char, because the literal "\0" would count as an empty
// string and add nothing.
std::string Utf16(const std::string& Ascii) {
  std::string Out = "\xFF\xFE";
  for (char C : Ascii) {
    Out += C;
    Out += '\0';
  }
  return Out;
}

// A UTF-16 file, or one with lone CRs, is read and kept in its own form: the
// store changes the list's lines alone.
class TIniFormTest : public TOrvaneTest {
 protected:
  // Both forms take the same steps and end with the list b, caf\xE9, a in memory. The plain file
  // stores all three as File0 to File2. The UTF-16 file leaves the second out, and a.txt moves up
  // to File1 so that the numbers have no gap.
  void Check(bool Wide) {
    const auto Encode = [Wide](const std::string& S) { return Wide ? Utf16(S) : S; };
    const std::string A = MakeFile("a.txt"), B = MakeFile("b.txt");
    const std::string Latin1 = MakeFile("caf\xE9.txt");  // no form in UTF-16: left out there
    const std::string Tail = "[Window]\rLeft=1\r";
    WriteIni(Encode("[RecentFiles]\rFile0=" + A + "\r" + Tail));
    Orvane->LoadNewOnStart = false;
    Form->Show();
    EXPECT_EQ(Entries(), TStrings{"a.txt"});
    OpenThroughDialog(Latin1);
    OpenThroughDialog(B);
    DestroyWindow();
    std::ifstream In(Folder / "Options.ini", std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // The section is written anew after the rest of the file.
    const std::string Expected =
        Tail + (Wide ? "[RecentFiles]\rFile0=" + B + "\rFile1=" + A + "\r"
                     : "[RecentFiles]\rFile0=" + B + "\rFile1=" + Latin1 + "\rFile2=" + A + "\r");
    // Compares the whole file byte by byte, so a second byte order mark, a changed line end or a
    // touched [Window] section would show.
    EXPECT_EQ(Text, Encode(Expected));
  }
};

TEST_F(TIniFormTest, Utf16OptionsFileIsReadAndStaysUtf16) { Check(true); }
TEST_F(TIniFormTest, OptionsFileWithCrLinesIsReadAndKeepsThem) { Check(false); }

TEST_F(TOrvaneTest, IniFileNameMayNameASubFolder) {
  const std::string A = MakeFile("a.txt"), B = MakeFile("b.txt");
  WriteIni("[RecentFiles]\nFile0=" + A + "\n", "conf/Options.ini");
  Orvane->IniFileName = "conf/Options.ini";
  Form->Show();
  EXPECT_EQ(Entries(), TStrings{"a.txt"});
  OpenThroughDialog(B);
  DestroyWindow();
  EXPECT_EQ(StoredEntries("conf/Options.ini"), (TStrings{"File0=b.txt", "File1=a.txt"}));
  // Nothing may fall back to the default name beside the subfolder.
  EXPECT_FALSE(std::filesystem::exists(Folder / "Options.ini"));
}

TEST_F(TOrvaneTest, EmptyIniFileNameReadsAndWritesNothing) {
  const std::string A = MakeFile("a.txt"), B = MakeFile("b.txt");
  const std::string Ini = "[RecentFiles]\nFile0=" + A + "\n";
  WriteIni(Ini);
  // The file under the default name is there and holds a valid entry, so the empty list below
  // shows that it was not read.
  Orvane->IniFileName.clear();
  Form->Show();
  EXPECT_TRUE(Entries().empty());
  EXPECT_FALSE(Orvane->HasIniFile());
  OpenThroughDialog(B);
  DestroyWindow();
  std::ifstream In(Folder / "Options.ini");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>()), Ini);
}

TEST_F(TOrvaneTest, NoShowNoStore) {
  // The entry names a missing file, which a load followed by a store would have dropped. That it
  // is still there proves the section was left alone.
  WriteIni("[RecentFiles]\nFile0=" + Prefix + "gone.txt\n");
  OpenThroughDialog(MakeFile("a.txt"));
  DestroyWindow();
  EXPECT_EQ(StoredEntries(), TStrings{"File0=gone.txt"});
}

TEST_F(TOrvaneTest, FailedLoadSwitchesTheStoreOff) {
  // A folder in the place of the file makes the load fail, whatever rights the test runs with.
  std::filesystem::create_directories(Folder / "Options.ini");
  Form->Show();
  EXPECT_FALSE(Orvane->HasIniFile());
  EXPECT_TRUE(Entries().empty());
  EXPECT_TRUE(Script->Boxes().empty());  // swallowed, not reported
  OpenThroughDialog(MakeFile("a.txt"));
  DestroyWindow();
  EXPECT_TRUE(std::filesystem::is_directory(Folder / "Options.ini"));
  EXPECT_TRUE(std::filesystem::is_empty(Folder / "Options.ini"));
  TStrings Left;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) Left.push_back(Entry.path().filename());
  // The iterator gives the entries in no fixed order. In byte order the capital "O" sorts before
  // "a".
  std::sort(Left.begin(), Left.end());
  EXPECT_EQ(Left, (TStrings{"Options.ini", "a.txt"}));  // no temporary file left behind either
}

}  // namespace
