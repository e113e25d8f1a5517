#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Forms.h"
#include "MainFrm.h"
#include "ScriptedBackend.h"
#include "SysUtils.h"

using namespace orvane;

namespace fs = std::filesystem;

// The process a fault case runs its program in, while it runs, and the small
// disk it mounted: the case's time limit (TimeLimit.cpp) ends and removes
// them with the case.
inline std::atomic<pid_t> RunningChild{0};
inline char MountedDisk[4096];

inline std::string Slurp(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

inline void Spit(const std::string& Path, const std::string& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

// A fresh temporary folder, removed with everything in it. Open to all, so
// that a child running as nobody reaches what a test puts inside.
class TTempFolder {
 public:
  explicit TTempFolder(const fs::path& Base = fs::temp_directory_path()) {
    std::string Template = (Base / "quillmere-faults-XXXXXX").string();
    if (!::mkdtemp(Template.data())) throw std::runtime_error("mkdtemp failed");
    ::chmod(Template.c_str(), 0755);
    FPath = Template + "/";
  }
  ~TTempFolder() {
    std::error_code Ec;
    for (const auto& E : fs::recursive_directory_iterator(FPath, Ec))
      if (E.is_directory(Ec) && !E.is_symlink(Ec)) ::chmod(E.path().c_str(), 0755);
    for (const std::string& Mount : FMounts) ::umount2(Mount.c_str(), MNT_DETACH);
    MountedDisk[0] = '\0';
    fs::remove_all(FPath, Ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // Name inside the folder; a trailing "/" makes a sub-folder, created here.
  std::string Path(const std::string& Name) const {
    if (Name.ends_with('/')) fs::create_directories(FPath + Name);
    return FPath + Name;
  }

  // A small tmpfs over Folder, for a disk that fills up; false where the
  // machine doesn't allow mounts.
  bool MountSmallDisk(const std::string& Folder, const char* Size) {
    const std::string Options = std::string("size=") + Size + ",mode=0755";
    if (::mount("tmpfs", Folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options.c_str()) != 0) return false;
    FMounts.push_back(Folder);
    std::snprintf(MountedDisk, sizeof MountedDisk, "%s", Folder.c_str());
    return true;
  }

 private:
  std::string FPath;
  std::vector<std::string> FMounts;
};

// The names in a folder, so that a left-over temporary file shows up.
inline std::set<std::string> Entries(const std::string& Folder) {
  std::set<std::string> Names;
  std::error_code Ec;
  for (const auto& E : fs::directory_iterator(Folder, Ec)) Names.insert(E.path().filename().string());
  return Names;
}

// Fills the disk Folder lies on until nothing more fits.
inline void FillDisk(const std::string& Folder) {
  std::ofstream Out(Folder + "filler", std::ios::binary);
  const std::string Block(4096, 'f');
  while (Out.write(Block.data(), Block.size())) Out.flush();
}

// From now on, in this process, system call Nr fails with Err for every
// file descriptor numbered FirstFd or higher, without doing anything: a
// seccomp filter, so that no library call can get round it. Meant for a
// forked child. FirstFd is the lowest free descriptor (see NextFreeFd), so
// that the files the code under test opens afterwards are the ones hit.
// False where the system refuses the filter.
inline bool FailSyscallFrom(long Nr, int FirstFd, int Err) {
#if defined(__x86_64__)
  constexpr uint32_t Arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t Arch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  sock_filter Filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(Nr), 0, 3),
      // The descriptor is an int: the low half of the first argument.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, static_cast<uint32_t>(FirstFd), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(Err) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog Program{static_cast<unsigned short>(std::size(Filter)), Filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) == 0;
}

// The descriptor the next open() will get.
inline int NextFreeFd() {
  const int Fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (Fd >= 0) ::close(Fd);
  return Fd;
}

struct TChildOptions {
  bool AsNobody = false;
  rlim_t FileSizeLimit = 0;  // none when 0; SIGXFSZ is then ignored, as the program does
};

struct TChildResult {
  bool Ran = false;   // false: the child couldn't be set up as asked (no nobody here)
  int ExitCode = -1;  // -1 when it died of a signal
  int Signal = 0;
  std::string Report;  // what Body returned
};

inline bool CanRunAsNobody() { return ::geteuid() == 0 && ::getpwnam("nobody") && ::getgrnam("nogroup"); }

inline uid_t NobodyUid() { return ::getpwnam("nobody")->pw_uid; }
inline gid_t NobodyGid() { return ::getgrnam("nogroup")->gr_gid; }

// Runs Body in a forked child under Options and hands back the text it
// returned: root ignores permissions and a file-size limit is for the whole
// process, so this is how a test sees them apply.
inline TChildResult RunInChild(const TChildOptions& Options, const std::function<std::string()>& Body) {
  TChildResult Result;
  if (Options.AsNobody && !CanRunAsNobody()) return Result;
  const uid_t Uid = Options.AsNobody ? NobodyUid() : 0;
  const gid_t Gid = Options.AsNobody ? NobodyGid() : 0;
  int Pipe[2];
  if (::pipe(Pipe) != 0) return Result;
  const pid_t Pid = ::fork();
  if (Pid == 0) {
    // Pipe[0] stays open in the child, so that no descriptor below the
    // report's comes free: the faults hit only descriptors opened after.
    if (Options.AsNobody && (::setgroups(0, nullptr) != 0 || ::setgid(Gid) != 0 || ::setuid(Uid) != 0)) ::_exit(100);
    if (Options.FileSizeLimit) {
      std::signal(SIGXFSZ, SIG_IGN);
      // Only the soft limit, so that the child may lift it again.
      const rlimit Limit{Options.FileSizeLimit, RLIM_INFINITY};
      if (::setrlimit(RLIMIT_FSIZE, &Limit) != 0) ::_exit(100);
    }
    std::string Out;
    try {
      Out = Body();
    } catch (const std::exception& E) {
      Out = std::string("raised=") + E.what() + "\n";
    }
    const char* P = Out.data();
    for (size_t Left = Out.size(); Left > 0;) {
      const ssize_t N = ::write(Pipe[1], P, Left);
      if (N <= 0) ::_exit(101);
      P += N;
      Left -= static_cast<size_t>(N);
    }
    ::_exit(0);
  }
  ::close(Pipe[1]);
  RunningChild = Pid;
  char Buf[4096];
  for (ssize_t N; (N = ::read(Pipe[0], Buf, sizeof Buf)) > 0;) Result.Report.append(Buf, static_cast<size_t>(N));
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Pid, &Status, 0);
  RunningChild = 0;
  if (WIFEXITED(Status) && WEXITSTATUS(Status) == 100) return Result;
  Result.Ran = true;
  if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
  if (WIFSIGNALED(Status)) Result.Signal = WTERMSIG(Status);
  return Result;
}

// "name=value" lines of a child's report; a name given twice keeps the last.
inline std::map<std::string, std::string> ParseReport(const std::string& Report) {
  std::map<std::string, std::string> Values;
  size_t Pos = 0;
  while (Pos < Report.size()) {
    size_t End = Report.find('\n', Pos);
    if (End == std::string::npos) End = Report.size();
    const std::string Line = Report.substr(Pos, End - Pos);
    const size_t Eq = Line.find('=');
    if (Eq != std::string::npos) Values[Line.substr(0, Eq)] = Line.substr(Eq + 1);
    Pos = End + 1;
  }
  return Values;
}

// The demonstration window on the scripted backend, shown, as the program
// runs it with ProgramFolder as its own folder (Options.ini lies there).
class TSession {
 public:
  explicit TSession(const std::string& ProgramFolder, const std::vector<std::string>& Params = {}) {
    auto Scripted = std::make_unique<TScriptedBackend>();
    Script = Scripted.get();
    SetBackend(std::move(Scripted));
    std::vector<std::string> CommandLine{ProgramFolder + "quillmere"};
    CommandLine.insert(CommandLine.end(), Params.begin(), Params.end());
    SetCommandLine(CommandLine);
    App = std::make_unique<TApplication>();
    App->SetTitle("Quillmere");
    App->CreateForm(Form);
    // Not the fallback beside the user's configuration: the tests put it here.
    Form->Orvane->IniPath = ProgramFolder;
    Form->Show();
  }
  ~TSession() { End(); }
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  // Frees the window; its component stores the recent list.
  void End() {
    App.reset();
    Form = nullptr;
    SetBackend(nullptr);
    Script = nullptr;
  }

  void Open(const std::string& FileName) {
    Script->AnswerDialog(FileName);
    Form->Orvane->OpenFile();
  }

  TScriptedBackend* Script = nullptr;
  std::unique_ptr<TApplication> App;
  TMainForm* Form = nullptr;
};
