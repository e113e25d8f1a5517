// Bad input through the whole window (the demonstration form on the scripted
// backend): odd Options.ini files, odd documents, odd file names and odd
// command-line arguments. Each has a clear outcome and loses nothing. The
// layers below test the same inputs one unit at a time.
#include <climits>
#include <random>

#include "FileIO.h"
#include "IniFiles.h"
#include "Session.h"
#include "SysUtils.h"
#include "TextFile.h"

using namespace orvane;

namespace {

using namespace std::string_literals;

class TBadInputTest : public ::testing::Test {
 protected:
  TTempFolder FTemp;  // first: the names below lie in it
  std::string Program = FTemp.Path("app/");
  std::string Docs = FTemp.Path("docs/");
};

// Random bytes without "[" or CR: nothing in them reads as a section, and
// their line breaks are LF.
std::string Garbage(size_t Size, unsigned Seed) {
  std::mt19937_64 Rng(Seed);
  std::string Bytes(Size, '\0');
  for (char& C : Bytes) {
    C = static_cast<char>(Rng());
    if (C == '[' || C == '\r') C = '\n';
  }
  return Bytes;
}

// ---- Options.ini ----
// A 50 MB file and one of a million keys are read and written by the INI
// file's own tests; through the window they would only cost time.

struct TIniCase {
  const char* Name;
  std::function<std::string()> Before;  // what comes before [RecentFiles], which ends the file
  const char* Break;
};

const TIniCase IniCases[] = {
    {"BinaryGarbage", [] { return Garbage(1 << 20, 1) + "\n"; }, "\n"},
    {"NulBytes", [] { return "[Window]\nA=x\0y\n\0\0\n"s; }, "\n"},
    {"ByteOrderMarkAndCrlf", [] { return "\xEF\xBB\xBF; mine\r\n[Window]\r\nA=1\r\n"s; }, "\r\n"},
    {"OneMegabyteLine",
     [] { return "[Window]\nLong=" + std::string(1 << 20, 'x') + "\n" + std::string(1 << 20, 'y') + "\n"; }, "\n"},
};

class TIniInput : public TBadInputTest, public ::testing::WithParamInterface<TIniCase> {};

TEST_P(TIniInput, ListReadAndStoredEveryOtherByteKept) {
  const TIniCase& Case = GetParam();
  const std::string First = Docs + "first.txt";
  const std::string Second = Docs + "second.txt";
  Spit(First, "1");
  Spit(Second, "2");
  const std::string Br = Case.Break;
  const std::string Before = Case.Before();
  Spit(Program + "Options.ini", Before + "[RecentFiles]" + Br + "File0=" + First + Br);
  {
    TSession Session(Program);
    EXPECT_EQ(Session.Form->Orvane->RecentFiles().Strings(), std::vector<std::string>{First});
    Session.Open(Second);
    EXPECT_TRUE(Session.Script->Boxes().empty());
  }
  const std::string After = ReadFileBytes(Program + "Options.ini");
  const std::string Expected = Before + "[RecentFiles]" + Br + "File0=" + Second + Br + "File1=" + First + Br;
  EXPECT_EQ(After.size(), Expected.size());
  EXPECT_TRUE(After == Expected) << "the bytes around the list changed";
  EXPECT_EQ(Entries(Program), std::set<std::string>{"Options.ini"});
}

INSTANTIATE_TEST_SUITE_P(Ini, TIniInput, ::testing::ValuesIn(IniCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TBadInputTest, UnreadableOptionsIniIsNeverWrittenOver) {
  const std::string Ini = Program + "Options.ini";
  const std::string Doc = Docs + "doc.txt";
  Spit(Doc, "text");
  Spit(Ini, "[RecentFiles]\nFile0=" + Doc + "\n");
  ::chmod(Ini.c_str(), 0600);
  ::chmod(Program.c_str(), 0777);
  const TChildResult Child = RunInChild({.AsNobody = true}, [&] {
    TSession Session(Program);
    const size_t Loaded = Session.Form->Orvane->RecentFiles().Count();
    Session.Open(Doc);
    return "loaded=" + std::to_string(Loaded) + "\nboxes=" + std::to_string(Session.Script->Boxes().size()) + "\n";
  });
  if (!Child.Ran) GTEST_SKIP() << "needs root and a 'nobody' user to make a file unreadable";
  ASSERT_EQ(Child.ExitCode, 0) << "signal " << Child.Signal;
  EXPECT_EQ(Child.Report, "loaded=0\nboxes=0\n");
  EXPECT_EQ(Slurp(Ini), "[RecentFiles]\nFile0=" + Doc + "\n");
  EXPECT_EQ(Entries(Program), std::set<std::string>{"Options.ini"});
}

// ---- Documents ----

struct TDocumentCase {
  const char* Name;
  std::function<std::string()> Bytes;
};

const TDocumentCase DocumentCases[] = {
    {"NotUtf8", [] { return "caf\xE9 cr\xE8me\r\n\xFF\xFE"s; }},
    {"NulBytes", [] { return "a\0b\n\0\n"s; }},
    {"TenMegabyteLine", [] { return std::string(10 << 20, 'x'); }},
    {"CrOnly", [] { return "one\rtwo\r\rthree"s; }},
    {"MixedBreaks", [] { return "crlf\r\nlf\ncr\rcrcrlf\r\r\n\n"s; }},
    {"Windows1252", [] { return "\x93quoted\x94 \x80 \x81\x8D\x8F\x90\x9D\r\n"s; }},
    {"Utf16WithMark", [] { return "\xFF\xFEh\0i\0\r\0\n\0\x3D\xD8\x00\xDE\n\0"s; }},
    {"Utf16Broken", [] { return "\xFE\xFF\xD8\x3D\0x"s; }},
    {"Binary", [] {
       std::string Bytes;
       for (int i = 0; i < 4096; ++i) Bytes += static_cast<char>((i * 7919) >> 3);
       return Bytes;
     }},
    {"Empty", [] { return ""s; }},
};

class TDocumentInput : public TBadInputTest, public ::testing::WithParamInterface<TDocumentCase> {};

TEST_P(TDocumentInput, OpensAndSavesBackTheSameBytes) {
  const std::string Bytes = GetParam().Bytes();
  const std::string Doc = Docs + "doc.txt";
  Spit(Doc, Bytes);
  TSession Session(Program);
  Session.Open(Doc);
  EXPECT_EQ(Session.Form->Caption(), "TOrvane - doc");
  EXPECT_TRUE(Session.Form->Memo1->Text() == DecodeText(Bytes).Text);
  EXPECT_FALSE(Session.Form->Orvane->FileChanged);
  // Written over by another program: the save asks, and Yes writes what
  // the window holds, not what the file now holds.
  Spit(Doc, Bytes + "changed elsewhere");
  Session.Script->AnswerBox(IDYES);
  Session.Form->Orvane->SaveFile();
  EXPECT_TRUE(ReadFileBytes(Doc) == Bytes) << "an unedited open and save changed the bytes";
  ASSERT_EQ(Session.Script->Boxes().size(), 1u);
  EXPECT_EQ(Session.Script->Boxes()[0].Text, Format(Session.Form->Orvane->FileOnDiskChangedString, Doc));
}

INSTANTIATE_TEST_SUITE_P(Documents, TDocumentInput, ::testing::ValuesIn(DocumentCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TBadInputTest, FileThatVanishedAfterTheDialogIsNotFoundAndTheTextStays) {
  const std::string Doc = Docs + "gone %s.txt";
  Spit(Doc, "x");
  TSession Session(Program);
  Session.Form->Memo1->SetText("unsaved");
  fs::remove(Doc);
  Session.Script->AnswerBox(IDNO);  // the question about the changed text
  Session.Open(Doc);
  ASSERT_EQ(Session.Script->Boxes().size(), 2u);
  EXPECT_EQ(Session.Script->Boxes()[1].Text, "File " + Doc + " not found.");
  EXPECT_EQ(Session.Form->Memo1->Text(), "unsaved");
  EXPECT_TRUE(Session.Form->Orvane->FileChanged);
}

// ---- File names ----

const char* const FileNames[] = {
    "with spaces.txt", "fish & chips.txt", "100%s.txt", "two\nlines.txt", "  leading blanks.txt", "caf\xE9.txt",
};

TEST_F(TBadInputTest, AwkwardFileNamesOpenSaveAndAreRemembered) {
  std::vector<std::string> Stored;
  {
    TSession Session(Program);
    Session.Form->Edit1->SetText("10");  // MaxList: room for every name
    for (const char* Name : FileNames) {
      SCOPED_TRACE(Name);
      const std::string Doc = Docs + Name;
      Spit(Doc, "old");
      Session.Open(Doc);
      EXPECT_EQ(Session.Form->Caption(), CaptionFor(Doc));
      Session.Form->Memo1->SetText("new");
      Session.Form->Orvane->SaveFile();
      EXPECT_EQ(ReadFileBytes(Doc), "new");
      EXPECT_FALSE(Session.Form->Orvane->FileChanged);
      // A name with a line break can't stand on an INI line and is left out.
      if (Doc.find('\n') == std::string::npos) Stored.insert(Stored.begin(), Doc);
    }
    EXPECT_TRUE(Session.Script->Boxes().empty());
  }
  EXPECT_EQ(Entries(Program), std::set<std::string>{"Options.ini"});
  TIniFile Ini(Program + "Options.ini");
  std::vector<std::string> Read;
  for (size_t i = 0; i < Stored.size() + 1; ++i)
    Read.push_back(Ini.ReadString("RecentFiles", "File" + std::to_string(i), ""));
  Stored.push_back("");
  EXPECT_EQ(Read, Stored);
}

// ---- Command-line arguments ----

TEST_F(TBadInputTest, UnusableStartFileGivesANewDocumentSilently) {
  const std::string Folder = Docs + "folder/";
  fs::create_directories(Folder);
  std::string Long = Docs;
  while (Long.size() < 2 * PATH_MAX) Long += std::string(200, 'd') + "/";
  const std::string Arguments[] = {Folder, Docs + "missing.txt", "", Long + "x.txt"};
  for (const std::string& Argument : Arguments) {
    SCOPED_TRACE(Argument.substr(0, 80));
    TSession Session(Program, {Argument});
    EXPECT_EQ(Session.Form->Caption(), "TOrvane - New File");
    EXPECT_EQ(Session.Form->Memo1->Text(), "");
    EXPECT_TRUE(Session.Form->Orvane->IsNewFile());
    EXPECT_TRUE(Session.Script->Boxes().empty());
  }
}

}  // namespace
