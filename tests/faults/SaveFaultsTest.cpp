// Every write the program makes, made to fail: a document save (the user is
// told, the text stays changed) and Options.ini at exit (the program ends
// normally). Each time the old file stays whole and no temporary file is left.
// A document with a second name, and any file its user may write in a folder
// they may not (Options.ini as a document), is written in place: there a
// failure known in advance (a full disk, the file size limit) still keeps the
// old bytes, and one that comes part way (a failing disk) is reported as a
// damaged file.
#include <ostream>

#include "Session.h"
#include "SysUtils.h"

using namespace orvane;

namespace {

constexpr rlim_t SizeLimit = 4096;
const std::string OldDocument = "old text\nsecond line\n";
// Larger than the file-size limit and than the small disk.
const std::string NewText = std::string(3 * 512 * 1024, 'n') + "\n";

enum class TFault {
  FileSizeLimit,
  ReadOnlyFolder,
  TargetIsAFolder,
  FolderRemoved,
  DiskFull,
  ReadOnlyFile,         // mode 0444 in a folder its user may write
  FsyncFails,           // the new file's flush, as a failing disk reports it
  CloseFails,           // the new file's close, as NFS reports a failed flush
  WriteFails,           // every write to the new file, as a failing disk reports it
  DiskFullNoFallocate,  // a full disk on a file system that can't reserve room
};

struct TFaultCase {
  const char* Name;
  TFault Fault;
  bool InPlace = false;  // the document has a second name, so it is written in place
};

void PrintTo(const TFaultCase& Case, std::ostream* Os) { *Os << Case.Name; }

const TFaultCase FaultCases[] = {
    {"FileSizeLimit", TFault::FileSizeLimit},
    {"ReadOnlyFolder", TFault::ReadOnlyFolder},
    {"TargetIsAFolder", TFault::TargetIsAFolder},
    {"FolderRemoved", TFault::FolderRemoved},
    {"DiskFull", TFault::DiskFull},
};

// Faults of a document save only.
const TFaultCase DocumentOnlyCases[] = {
    {"FsyncFails", TFault::FsyncFails},
    {"CloseFails", TFault::CloseFails},
    {"WriteFails", TFault::WriteFails},
    {"InPlaceFileSizeLimit", TFault::FileSizeLimit, true},
    {"InPlaceDiskFull", TFault::DiskFull, true},
    {"InPlaceDiskFullNoFallocate", TFault::DiskFullNoFallocate, true},
    {"InPlaceWriteFails", TFault::WriteFails, true},
    {"InPlaceFsyncFails", TFault::FsyncFails, true},
    {"InPlaceCloseFails", TFault::CloseFails, true},
};

std::vector<TFaultCase> OptionsFaultCases() {
  std::vector<TFaultCase> Cases(std::begin(FaultCases), std::end(FaultCases));
  Cases.push_back({"ReadOnlyFile", TFault::ReadOnlyFile});
  return Cases;
}

std::vector<TFaultCase> DocumentFaultCases() {
  std::vector<TFaultCase> Cases = OptionsFaultCases();
  Cases.insert(Cases.end(), std::begin(DocumentOnlyCases), std::end(DocumentOnlyCases));
  return Cases;
}

// The child got going and ended by itself, neither killed nor failing.
void ExpectEndedWell(const TChildResult& Child) {
  ASSERT_TRUE(Child.Ran) << "could not set up the child";
  ASSERT_EQ(Child.Signal, 0) << "the program died of signal " << Child.Signal;
  ASSERT_EQ(Child.ExitCode, 0);
}

class TFaultTest : public ::testing::TestWithParam<TFaultCase> {
 protected:
  TFault Fault() const { return GetParam().Fault; }
  bool InPlace() const { return GetParam().InPlace; }
  bool DiskFull() const { return Fault() == TFault::DiskFull || Fault() == TFault::DiskFullNoFallocate; }
  // The second name of a document written in place.
  static std::string LinkOf(const std::string& Target) { return Target + ".link"; }

  TChildOptions ChildOptions() const {
    TChildOptions Options;
    Options.AsNobody = Fault() == TFault::ReadOnlyFolder || Fault() == TFault::ReadOnlyFile;
    Options.FileSizeLimit = Fault() == TFault::FileSizeLimit ? SizeLimit : 0;
    return Options;
  }

  // Readies Folder (holding Target) for the fault before the child starts:
  // what needs root is done here.
  // TargetMode: a file the folder's owner may still write is saved in
  // place, by design.
  void Prepare(const std::string& Folder, const std::string& Target, const std::string& Old, mode_t TargetMode) {
    Spit(Target, Old);
    if (DiskFull()) {
      if (!FTemp.MountSmallDisk(Folder, "1m")) GTEST_SKIP() << "can't mount a small tmpfs here for a full disk";
      Spit(Target, Old);
    }
    if (InPlace()) fs::create_hard_link(Target, LinkOf(Target));
    if (DiskFull()) FillDisk(Folder);
    if (Fault() == TFault::ReadOnlyFolder || Fault() == TFault::ReadOnlyFile) {
      if (!CanRunAsNobody()) GTEST_SKIP() << "needs root and a 'nobody' user to take rights away from a user";
      ::chown(Folder.c_str(), NobodyUid(), NobodyGid());
      ::chown(Target.c_str(), NobodyUid(), NobodyGid());
      ::chmod(Target.c_str(), TargetMode);
      ::chmod(Folder.c_str(), Fault() == TFault::ReadOnlyFolder ? 0555 : 0755);
    }
  }

