#include "SysUtils.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

std::string Format(const std::string& Fmt, const std::string& Arg) {
  std::string Result;
  Result.reserve(Fmt.size() + Arg.size());
  for (size_t i = 0; i < Fmt.size(); ++i) {
    if (Fmt[i] != '%') {
      Result += Fmt[i];
      continue;
    }
    const char Next = i + 1 < Fmt.size() ? Fmt[i + 1] : '\0';
    if (Next == 's')
      Result += Arg;
    else if (Next == '%')
      Result += '%';
    else
      throw EFormatError("Format '" + Fmt + "' invalid or incompatible with argument");
    ++i;
  }
  return Result;
}

int32_t StrToInt(const std::string& S) {
  // Blanks around the number are tolerated, as a user retyping a value expects.
  size_t Begin = S.find_first_not_of(" \t");
  size_t End = S.find_last_not_of(" \t");
  int32_t Value = 0;
  if (Begin != std::string::npos) {
    const char* First = S.data() + Begin;
    const char* Last = S.data() + End + 1;
    if (*First == '+' && Last - First > 1 && First[1] != '-') ++First;
    auto [Ptr, Ec] = std::from_chars(First, Last, Value, 10);
    if (Ec == std::errc() && Ptr == Last) return Value;
  }
  throw EConvertError("'" + S + "' is not a valid integer value");
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

namespace {
std::vector<std::string>& CommandLine() {
  static std::vector<std::string> Args;
  return Args;
}
}  // namespace

void SetCommandLine(std::vector<std::string> Args) { CommandLine() = std::move(Args); }

int ParamCount() {
  const auto& Args = CommandLine();
  return Args.empty() ? 0 : static_cast<int>(Args.size()) - 1;
}

std::string ParamStr(int Index) {
  const auto& Args = CommandLine();
  if (Index < 0 || static_cast<size_t>(Index) >= Args.size()) return {};
  return Args[static_cast<size_t>(Index)];
}

std::string ExecutablePath() {
  std::error_code Ec;
  auto Path = std::filesystem::read_symlink("/proc/self/exe", Ec);
  return Ec ? std::string() : Path.string();
}

bool FileExists(const std::string& FileName) {
  struct stat St {};
  return !FileName.empty() && ::stat(FileName.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

bool DirectoryExists(const std::string& Name) {
  struct stat St {};
  return !Name.empty() && ::stat(Name.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool IsFolderWritable(const std::string& Folder) {
  return !Folder.empty() && ::access(Folder.c_str(), W_OK | X_OK) == 0;
}

bool ForceDirectories(const std::string& Folder) {
  if (Folder.empty()) return false;
  std::error_code Ec;
  std::filesystem::create_directories(Folder, Ec);
  return DirectoryExists(Folder);
}

std::string UserConfigFolder() {
  std::string Folder;
  if (const char* Xdg = std::getenv("XDG_CONFIG_HOME"); Xdg && Xdg[0] == PathDelim) {
    Folder = Xdg;
  } else {
    const char* Home = std::getenv("HOME");
    if (!Home || Home[0] != PathDelim) {
      const passwd* Entry = ::getpwuid(::getuid());
      Home = Entry ? Entry->pw_dir : nullptr;
    }
    if (!Home || Home[0] != PathDelim) return {};
    Folder = std::string(Home) + "/.config";
  }
  if (Folder.back() != PathDelim) Folder += PathDelim;
  return Folder;
}

std::string ExtractFilePath(const std::string& FileName) {
  const auto Pos = FileName.rfind(PathDelim);
  return Pos == std::string::npos ? std::string() : FileName.substr(0, Pos + 1);
}

std::string ExtractFileName(const std::string& FileName) {
  const auto Pos = FileName.rfind(PathDelim);
  return Pos == std::string::npos ? FileName : FileName.substr(Pos + 1);
}

std::string ExpandFileName(const std::string& FileName) {
  if (FileName.empty()) return FileName;
  std::error_code Ec;
  auto Abs = std::filesystem::absolute(FileName, Ec);
  return Ec ? FileName : Abs.lexically_normal().string();
}

bool FileSystemIgnoresCase() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  return false;
#endif
}

std::string SysErrorMessage(int Errno) { return std::strerror(Errno); }
