/*
 * Checks TIniFile by comparing what it reads and, above all, the exact bytes it leaves on disk
 * with expected strings. Each test gets its own temporary folder from the fixture class, puts a
 * starting file there, drives a TIniFile over it and then reads the file back with plain streams.
 * Changes are held in memory until UpdateFile or the destructor writes them, so many tests close a
 * block around the object before they look at the disk. The cases cover parsing, line breaks,
 * UTF-16 in both byte orders, quoting, refused input, links and permissions, and very large files.
 * Checks that depend on file permissions run in a forked child when the tests run as root, and the
 * child reports back through its exit code.
 */
#include "IniFiles.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace orvane;

namespace {

namespace fs = std::filesystem;

// QUILLMERE_TEST_FIXTURES must expand to the path of the fixture folder. Tests that write copy a
// fixture's bytes into their temporary folder first; a TIniFile opened straight on a fixture is
// only read from.
std::string Fixture(const std::string& Name) { return std::string(QUILLMERE_TEST_FIXTURES) + "/" + Name; }

// Binary mode matters, as the tests compare CR, LF and zero bytes exactly. A file that can't be
// opened records a failure but doesn't stop the caller, which gets an empty string.
std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  EXPECT_TRUE(In.good()) << Path;
  std::ostringstream Bytes;
  Bytes << In.rdbuf();
  // On an rvalue stream str() can move the buffer out instead of copying it, which counts for the
  // 50 MB file of the garbage test.
  return std::move(Bytes).str();
}

// Returns void because ASSERT_TRUE returns from the function it stands in. A failure therefore
// ends this helper, not the test that called it.
void WriteAll(const std::string& Path, const std::string& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out << Bytes;
  ASSERT_TRUE(Out.good()) << Path;
}

// Replaces the first match and leaves later ones. If From isn't found, a failure is recorded and S
// comes back unchanged, so a fixture that was edited shows up here and not just as a puzzling
// difference later.
std::string ReplaceOnce(std::string S, const std::string& From, const std::string& To) {
  const size_t Pos = S.find(From);
  EXPECT_NE(Pos, std::string::npos) << From;
  if (Pos != std::string::npos) S.replace(Pos, From.size(), To);
  return S;
}