  // The fault comes from the system itself: nothing the program can do
  // afterwards in this child writes a file.
  bool BreaksTheSystem() const {
    return Fault() == TFault::FsyncFails || Fault() == TFault::CloseFails || Fault() == TFault::WriteFails;
  }

  // Where the old bytes can be gone: written in place, with the failure
  // only part way.
  bool Damages() const { return InPlace() && BreaksTheSystem(); }

  long FailingCall() const {
    switch (Fault()) {
      case TFault::FsyncFails: return SYS_fsync;
      case TFault::CloseFails: return SYS_close;
      default: return SYS_write;
    }
  }

  // In the child, after the file was read and before it is written.
  void Break(const std::string& Folder, const std::string& Target) const {
    if (Fault() == TFault::TargetIsAFolder) {
      fs::remove(Target);
      fs::create_directory(Target);
      Spit(Target + "/inside", "kept");
    }
    if (Fault() == TFault::FolderRemoved) fs::remove_all(Folder);
    if (BreaksTheSystem() && !FailSyscallFrom(FailingCall(), NextFreeFd(), EIO)) ::_exit(100);
    if (Fault() == TFault::DiskFullNoFallocate && !FailSyscallFrom(SYS_fallocate, NextFreeFd(), EOPNOTSUPP))
      ::_exit(100);
  }

  // What stands at Target afterwards is what stood there before the fault.
  void ExpectOldStateKept(const std::string& Folder, const std::string& Target, const std::string& Old) const {
    switch (Fault()) {
      case TFault::TargetIsAFolder:
        EXPECT_EQ(Slurp(Target + "/inside"), "kept");
        EXPECT_EQ(Entries(Target), std::set<std::string>{"inside"});
        break;
      case TFault::FolderRemoved: break;
      default:
        if (Damages()) break;
        EXPECT_EQ(Slurp(Target), Old);
        if (InPlace()) {
          EXPECT_EQ(Slurp(LinkOf(Target)), Old);
        }
    }
    std::set<std::string> Left = Entries(Folder);
    Left.erase("filler");
    std::set<std::string> Expected{ExtractFileName(Target)};
    if (InPlace()) Expected.insert(ExtractFileName(LinkOf(Target)));
    if (Fault() != TFault::FolderRemoved) {
      EXPECT_EQ(Left, Expected);
    }
  }

  TTempFolder FTemp;
};

// ---- A document save ----

class TDocumentSaveFault : public TFaultTest {};

TEST_P(TDocumentSaveFault, OldFileWholeUserToldTextKept) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's runtime probes memory with write() and stops the program
  // when that fails with anything but EFAULT: a failing write can't be shown
  // to it. The row runs in every build without the sanitizers.
  if (Fault() == TFault::WriteFails) GTEST_SKIP() << "write() can't fail under AddressSanitizer";
#endif
  const std::string Program = FTemp.Path("app/");
  const std::string Docs = FTemp.Path("docs/");
  const std::string Rescue = FTemp.Path("rescue/");
  ::chmod(Rescue.c_str(), 0777);
  const std::string Doc = Docs + "letter.txt";
  Prepare(Docs, Doc, OldDocument, 0444);
  if (IsSkipped()) return;

  const TChildResult Child = RunInChild(ChildOptions(), [&] {
    TSession Session(Program);
    Session.Open(Doc);
    Session.Form->Memo1->SetText(NewText);
    Break(Docs, Doc);
    Session.Script->ClearRecords();
    Session.Form->Orvane->SaveFile();
    std::string Report;
    for (const auto& Box : Session.Script->Boxes())
      Report += "box=" + Box.Text + "\nicon=" + std::to_string(Box.Flags & MB_ICONMASK) + "\n";
    Report += "boxes=" + std::to_string(Session.Script->Boxes().size()) + "\n";
    Report += "changed=" + std::to_string(Session.Form->Orvane->FileChanged) + "\n";
    Report += "kept=" + std::to_string(Session.Form->Memo1->Text() == NewText) + "\n";
    if (BreaksTheSystem()) return Report + "rescued=1\n";
    // The program goes on: the text can still be saved somewhere else.
    const rlimit NoLimit{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &NoLimit);
    Session.Script->AnswerDialog(Rescue + "letter.txt");
    Session.Form->Orvane->SaveFileAs();
    Report += "rescued=" + std::to_string(Slurp(Rescue + "letter.txt") == NewText) + "\n";
    return Report;
  });
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWell(Child));
  auto Report = ParseReport(Child.Report);
  EXPECT_EQ(Report["boxes"], "1") << Child.Report;
  EXPECT_TRUE(Report["box"].starts_with("Cannot create file " + Doc + ". ")) << Report["box"];
  if (Fault() == TFault::ReadOnlyFile) {
    EXPECT_EQ(Report["box"], "Cannot create file " + Doc + ". " + SysErrorMessage(EACCES));
  }
  // A failure found before the first old byte is overwritten says only why.
  if (BreaksTheSystem() || InPlace()) {
    const int Err = BreaksTheSystem() ? EIO : Fault() == TFault::FileSizeLimit ? EFBIG : ENOSPC;
    EXPECT_EQ(Report["box"],
              "Cannot create file " + Doc + ". " + SysErrorMessage(Err) +
                  (Damages() ? ". The file on disk is now damaged; the text is still in the window, unsaved." : ""));
  }
  EXPECT_EQ(Report["icon"], std::to_string(MB_ICONERROR));
  EXPECT_EQ(Report["changed"], "1");
  EXPECT_EQ(Report["kept"], "1");
  EXPECT_EQ(Report["rescued"], "1");
  ExpectOldStateKept(Docs, Doc, OldDocument);
}