// Drops a CR only when an LF follows directly: "a\r\nb\rc" becomes "a\nb\rc", and a CR at the very
// end stays.
std::string CrlfToLf(const std::string& S) {
  std::string Out;
  for (size_t i = 0; i < S.size(); ++i)
    if (!(S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n')) Out += S[i];
  return Out;
}

// The list starts with an entry in it, so each comparison of the result also checks that
// ReadSection clears the list before filling it.
std::vector<std::string> SectionKeys(TIniFile& Ini, const std::string& Section) {
  TStringList List;
  List.Add("left over from before");
  Ini.ReadSection(Section, List);
  return List.Strings();
}

class IniFileTest : public ::testing::Test {
 protected:
  // mkdtemp writes the chosen letters over the six X's in place, so it needs the string's own
  // writable buffer. If it fails, the ASSERT leaves FDir empty and gtest skips the test body.
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "quillmere-ini-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    FDir = Template;
  }
  void TearDown() override {
    // A test may have changed the folder's mode, and its entries can't be removed without the
    // owner's write and search rights, so those come back first. The error_code overloads keep a
    // failed cleanup from throwing.
    std::error_code Ec;
    fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add, Ec);
    fs::remove_all(FDir, Ec);
  }
  std::string Path(const std::string& Name) const { return FDir + "/" + Name; }
  // directory_iterator gives names in no particular order, so they are sorted to make two
  // snapshots comparable. A temporary file left behind shows up as an extra name.
  std::vector<std::string> Entries() const {
    std::vector<std::string> Names;
    for (const auto& E : fs::directory_iterator(FDir)) Names.push_back(E.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  std::string FDir;
};

TEST_F(IniFileTest, ReadsHandWrittenFileAsTheProfileFunctionsDo) {
  TIniFile Ini(Fixture("awkward.ini"));
  struct TCase {
    const char* Section;
    const char* Ident;
    const char* Expected;
  };
  // "<default>" stands in no expected value of the file, so a key that is missing can be told from
  // one that is present but empty, as with File3.
  const TCase Cases[] = {
      {"Window", "Left", "10"},                           // blanks around name and value
      {"wINDOW", "LEFT", "10"},                           // any letter case
      {" Window\t", " Left ", "10"},                      // blanks around the names asked for
      {"Window", "Top", "20"},                            // first of duplicate keys
      {"Window", "Width", "<default>"},                   // no "=": not a key
      {"Window", "; Top", "<default>"},                   // comment
      {"Window", "Height", "<default>"},                  // only in the duplicate [WINDOW]
      {"RecentFiles", "File0", "C:\\Texts\\quoted.txt"},  // lower-case section, quotes dropped
      {"RecentFiles", "File1", " spaced "},               // blanks inside quotes kept
      {"RecentFiles", "File2", "\"mismatched'"},          // quotes that don't match stay
      {"RecentFiles", "File3", ""},                       // empty, not the default
      {"RecentFiles", "File4", "=starts with equals"},    // the first "=" splits
      {"Options", "Theme", "dark ; not a comment"},       // ";" only starts a comment line
      {"", "orphan", "<default>"},                        // before any section
      {"Missing", "Left", "<default>"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Ini.ReadString(C.Section, C.Ident, "<default>"), C.Expected) << C.Section << "/" << C.Ident;

  // The second Top is not listed again, Width is left out for want of an "=", and Height stays out
  // because it belongs to the repeated section.
  EXPECT_EQ(SectionKeys(Ini, "Window"), (std::vector<std::string>{"Left", "Top"}));
  // Names are listed with the file's own spelling, here "FiLe0", although lookups ignore letter
  // case.
  EXPECT_EQ(SectionKeys(Ini, "RECENTFILES"), (std::vector<std::string>{"FiLe0", "File1", "File2", "File3", "File4"}));
  EXPECT_EQ(SectionKeys(Ini, "Empty"), std::vector<std::string>{});
  EXPECT_EQ(SectionKeys(Ini, "Missing"), std::vector<std::string>{});
  // A section without keys and a section that isn't there both list nothing; SectionExists is what
  // tells them apart.
  EXPECT_TRUE(Ini.SectionExists("options"));
  EXPECT_TRUE(Ini.SectionExists("Empty"));
  EXPECT_FALSE(Ini.SectionExists("Left"));
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreated) {
  const std::string File = Path("none.ini");
  {
    TIniFile Ini(File);
    EXPECT_EQ(Ini.ReadString("A", "k", "d"), "d");
    EXPECT_FALSE(Ini.SectionExists("A"));
    EXPECT_EQ(SectionKeys(Ini, "A"), std::vector<std::string>{});
    // Erasing a section that doesn't exist is no change, so nothing is pending and neither
    // UpdateFile nor the destructor at the end of the block may create the file.
    Ini.EraseSection("A");
    Ini.UpdateFile();
  }
  EXPECT_FALSE(fs::exists(File));
}

TEST_F(IniFileTest, UnchangedFileIsNotRewritten) {
  const std::string File = Path("same.ini");
  WriteAll(File, "[A]\nk=v\n");
  struct stat Before {};
  ASSERT_EQ(::stat(File.c_str(), &Before), 0);
  {
    TIniFile Ini(File);
    // Names differ from the file only in letter case and the value is the same, so this must not
    // count as a change.
    Ini.WriteString("a", "K", "v");
    Ini.UpdateFile();
  }
  struct stat After {};
  ASSERT_EQ(::stat(File.c_str(), &After), 0);
  // If a new file had been moved into the old one's place, the inode number would differ.
  EXPECT_EQ(After.st_ino, Before.st_ino);
}

// The Windows profile functions wrote this file; what we write in the same
// order must come out the same.
TEST_F(IniFileTest, ProfileApiFixtureReadsAndOurWritesMatchIt) {
  const std::string Original = ReadAll(Fixture("profile-api-written.ini"));
  {
    TIniFile Ini(Fixture("profile-api-written.ini"));
    EXPECT_EQ(Ini.ReadString("window", "left", ""), "207");
    EXPECT_EQ(Ini.ReadString("Window", "Top", ""), "148");
    EXPECT_EQ(Ini.ReadString("RecentFiles", "File0", ""), "C:\\Texts\\letter.txt");
    EXPECT_EQ(Ini.ReadString("RecentFiles", "File1", ""), "C:\\Texts\\R&D 100%s.txt");
    EXPECT_EQ(Ini.ReadString("RecentFiles", "File2", ""), "C:\\Texts\\lead blank.txt");
    EXPECT_EQ(SectionKeys(Ini, "recentfiles"), (std::vector<std::string>{"File0", "File1", "File2"}));
  }
  // Compared after the block, so that the destructor has run as well: reading must leave the
  // fixture's bytes alone.
  EXPECT_EQ(ReadAll(Fixture("profile-api-written.ini")), Original);

  // Windows dropped File2's leading blank; we keep it by quoting the value,
  // so that line is the one place where our bytes differ on purpose.
  const std::string Expected =
      ReplaceOnce(Original, "File2=C:\\Texts\\lead blank.txt", "File2=\" C:\\Texts\\lead blank.txt\"");
  // A new file gets LF line ends; one that already has CRLF keeps them.
  const struct {
    const char* Seed;
    std::string Expected;
  } Starts[] = {{nullptr, CrlfToLf(Expected)}, {"[Window]\r\n", Expected}};
  for (const auto& Start : Starts) {
    SCOPED_TRACE(Start.Seed ? "CRLF seed" : "new file");
    const std::string File = Path("profile.ini");
    // Both rounds use the same path, so the file of the first round has to go before the second.
    fs::remove(File);
    if (Start.Seed) WriteAll(File, Start.Seed);
    {
      TIniFile Ini(File);
      Ini.WriteString("Window", "Left", "207");
      Ini.WriteString("RecentFiles", "File0", "C:\\Texts\\letter.txt");
      Ini.WriteString("RecentFiles", "File1", "C:\\Texts\\my.notes.txt");
      Ini.WriteString("RecentFiles", "File2", " C:\\Texts\\lead blank.txt");
      // Written after the [RecentFiles] keys, yet it must land under [Window] behind Left.
      // Likewise the second write of File1 replaces the value where it stands, between File0 and
      // File2, and adds no line.
      Ini.WriteString("Window", "Top", "148");
      Ini.WriteString("RecentFiles", "File1", "C:\\Texts\\R&D 100%s.txt");
    }
    EXPECT_EQ(ReadAll(File), Start.Expected);
    TIniFile Back(File);
    EXPECT_EQ(Back.ReadString("RecentFiles", "File2", ""), " C:\\Texts\\lead blank.txt");
  }
}

TEST_F(IniFileTest, WritesKeepEveryOtherByteOfAHandWrittenFile) {
  const std::string File = Path("awkward.ini");
  const std::string Original = ReadAll(Fixture("awkward.ini"));
  WriteAll(File, Original);
  {
    TIniFile Ini(File);
    EXPECT_EQ(Ini.ReadString("Window", "Left", ""), "10");
    Ini.WriteString("WINDOW", "LEFT", "11");
    Ini.WriteString("Window", "top", "21");
    Ini.WriteString("recentFiles", "File5", "new");
    Ini.WriteString("Empty", "k", "v");
    Ini.WriteString("New", "a", "b");
    // Held in memory, seen by reads, not yet on disk.
    EXPECT_EQ(Ini.ReadString("window", "left", ""), "11");
    EXPECT_EQ(Ini.ReadString("New", "a", ""), "b");
    EXPECT_EQ(ReadAll(File), Original);
    Ini.UpdateFile();
  }
  // The blanks before the name and around "=" stay, while those after the old value go with it.
  std::string Expected = ReplaceOnce(Original, "  Left = 10  \r\n", "  Left = 11\r\n");
  // ReplaceOnce changes the first Top line only, which matches the rule that a write goes to the
  // first of duplicate keys.
  Expected = ReplaceOnce(Expected, "Top=20\r\n", "Top=21\r\n");
  Expected = ReplaceOnce(Expected, "File4==starts with equals\r\n", "File4==starts with equals\r\nFile5=new\r\n");
  Expected = ReplaceOnce(Expected, "[Empty]\r\n", "[Empty]\r\nk=v\r\n");
  Expected += "[New]\r\na=b\r\n";
  EXPECT_EQ(ReadAll(File), Expected);
}

// One call to make on a TIniFile. With Erase set, only Section counts and the tables leave the
// other two empty; otherwise the three strings go to WriteString. As these are plain C strings, a
// value with a zero byte in it can't be given here; ValuesComeBackExactly covers that with
// std::string.
struct TChangeStep {
  bool Erase;
  const char* Section;
  const char* Ident;
  const char* Value;
};

// Each file holds the same two sections with awkward line ends, blanks or
// encoding; every one reads as the profile functions read it.
TEST_F(IniFileTest, ProfileApiCasesReadAsTheProfileFunctionsReadThem) {
  // The four files must give identical answers, so one set of checks serves them and SCOPED_TRACE
  // names the file that failed.
  for (const char* Name : {"cr-only.ini", "cr-cr-lf.ini", "vt-ff-ctrlz.ini", "utf16le.ini"}) {
    SCOPED_TRACE(Name);
    TIniFile Ini(Fixture(std::string("profile-api-cases/") + Name));
    EXPECT_EQ(SectionKeys(Ini, "RecentFiles"), (std::vector<std::string>{"File0", "File1"}));
    EXPECT_EQ(Ini.ReadString("RecentFiles", "File0", ""), "a.txt");
    EXPECT_EQ(Ini.ReadString("RecentFiles", "File1", ""), "b.txt");
    EXPECT_EQ(Ini.ReadString("Window", "Left", ""), "1");
    TStringList Sections;
    Ini.ReadSections(Sections);
    EXPECT_EQ(Sections.Strings(), (std::vector<std::string>{"RecentFiles", "Window"}));
  }
}

// ASCII as UTF-16 with its byte-order mark, little-endian unless asked.
std::string Utf16(const std::string& Ascii, bool BigEndian = false) {
  // The mark takes two bytes, which callers drop with substr(2) when they need only the units. For
  // "k" the result is FF FE 6B 00, or FE FF 00 6B in big-endian order.
  std::string Out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char C : Ascii) {
    Out += BigEndian ? '\0' : C;
    Out += BigEndian ? C : '\0';
  }
  return Out;
}

// Each pair of bytes the other way round: a UTF-16 file in the other byte
// order, or the raw units that follow a mark.
std::string SwapPairs(std::string Bytes) {
  // The bound i + 1 leaves an odd last byte where it is, and an empty string passes through.
  for (size_t i = 0; i + 1 < Bytes.size(); i += 2) std::swap(Bytes[i], Bytes[i + 1]);
  return Bytes;
}

// Writes change only their own lines, each line keeps its own break, and
// added lines take the file's first one.
TEST_F(IniFileTest, WritesKeepEachLinesBreakAndTheFilesEncoding) {
  // Pieces that contain zero bytes are built with an explicit length, since a bare literal would
  // end at the first zero. In Utf16KeepsWhatItCantRead the 11 bytes are the units D83D DE00
  // (U+1F600 as a surrogate pair), a lone D800, CR and LF, then a single "x". The expected text
  // puts the new section before that "x": placed after it, each added unit would be split across
  // two pairs and unreadable.
  const struct {
    const char* Name;
    std::string Initial;
    TChangeStep Step;
    std::string Expected;
  } Cases[] = {
      {"EraseInCrFileKeepsTheRest",
       "[RecentFiles]\rFile0=a.txt\r[Window]\rLeft=1\r",
       {true, "RecentFiles", "", ""},
       "[Window]\rLeft=1\r"},
      {"RewriteInCrFile",
       "[RecentFiles]\rFile0=a.txt\rFile1=b.txt\r[Window]\rLeft=1\r",
       {false, "RecentFiles", "File0", "c.txt"},
       "[RecentFiles]\rFile0=c.txt\rFile1=b.txt\r[Window]\rLeft=1\r"},
      {"AppendInCrFile", "[A]\rk=1\r", {false, "A", "n", "2"}, "[A]\rk=1\rn=2\r"},
      {"RewriteBeforeCrCrLf", "[A]\r\nk=1\r\r\nm=2\r\n", {false, "A", "k", "5"}, "[A]\r\nk=5\r\r\nm=2\r\n"},
      {"MixedBreaksStay", "[A]\r\nk=1\rm=2\n", {false, "B", "x", "1"}, "[A]\r\nk=1\rm=2\n[B]\r\nx=1\r\n"},
      {"CtrlZAfterLastValue", "[A]\r\nk=1\x1a", {false, "A", "n", "2"}, "[A]\r\nk=1\x1a\r\nn=2\r\n"},
      {"Utf16Rewrite",
       Utf16("[RecentFiles]\r\nFile0=a.txt\r\n"),
       {false, "RecentFiles", "File0", "c.txt"},
       Utf16("[RecentFiles]\r\nFile0=c.txt\r\n")},
      {"Utf16Append",
       Utf16("[A]\rk=1"),
       {false, "A", "n", "\xC3\xA9"},
       Utf16("[A]\rk=1\rn=") + std::string("\xE9\0\r\0", 4)},
      // A character outside the first plane, a lone surrogate and a stray
      // last byte come back as they were.
      {"Utf16KeepsWhatItCantRead",
       Utf16("[A]\r\nk=") + std::string("\x3D\xD8\x00\xDE\x00\xD8\r\0\n\0x", 11),
       {false, "B", "n", "1"},
       Utf16("[A]\r\nk=") + std::string("\x3D\xD8\x00\xDE\x00\xD8\r\0\n\0", 10) + Utf16("[B]\r\nn=1\r\n").substr(2) +
           "x"},
      // The same in big-endian order: lines added in its units, not as bytes.
      {"Utf16BeRewrite",
       Utf16("[RecentFiles]\r\nFile0=a.txt\r\n", true),
       {false, "RecentFiles", "File0", "c.txt"},
       Utf16("[RecentFiles]\r\nFile0=c.txt\r\n", true)},
      {"Utf16BeAppend",
       Utf16("[A]\rk=1", true),
       {false, "A", "n", "\xC3\xA9"},
       Utf16("[A]\rk=1\rn=", true) + std::string("\0\xE9\0\r", 4)},
      {"Utf16BeKeepsWhatItCantRead",
       Utf16("[A]\r\nk=", true) + std::string("\xD8\x3D\xDE\x00\xD8\x00\0\r\0\nx", 11),
       {false, "B", "n", "1"},
       Utf16("[A]\r\nk=", true) + std::string("\xD8\x3D\xDE\x00\xD8\x00\0\r\0\n", 10) +
           Utf16("[B]\r\nn=1\r\n", true).substr(2) + "x"},
      // A file that only starts with the mark's bytes in a value stays 8-bit.
      {"MarkBytesLaterAreJustBytes", "[A]\nk=\xFE\xFF\n", {false, "A", "n", "1"}, "[A]\nk=\xFE\xFF\nn=1\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string File = Path("case.ini");
    WriteAll(File, C.Initial);
    {
      // No UpdateFile here: the destructor at the end of the block does the writing, so the file
      // must be read after it.
      TIniFile Ini(File);
      if (C.Step.Erase)
        Ini.EraseSection(C.Step.Section);
      else
        Ini.WriteString(C.Step.Section, C.Step.Ident, C.Step.Value);
    }
    EXPECT_EQ(ReadAll(File), C.Expected);
  }
}

// The big-endian form of the UTF-16LE fixture reads the same, and the same
// writes give the same file in its own byte order.
TEST_F(IniFileTest, Utf16BeFileReadsAndWritesAsItsLittleEndianForm) {
  const std::string Little = ReadAll(Fixture("profile-api-cases/utf16le.ini"));
  // The byte-swapped copy gets its big-endian mark FE FF from swapping this one, so without it the
  // second round would test nothing.
  ASSERT_TRUE(Little.starts_with("\xFF\xFE"));
  // Indexed by BigEndian: 0 holds the little-endian result and 1 the big-endian one.
  std::string Written[2];
  for (const bool BigEndian : {false, true}) {
    SCOPED_TRACE(BigEndian ? "UTF-16BE" : "UTF-16LE");
    const std::string File = Path(BigEndian ? "be.ini" : "le.ini");
    WriteAll(File, BigEndian ? SwapPairs(Little) : Little);
    {
      TIniFile Ini(File);
      EXPECT_EQ(SectionKeys(Ini, "RecentFiles"), (std::vector<std::string>{"File0", "File1"}));
      EXPECT_EQ(Ini.ReadString("RecentFiles", "File1", ""), "b.txt");
      EXPECT_EQ(Ini.ReadString("Window", "Left", ""), "1");
      // C3 A9 is valid UTF-8 and can be turned into UTF-16. The single byte E9 is not, so a UTF-16
      // file can't hold it.
      EXPECT_TRUE(Ini.CanHoldValue("\xC3\xA9"));
      EXPECT_FALSE(Ini.CanHoldValue("\xE9"));
      Ini.WriteString("RecentFiles", "File0", "c.txt");
      Ini.WriteString("Window", "Name", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
      Ini.EraseSection("Missing");
    }
    Written[BigEndian] = ReadAll(File);
    EXPECT_EQ(TIniFile(File).ReadString("window", "name", ""), "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
  }
  // The first "a" in the file is the one of File0=a.txt. The Name line comes at the end because
  // [Window] is the last section. Its 16 bytes are eight units: E9, t, E9, blank, the pair D83D
  // DE00, CR and LF.
  EXPECT_EQ(Written[0], ReplaceOnce(Little, std::string("a\0", 2), std::string("c\0", 2)) +
                            Utf16("Name=", false).substr(2) +
                            std::string("\xE9\0t\0\xE9\0 \0\x3D\xD8\x00\xDE\r\0\n\0", 16));
  // Apart from the byte order the two files must match exactly, mark included.
  EXPECT_EQ(Written[1], SwapPairs(Written[0]));
}

// Characters at the edges of UTF-16's ranges, written into a UTF-16 file and
// read back: the last of the first plane, the first and last beyond it (a
// surrogate pair each), and the last before the surrogates.
TEST_F(IniFileTest, Utf16KeepsCharactersAtTheEdgesOfItsRanges) {
  // A pair holds the code point less 10000 hex, ten bits in each half. U+10000 leaves 0 and gives
  // D800 DC00; U+10FFFF leaves FFFFF and gives DBFF DFFF. U+FFFF and U+D7FF each fit in one unit.
  const struct {
    const char* Name;
    std::string Utf8;
    std::string Units;  // big-endian
  } Cases[] = {
      {"U+FFFF", "\xEF\xBF\xBF", "\xFF\xFF"},
      {"U+10000", "\xF0\x90\x80\x80", std::string("\xD8\x00\xDC\x00", 4)},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", "\xDB\xFF\xDF\xFF"},
      {"U+D7FF", "\xED\x9F\xBF", "\xD7\xFF"},
  };
  for (const auto& C : Cases) {
    for (const bool BigEndian : {false, true}) {
      SCOPED_TRACE(std::string(C.Name) + (BigEndian ? " UTF-16BE" : " UTF-16LE"));
      const std::string File = Path("edge.ini");
      // The file starts with just a mark and a header, which fixes the encoding and the CRLF that
      // the added line must take.
      WriteAll(File, Utf16("[A]\r\n", BigEndian));
      {
        TIniFile Ini(File);
        // The angle brackets keep the character away from the value's edges, where blanks and
        // quotes get special treatment.
        Ini.WriteString("A", "k", "<" + C.Utf8 + ">");
      }
      const std::string Value = Utf16("k=<", BigEndian).substr(2) + (BigEndian ? C.Units : SwapPairs(C.Units)) +
                                Utf16(">\r\n", BigEndian).substr(2);
      EXPECT_EQ(ReadAll(File), Utf16("[A]\r\n", BigEndian) + Value);
      EXPECT_EQ(TIniFile(File).ReadString("A", "k", ""), "<" + C.Utf8 + ">");
    }
  }
}

TEST_F(IniFileTest, BlanksAndBreaksTheProfileFunctionsSkip) {
  const std::string File = Path("blanks.ini");
  // Vertical tab, form feed and byte 1A count as blanks around headers, names and values:
  // "\vv\x1a" is the key v and "\f two \x1a" the value two. The line holding just 1A is no key.
  // Inside quotes such bytes are part of the value, so z reads as "\vq\v".
  WriteAll(File, "\f[A]\v\r\nk=1\r\r\n\vv\x1a=\f two \x1a\r\n\x1a\r\nz=\"\vq\v\"\n");
  TIniFile Ini(File);
  EXPECT_EQ(SectionKeys(Ini, "A"), (std::vector<std::string>{"k", "v", "z"}));
  EXPECT_EQ(Ini.ReadString("A", "k", ""), "1");
  EXPECT_EQ(Ini.ReadString("A", "v", ""), "two");
  EXPECT_EQ(Ini.ReadString("A", "z", ""), "\vq\v");
  // What reads back with blanks at its edges is written in quotes.
  Ini.WriteString("A", "k", "\x1a" "1\f");
  Ini.UpdateFile();
  // A new object has nothing in memory, so this reads what reached the disk.
  EXPECT_EQ(TIniFile(File).ReadString("a", "K", ""), "\x1a" "1\f");
}

TEST_F(IniFileTest, FolderIsMadeOnlyWhenTheFileIsWritten) {
  const std::string File = Path("config/program/Options.ini");
  {
    TIniFile Ini(File, TIniFolder::CreateOnWrite);
    // Nothing to erase means nothing to write, so even with CreateOnWrite the folder must not
    // appear.
    Ini.EraseSection("RecentFiles");
    Ini.UpdateFile();
  }
  EXPECT_FALSE(fs::exists(Path("config")));
  {
    TIniFile Ini(File);
    Ini.WriteString("A", "k", "v");
    try {
      // Without CreateOnWrite a missing folder is an error. The change stays pending, so the
      // destructor tries once more at the end of the block; the check after it covers that attempt
      // too.
      Ini.UpdateFile();
      ADD_FAILURE() << "wrote into a missing folder";
    } catch (const EIniFileException& E) {
      EXPECT_EQ(E.ErrorCode(), ENOENT);
    }
  }
  EXPECT_FALSE(fs::exists(Path("config")));
  {
    // Neither config nor config/program exists yet, so both levels have to be made.
    TIniFile Ini(File, TIniFolder::CreateOnWrite);
    Ini.WriteString("A", "k", "v");
  }
  EXPECT_EQ(ReadAll(File), "[A]\nk=v\n");
}

TEST_F(IniFileTest, Utf16FileRefusesWhatIsNotUtf8Text) {
  const std::string File = Path("wide.ini");
  const std::string Original = Utf16("[RecentFiles]\r\nFile0=a.txt\r\n");
  WriteAll(File, Original);
  TIniFile Ini(File);
  EXPECT_TRUE(Ini.CanHoldValue("/home/\xC3\xA9t\xC3\xA9.txt"));
  EXPECT_FALSE(Ini.CanHoldValue("/home/\xE9t\xE9.txt"));  // Latin-1
  // Valid UTF-8, but refused all the same because a CR would break the line.
  EXPECT_FALSE(Ini.CanHoldValue("a\rb"));
  // CanHoldValue lets a caller ask beforehand; WriteString with such a value throws. The next
  // check shows that key names are held to the same rule.
  EXPECT_THROW(Ini.WriteString("RecentFiles", "File1", "/home/\xE9t\xE9.txt"), EIniFileException);
  EXPECT_THROW(Ini.WriteString("RecentFiles", "\xFF", "x"), EIniFileException);
  // The refused writes must leave nothing pending, so the file keeps its bytes.
  Ini.UpdateFile();
  EXPECT_EQ(ReadAll(File), Original);
  // This file doesn't exist, so it counts as 8-bit, where the Latin-1 bytes can be stored as they
  // are.
  TIniFile Narrow(Path("narrow.ini"));
  EXPECT_TRUE(Narrow.CanHoldValue("/home/\xE9t\xE9.txt"));
}

TEST_F(IniFileTest, WritesInPlaceAppendsAndErases) {
  // Shared by the cases that add a key to [A], so they differ only in the file they start from.
  const TChangeStep W1{false, "A", "n", "2"};
  // Initial is the whole file before the steps and Expected the whole file after them. Steps act
  // on the result of the earlier ones: once [A] is erased, a write to it finds no header and makes
  // a new section at the end, while a write followed by an erase of the same section cancels out.
  const struct {
    const char* Name;
    const char* Initial;  // nullptr: no file
    std::vector<TChangeStep> Steps;
    std::string Expected;
  } Cases[] = {
      {"new file", nullptr, {{false, "S", "k", "v"}}, "[S]\nk=v\n"},
      {"after the last key, before what leads to the next section",
       "[A]\nk=1\n\n; about B\n[B]\nx=1\n",
       {W1},
       "[A]\nk=1\nn=2\n\n; about B\n[B]\nx=1\n"},
      {"section without keys: right after its header", "[A]\n; c\n[B]\n", {W1}, "[A]\nn=2\n; c\n[B]\n"},
      {"a line without = between keys stays", "[A]\nk=1\nnote\nj=2\n", {W1}, "[A]\nk=1\nnote\nj=2\nn=2\n"},
      {"last line without a break", "[A]\nk=1", {W1}, "[A]\nk=1\nn=2\n"},
      {"new section after a last line without a break, CRLF",
       "[A]\r\nk=1",
       {{false, "C", "n", "2"}},
       "[A]\r\nk=1\r\n[C]\r\nn=2\r\n"},
      {"line breaks in the style of the first line", "[A]\r\nk=1\n", {W1}, "[A]\r\nk=1\nn=2\r\n"},
      {"in place keeps the spelling and blanks before the value",
       "[A]\n\tKEY  =  old  \nz=1\n",
       {{false, "a", "key", "new"}},
       "[A]\n\tKEY  =  new\nz=1\n"},
      {"first of duplicate keys", "[A]\nk=1\nK=2\n", {{false, "A", "k", "3"}}, "[A]\nk=3\nK=2\n"},
      {"first of duplicate sections",
       "[A]\nk=1\n[B]\n[a]\nn=2\n",
       {{false, "A", "n", "5"}},
       "[A]\nk=1\nn=5\n[B]\n[a]\nn=2\n"},
      {"header with blanks",
       "  [ Recent Files ]  \nx=1\n",
       {{false, "recent files", "y", "2"}},
       "  [ Recent Files ]  \nx=1\ny=2\n"},
      {"keys before any section are not a section's", "; c\nk=1\n", {{false, "A", "k", "2"}}, "; c\nk=1\n[A]\nk=2\n"},
      {"byte-order mark kept", "\xEF\xBB\xBF[A]\nk=1\n", {{false, "B", "x", "1"}}, "\xEF\xBB\xBF[A]\nk=1\n[B]\nx=1\n"},
      {"erase takes the header, its lines and its duplicates",
       "; top\n[A]\nk=1\n; a\n\n[B]\nx=1\n[a]\ny=2",
       {{true, "a", "", ""}},
       "; top\n[B]\nx=1\n"},
      {"erase, then write: a new section at the end",
       "[A]\nk=1\n[B]\nx=1\n",
       {{true, "A", "", ""}, {false, "A", "k", "2"}},
       "[B]\nx=1\n[A]\nk=2\n"},
      {"write, then erase", "[B]\n", {{false, "A", "k", "1"}, {true, "a", "", ""}}, "[B]\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string File = Path("t.ini");
    // The path is shared by the cases, and one without Initial must not find the file of the case
    // before it.
    fs::remove(File);
    if (C.Initial) WriteAll(File, C.Initial);
    TIniFile Ini(File);
    for (const TChangeStep& S : C.Steps) {
      if (S.Erase)
        Ini.EraseSection(S.Section);
      else
        Ini.WriteString(S.Section, S.Ident, S.Value);
    }
    // The object is still alive when the file is read below, so this checks UpdateFile's own write
    // and not the destructor's.
    Ini.UpdateFile();
    EXPECT_EQ(ReadAll(File), C.Expected);
  }
}

TEST_F(IniFileTest, ValuesComeBackExactly) {
  // Written bare, some of these would change on the way back: blanks at the edges are skipped and
  // a matching pair of quotes is dropped. The others look like syntax (";", "[x]", "=") or like
  // format directives, or test odd bytes, a zero byte and sheer length.
  const std::vector<std::string> Values = {" lead",
                                           "trail ",
                                           "\tboth\t",
                                           "  ",
                                           "\"q\"",
                                           "'q'",
                                           "\"mixed'",
                                           "\"x",
                                           "x\"",
                                           "'\"'",
                                           "\"",
                                           "'",
                                           "",
                                           "a=b",
                                           "; semi",
                                           "[x]",
                                           "100%s %d",
                                           "\x01\x7f\xff",
                                           std::string("nul\0in", 6),
                                           std::string(100000, 'v')};
  const std::string File = Path("values.ini");
  {
    TIniFile Ini(File);
    for (size_t i = 0; i < Values.size(); ++i) Ini.WriteString("V", "K" + std::to_string(i), Values[i]);
  }
  const std::string Bytes = ReadAll(File);
  EXPECT_NE(Bytes.find("\nK0=\" lead\"\n"), std::string::npos) << Bytes.substr(0, 80);
  // The value is "q" with its double quotes. Written bare it would come back as q, so it goes
  // inside single quotes; reading drops that outer pair and leaves the inner one.
  EXPECT_NE(Bytes.find("\nK4='\"q\"'\n"), std::string::npos);
  TIniFile Back(File);
  for (size_t i = 0; i < Values.size(); ++i)
    EXPECT_EQ(Back.ReadString("V", "K" + std::to_string(i), "<default>"), Values[i]) << i;
}

TEST_F(IniFileTest, RefusesWhatCantStandOnOneLine) {
  const std::string File = Path("refused.ini");
  // Each of these would read back as something else. "a=b" with value v would give the line a=b=v,
  // which is the key a with the value b=v; ";k" would be a comment, and " [k" would look like a
  // header once the blank is skipped.
  const TChangeStep Refused[] = {
      {false, "A", "k", "two\nlines"}, {false, "A", "k", "cr\r"}, {false, "A", "a=b", "v"},
      {false, "A", "a\nb", "v"},       {false, "A", " [k", "v"},  {false, "A", ";k", "v"},
      {false, "a]b", "k", "v"},        {false, "a\nb", "k", "v"}, {false, "a\rb", "k", "v"},
  };
  TIniFile Ini(File);
  for (const TChangeStep& S : Refused) {
    try {
      Ini.WriteString(S.Section, S.Ident, S.Value);
      ADD_FAILURE() << "accepted " << S.Section << "/" << S.Ident << "=" << S.Value;
    } catch (const EIniFileException& E) {
      // The refusal comes from WriteString itself, before the disk is touched, so its message must
      // not be the one for a failed save.
      EXPECT_EQ(E.Message().find("Unable to write"), std::string::npos) << E.Message();
    }
  }
  Ini.UpdateFile();
  EXPECT_FALSE(fs::exists(File));
}

// The TIniFile is a temporary, so its destructor runs at the end of that one statement and must
// write the change there.
TEST_F(IniFileTest, DestructorWritesPendingChanges) {
  const std::string File = Path("later.ini");
  { TIniFile(File).WriteString("A", "k", "v"); }
  EXPECT_EQ(ReadAll(File), "[A]\nk=v\n");
}

TEST_F(IniFileTest, OtherProgramsEditsSurviveOurUpdate) {
  const std::string File = Path("shared.ini");
  WriteAll(File, "[A]\nk=1\n[B]\nx=1\n");
  TIniFile Ini(File);
  // This read makes the object load the file, so that its copy is out of date once the other
  // program's text is written.
  EXPECT_EQ(Ini.ReadString("B", "x", ""), "1");
  WriteAll(File, "; added\n[A]\nk=1\nother=7\n[B]\nx=2\ny=3\n[C]\nz=1\n");
  Ini.WriteString("A", "k", "5");
  Ini.EraseSection("C");
  // The two pending changes must be applied to the file as it is now, not to the copy read
  // earlier. So x=2, y=3, other=7 and the comment survive, and only k and [C] differ.
  Ini.UpdateFile();
  EXPECT_EQ(ReadAll(File), "; added\n[A]\nk=5\nother=7\n[B]\nx=2\ny=3\n");
  EXPECT_EQ(Ini.ReadString("B", "y", ""), "3");
}

TEST_F(IniFileTest, FolderInPlaceOfTheFileRaisesAndChangesNothing) {
  const std::string Folder = Path("folder.ini");
  fs::create_directory(Folder);
  // With a file inside, a folder that was replaced or emptied would be noticed.
  WriteAll(Folder + "/inside", "x");
  const auto Before = Entries();
  {
    TIniFile Ini(Folder);
    // Unlike a missing file, which reads as empty, something that can't be read as a file must
    // raise. The write that follows is only held in memory and doesn't raise until UpdateFile.
    EXPECT_THROW(Ini.ReadString("A", "k", ""), Exception);
    Ini.WriteString("A", "k", "v");
    try {
      Ini.UpdateFile();
      ADD_FAILURE() << "wrote to a folder";
    } catch (const EIniFileException& E) {
      // The reason comes from the system's error number, not from another message.
      EXPECT_EQ(E.ErrorCode(), EISDIR);
      EXPECT_EQ(E.Message(), "Unable to write to " + Folder + ". " + SysErrorMessage(EISDIR));
    }
  }  // the destructor tries again, and must not raise
  EXPECT_EQ(Entries(), Before);
  EXPECT_TRUE(fs::is_directory(Folder));
  EXPECT_EQ(ReadAll(Folder + "/inside"), "x");
}

// Runs Body in a child as nobody, as permissions don't hold for root; the
// child's exit code says how many checks failed. False when that can't be done.
bool RunAsNobody(const std::function<int()>& Body, int& Failures) {
  if (::geteuid() != 0) {
    // An ordinary user is bound by permissions already, so Body runs in this process.
    Failures = Body();
    return true;
  }
  const passwd* Nobody = ::getpwnam("nobody");
  const group* NoGroup = ::getgrnam("nogroup");
  if (!Nobody || !NoGroup) return false;
  // The ids are copied out because the two lookups return pointers into static storage that later
  // calls may overwrite.
  const uid_t Uid = Nobody->pw_uid;
  const gid_t Gid = NoGroup->gr_gid;
  const pid_t Pid = ::fork();
  if (Pid < 0) return false;
  if (Pid == 0) {
    // The groups are dropped before the user, as after setuid the process no longer has the right
    // to change them. Exit code 100 is kept for "couldn't become nobody", so Body has to return
    // less than that. _exit ends the child without running exit handlers or the fixture's
    // TearDown, which would delete the folder the parent still uses.
    if (::setgroups(0, nullptr) != 0 || ::setgid(Gid) != 0 || ::setuid(Uid) != 0) ::_exit(100);
    ::_exit(Body());
  }
  int Status = 0;
  // A child that was killed by a signal also counts as "can't be done", not as a failed check.
  if (::waitpid(Pid, &Status, 0) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) == 100) return false;
  Failures = WEXITSTATUS(Status);
  return true;
}

TEST_F(IniFileTest, UnreadableFileRaisesAndIsNeverWrittenOver) {
  // mkdtemp makes the folder for its owner alone. Others need read and search rights to reach the
  // files, but get no right to write.
  fs::permissions(FDir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  const std::string Secret = Path("secret.ini");
  // Readable but not writable, in a folder nobody may write to; run by
  // another user than root, the folder is that user's, and only the file's
  // mode refuses.
  const std::string Locked = Path("locked.ini");
  WriteAll(Secret, "[A]\nk=1\n");
  WriteAll(Locked, "[A]\nk=1\n");
  fs::permissions(Secret, fs::perms::none);
  fs::permissions(Locked, fs::perms::owner_read | fs::perms::others_read);
  const auto Before = Entries();
  int Failures = 0;
  // Checks made with gtest in a forked child would be lost with it, so the body counts its
  // failures and returns the number.
  const bool Ran = RunAsNobody(
      [&] {
        int Failed = 0;
        try {
          TIniFile Ini(Secret);
          Ini.ReadString("A", "k", "");
          ++Failed;  // read as if empty
        } catch (const Exception&) {
        }
        try {
          TIniFile Ini(Secret);
          // When UpdateFile throws, Ini is destroyed while the exception is on its way with the
          // change still pending. The destructor must not let a second exception out, as that
          // would end the child.
          Ini.WriteString("A", "k", "2");
          Ini.UpdateFile();
          ++Failed;
        } catch (const EIniFileException& E) {
          if (!E.Message().starts_with("Unable to write to " + Secret) || E.ErrorCode() != EACCES) ++Failed;
        }
        try {
          TIniFile Ini(Locked);
          Ini.WriteString("A", "k", "2");
          Ini.UpdateFile();
          ++Failed;
        } catch (const EIniFileException& E) {
          if (!E.Message().starts_with("Unable to write to " + Locked)) ++Failed;
        }
        return Failed;
      },
      Failures);
  // GTEST_SKIP returns from the test, so the checks below run only after the body did.
  if (!Ran) GTEST_SKIP() << "can't run as an unprivileged user here";
  EXPECT_EQ(Failures, 0);
  // Someone other than root needs the read right back before the contents can be compared.
  fs::permissions(Secret, fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(ReadAll(Secret), "[A]\nk=1\n");
  EXPECT_EQ(ReadAll(Locked), "[A]\nk=1\n");
  EXPECT_EQ(Entries(), Before);
}

// Options.ini as users keep it, treated as a document is: a symbolic link
// (a dotfiles folder) is followed and its target replaced, a file with
// other names is written in place so that they all see the change, and a
// file the user may not write stays as it is, whatever the folder allows.
TEST_F(IniFileTest, WritesFollowLinksAndKeepReadOnlyFilesAsDocumentSavesDo) {
  enum class TKind { Regular, SymbolicLink, HardLink, ReadOnly, ReadOnlyAsRoot };
  const struct {
    const char* Name;
    TKind Kind;
  } Cases[] = {
      {"regular file", TKind::Regular},
      {"symbolic link to a file in another folder", TKind::SymbolicLink},
      {"hard link", TKind::HardLink},
      {"mode 444 as an unprivileged user", TKind::ReadOnly},
      {"mode 444 as root", TKind::ReadOnlyAsRoot},
  };
  const std::string Before = "; mine\n[RecentFiles]\nFile0=old.txt\n";
  const std::string After = "; mine\n[RecentFiles]\nFile0=new.txt\n";
  const bool Root = ::geteuid() == 0;
  // GTEST_SKIP would end the test at once, so cases that can't run are collected here and reported
  // after the others have been checked.
  std::string Skipped;
  // Folders anyone may write to, so that only the file's own mode can refuse.
  fs::permissions(FDir, fs::perms::all);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Kind == TKind::ReadOnlyAsRoot && !Root) {
      Skipped += std::string(Skipped.empty() ? "" : "; ") + C.Name + " (needs root)";
      continue;
    }
    const std::string Program = Path("program"), Dotfiles = Path("dotfiles");
    // Both folders are rebuilt for each case, so no link, mode or leftover file passes from one to
    // the next.
    fs::remove_all(Program);
    fs::remove_all(Dotfiles);
    fs::create_directory(Program);
    fs::create_directory(Dotfiles);
    fs::permissions(Program, fs::perms::all);
    const std::string Options = Program + "/Options.ini", Other = Dotfiles + "/Options.ini";
    // Store the list as the component does; the failures a child counts.
    const auto Store = [&]() -> int {
      int Failed = 0;
      try {
        TIniFile Ini(Options);
        Ini.WriteString("RecentFiles", "File0", "new.txt");
        Ini.UpdateFile();
        // Only the read-only case must throw, so getting this far is a failure there and a success
        // in the others.
        if (C.Kind == TKind::ReadOnly) ++Failed;
      } catch (const EIniFileException& E) {
        // An exception is right only in the read-only case, and then with EACCES and this exact
        // message; anything else counts as a failure.
        if (C.Kind != TKind::ReadOnly || E.ErrorCode() != EACCES ||
            E.Message() != "Unable to write to " + Options + ". " + SysErrorMessage(EACCES))
          ++Failed;
      }
      return Failed;
    };
    switch (C.Kind) {
      case TKind::Regular: WriteAll(Options, Before); break;
      case TKind::SymbolicLink:
        WriteAll(Other, Before);
        // A relative target is resolved from the link's own folder, so this leads from program/ to
        // dotfiles/.
        fs::create_symlink("../dotfiles/Options.ini", Options);
        break;
      case TKind::HardLink:
        WriteAll(Other, Before);
        fs::create_hard_link(Other, Options);
        break;
      case TKind::ReadOnlyAsRoot:
        WriteAll(Options, Before);
        fs::permissions(Options, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
      case TKind::ReadOnly: break;  // made by the user who tries to write it
    }
    if (C.Kind == TKind::ReadOnly) {
      int Failures = 0;
      const bool Ran = RunAsNobody(
          [&] {
            // The temporary stream is closed at the end of this statement, so the text is on file
            // before chmod takes the write right away. Made in here, the file belongs to the user
            // who then tries to change it.
            std::ofstream(Options, std::ios::binary) << Before;
            if (::chmod(Options.c_str(), 0444) != 0) return 1;
            return Store();
          },
          Failures);
      if (!Ran) {
        Skipped += std::string(Skipped.empty() ? "" : "; ") + C.Name + " (no 'nobody' user to become)";
        continue;
      }
      EXPECT_EQ(Failures, 0);
    } else {
      EXPECT_EQ(Store(), 0);
    }

    struct stat St {};
    // lstat looks at the link itself; stat would follow it and S_ISLNK could never hold.
    ASSERT_EQ(::lstat(Options.c_str(), &St), 0);
    std::error_code Ec;
    switch (C.Kind) {
      case TKind::Regular: EXPECT_EQ(ReadAll(Options), After); break;
      case TKind::SymbolicLink:
        EXPECT_TRUE(S_ISLNK(St.st_mode));
        EXPECT_EQ(fs::read_symlink(Options, Ec), fs::path("../dotfiles/Options.ini"));
        EXPECT_EQ(ReadAll(Other), After);
        break;
      case TKind::HardLink: {
        struct stat OtherSt {};
        ASSERT_EQ(::stat(Other.c_str(), &OtherSt), 0);
        // Same inode and still two links mean the file was written in place. A new file moved over
        // Options.ini would leave the other name with the old text.
        EXPECT_EQ(St.st_ino, OtherSt.st_ino);
        EXPECT_EQ(St.st_nlink, 2u);
        EXPECT_EQ(ReadAll(Other), After);
        break;
      }
      case TKind::ReadOnly:
        // The mask drops the file type bits and keeps the permission bits.
        EXPECT_EQ(St.st_mode & 07777, 0444u);
        EXPECT_EQ(ReadAll(Options), Before);
        break;
      case TKind::ReadOnlyAsRoot:
        // Root keeps root's rights, as for documents; the file keeps its mode.
        EXPECT_EQ(St.st_mode & 07777, 0444u);
        EXPECT_EQ(ReadAll(Options), After);
        break;
    }
    // No temporary file left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Program), fs::directory_iterator()), 1);
  }
  if (!Skipped.empty()) GTEST_SKIP() << "not run: " << Skipped;
}

TEST_F(IniFileTest, SurvivesGarbageAndLongLines) {
  // Random bytes, with one in four from those that mean something to the parser.
  std::mt19937_64 Rng(7);
  const char Alphabet[] = {'\0', '\r', '\n', '[', ']',  '=',    ';',    ' ',
                           '\t', 'a',  'B',  '"', '\'', '\xEF', '\xBB', '\xBF'};
  std::string Garbage(50 * 1024 * 1024, '\0');
  // Each 64-bit number supplies eight bytes. The low two bits of a byte decide: 00 takes the
  // alphabet entry given by the next four bits, so 0x14 gives entry 5, "="; anything else is used
  // as it is, so 0x41 stays "A". The mask 15 relies on the alphabet having exactly 16 entries, and
  // the size being a multiple of 8 means no byte is left unset.
  for (size_t i = 0; i + 8 <= Garbage.size(); i += 8) {
    uint64_t R = Rng();
    for (size_t j = 0; j < 8; ++j, R >>= 8)
      Garbage[i + j] = (R & 3) == 0 ? Alphabet[(R >> 2) & 15] : static_cast<char>(R);
  }
  const std::string File = Path("garbage.ini");
  WriteAll(File, Garbage);
  {
    TIniFile Ini(File);
    EXPECT_FALSE(Ini.SectionExists("Quillmere Test"));
    // The keys found are not compared with anything; the point is that listing a section of
    // garbage gets through.
    TStringList Keys;
    Ini.ReadSection("a", Keys);
    Ini.WriteString("Quillmere Test", "k", "v");
  }
  const std::string After = ReadAll(File);
  ASSERT_GT(After.size(), Garbage.size());
  // The new section goes at the end, so the old contents must be an unchanged prefix.
  EXPECT_EQ(After.compare(0, Garbage.size(), Garbage), 0);
  // Added lines take the file's first break, whichever of the four it is.
  const size_t First = Garbage.find_first_of("\r\n");
  // The lone CR has to come last, because the two longer breaks begin with a CR too.
  const std::string Break = Garbage[First] == '\n'                  ? "\n"
                            : Garbage.compare(First, 2, "\r\n") == 0   ? "\r\n"
                            : Garbage.compare(First, 3, "\r\r\n") == 0 ? "\r\r\n"
                                                                       : "\r";
  EXPECT_TRUE(After.ends_with("[Quillmere Test]" + Break + "k=v" + Break));

  const std::string Long(1024 * 1024, 'x');
  // The second long line has no "=" and is no key, and the blanks on either side of the value are
  // not part of it.
  WriteAll(File, "[A]\nk= " + Long + " \n" + Long + "\n");
  TIniFile Ini(File);
  EXPECT_EQ(Ini.ReadString("A", "k", ""), Long);
}

TEST_F(IniFileTest, MillionKeysReadAndWrittenWithoutSlowingDown) {
  constexpr int KeyCount = 1000000;
  std::string Bytes = "[Big]\n";
  for (int i = 0; i < KeyCount; ++i) Bytes += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  const std::string File = Path("big.ini");
  WriteAll(File, Bytes);
  TIniFile Ini(File);
  // About 143000 lookups, with the names in another letter case. If each one searched the section
  // from its start, that would be some 70 thousand million comparisons, so a slow lookup shows up
  // as a test that hardly ends. ASSERT stops at the first wrong value.
  for (int i = 0; i < KeyCount; i += 7)
    ASSERT_EQ(Ini.ReadString("big", "KEY" + std::to_string(i), ""), std::to_string(i));
  // The new keys go behind a million others and the rewrites are spread over the whole section, so
  // both would be slow if each write had to move or scan the lines.
  for (int i = 0; i < 20000; ++i) Ini.WriteString("Big", "New" + std::to_string(i), "n");
  for (int i = 0; i < KeyCount; i += 10) Ini.WriteString("Big", "Key" + std::to_string(i), "changed");
  Ini.UpdateFile();
  // UpdateFile read the file again, so this lists what is on disk now.
  TStringList Keys;
  Ini.ReadSection("Big", Keys);
  // Rewriting the 100000 existing keys adds none, so the count grows only by the 20000 new ones.
  ASSERT_EQ(Keys.Count(), KeyCount + 20000);
  // Indexes start at 0, so this is the first entry after Key999999.
  EXPECT_EQ(Keys[KeyCount], "New0");
  EXPECT_EQ(Ini.ReadString("Big", "Key11", ""), "11");
  const std::string After = ReadAll(File);
  EXPECT_NE(After.find("\nKey10=changed\nKey11=11\n"), std::string::npos);
  EXPECT_NE(After.find("\nKey999999=999999\nNew0=n\n"), std::string::npos);
  EXPECT_TRUE(After.ends_with("\nNew19999=n\n"));
}

}  // namespace