INSTANTIATE_TEST_SUITE_P(Faults, TDocumentSaveFault, ::testing::ValuesIn(DocumentFaultCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- A large save without a thread for its writes ----

// A large document's bytes are written by a thread of the save's own. Where
// the system gives no thread, the save writes them itself: the document is
// saved all the same, and no one is told of anything.
TEST(LargeSaveFault, WithoutAThreadForItsWritesALargeDocumentIsSavedAllTheSame) {
  TTempFolder Temp;
  const std::string Program = Temp.Path("app/");
  const std::string Doc = Temp.Path("docs/") + "large.txt";
  Spit(Doc, OldDocument);
  std::string Large;
  for (int i = 0; Large.size() < (40u << 20); ++i) Large += "line " + std::to_string(i) + " of a large document\n";
  const TChildResult Child = RunInChild({}, [&] {
    TSession Session(Program);
    Session.Open(Doc);
    Session.Form->Memo1->SetText(Large);
    if (!FailSyscallFrom(SYS_clone3, 0, EAGAIN) || !FailSyscallFrom(SYS_clone, 0, EAGAIN)) ::_exit(100);
    Session.Script->ClearRecords();
    Session.Form->Orvane->SaveFile();
    return "boxes=" + std::to_string(Session.Script->Boxes().size()) +
           "\nchanged=" + std::to_string(Session.Form->Orvane->FileChanged) + "\n";
  });
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWell(Child));
  auto Report = ParseReport(Child.Report);
  EXPECT_EQ(Report["boxes"], "0") << Child.Report;
  EXPECT_EQ(Report["changed"], "0");
  EXPECT_TRUE(Slurp(Doc) == Large);
}

// ---- Options.ini at exit ----

class TOptionsAtExitFault : public TFaultTest {};

TEST_P(TOptionsAtExitFault, OldFileWholeProgramEnds) {
  const std::string Program = FTemp.Path("app/");
  const std::string Docs = FTemp.Path("docs/");
  const std::string Ini = Program + "Options.ini";
  const std::string First = Docs + "first.txt";
  const std::string Second = Docs + "second.txt";
  Spit(First, "1");
  Spit(Second, "2");
  // Longer than the file-size limit, so that the rewrite can't fit under it.
  const std::string OldIni =
      "; kept by hand\r\n[Window]\r\nNote=" + std::string(6000, 'w') + "\r\n[RecentFiles]\r\nFile0=" + First + "\r\n";
  Prepare(Program, Ini, OldIni, Fault() == TFault::ReadOnlyFile ? 0444 : 0644);
  if (IsSkipped()) return;

  const TChildResult Child = RunInChild(ChildOptions(), [&] {
    std::string Report;
    {
      TSession Session(Program);
      Report += "loaded=" + std::to_string(Session.Form->Orvane->RecentFiles().Count()) + "\n";
      Session.Open(Second);
      Break(Program, Ini);
      Session.End();
    }
    Report += "ended=1\n";
    return Report;
  });
  ASSERT_NO_FATAL_FAILURE(ExpectEndedWell(Child));
  auto Report = ParseReport(Child.Report);
  EXPECT_EQ(Report["loaded"], "1") << Child.Report;
  EXPECT_EQ(Report["ended"], "1") << Child.Report;
  if (Fault() == TFault::FolderRemoved) {
    // The folder is made again for the list; nothing else was there to keep.
    if (fs::exists(Ini)) {
      EXPECT_EQ(Slurp(Ini), "[RecentFiles]\nFile0=" + Second + "\nFile1=" + First + "\n");
    }
    return;
  }
  if (Fault() == TFault::ReadOnlyFolder) {
    // Not a fault for a file its user may write: the list is stored in place.
    EXPECT_EQ(Slurp(Ini), OldIni.substr(0, OldIni.find("File0=")) + "File0=" + Second + "\r\nFile1=" + First + "\r\n");
    EXPECT_EQ(Entries(Program), std::set<std::string>{"Options.ini"});
    return;
  }
  ExpectOldStateKept(Program, Ini, OldIni);
}

INSTANTIATE_TEST_SUITE_P(Faults, TOptionsAtExitFault, ::testing::ValuesIn(OptionsFaultCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
