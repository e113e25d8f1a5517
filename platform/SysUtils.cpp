/*
 * Gives the program its small conversions and lookups: formatted text, numbers and times, the
 * command line, file names and folders. File system calls take an error code, so a failure comes
 * back as an empty, false or unchanged result, while a bad format or number raises an exception.
 * The command line is the one state kept here: ParamCount and ParamStr find nothing until
 * SetCommandLine has run.
 */
#include "SysUtils.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "FileIO.h"

namespace orvane {

// In one pass, %s takes the next argument and %% gives one percent sign: "%s: 50%%" with "a" gives
// "a: 50%". Arguments are copied unscanned, so a percent sign in one stays as it is. A lone % at
// the end raises EFormatError; arguments left over are ignored.
std::string Format(const std::string& Fmt, std::initializer_list<std::string_view> Args) {
  std::string Result;
  Result.reserve(Fmt.size() + 64);
  auto Next = Args.begin();
  for (size_t i = 0; i < Fmt.size(); ++i) {
    if (Fmt[i] != '%') {
      Result += Fmt[i];
      continue;
    }
    const char After = i + 1 < Fmt.size() ? Fmt[i + 1] : '\0';
    if (After == 's' && Next != Args.end()) {
      Result += *Next++;
    } else if (After == '%') {
      Result += '%';
    } else {
      // Another placeholder, or one %s more than there are arguments, asks
      // for an argument there is not.
      throw EFormatError("Format '" + Fmt + "' invalid or incompatible with argument");
    }
    ++i;
  }
  return Result;
}

std::string Format(const std::string& Fmt, const std::string& Arg) { return Format(Fmt, {std::string_view(Arg)}); }

// Ns is cut to whole seconds and shown as local time in the locale's form. A time localtime_r
// can't convert comes out as its number of seconds.
std::string DateTimeText(int64_t Ns) {
  const time_t Seconds = static_cast<time_t>(Ns / 1000000000);
  struct tm Local {};
  if (!localtime_r(&Seconds, &Local)) return IntToStr(Ns / 1000000000);
  char Text[128];
  const size_t Length = std::strftime(Text, sizeof Text, "%x %X", &Local);
  return std::string(Text, Length);
}

int32_t StrToInt(const std::string& S) {
  const char* First = S.data();
  const char* Last = S.data() + S.size();
  // from_chars takes a minus sign but no plus sign; a sign alone, or two, is no number.
  if (First != Last && *First == '+' && Last - First > 1 && First[1] >= '0' && First[1] <= '9') ++First;
  int32_t Value = 0;
  auto [Ptr, Ec] = std::from_chars(First, Last, Value, 10);
  // Ptr must reach the end, so "12a" is refused, as are an empty text and a number beyond 32 bits.
  if (First != Last && Ec == std::errc() && Ptr == Last) return Value;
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

// Entry 0 isn't counted: three entries give 2, and an empty list gives 0 rather than -1.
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

bool FileExists(const std::string& FileName) { return FileKindOf(FileName) == TFileKind::File; }

bool PathExists(const std::string& Name) { return FileKindOf(Name) != TFileKind::None; }

bool DirectoryExists(const std::string& Name) { return FileKindOf(Name) == TFileKind::Folder; }

bool IsFolderWritable(const std::string& Folder) { return FolderWritable(Folder); }

// The folder itself is checked rather than Ec, so one that was there already counts as success.
bool ForceDirectories(const std::string& Folder) {
  if (Folder.empty()) return false;
  std::error_code Ec;
  std::filesystem::create_directories(Folder, Ec);
  return DirectoryExists(Folder);
}

std::string UserConfigFolder() {
  std::string Folder;
  // A relative XDG_CONFIG_HOME is passed over as if unset.
  if (const char* Xdg = std::getenv("XDG_CONFIG_HOME"); Xdg && Xdg[0] == PathDelim) {
    Folder = Xdg;
  } else {
    const std::string Home = HomeFolder();
    if (Home.empty()) return {};
    Folder = Home + "/.config";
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

// Resolves ".." in the text alone: "/a/link/../b" becomes "/a/b" even where link leads elsewhere.
// AbsoluteFileName keeps the "..".
std::string ExpandFileName(const std::string& FileName) {
  if (FileName.empty()) return FileName;
  std::error_code Ec;
  auto Abs = std::filesystem::absolute(FileName, Ec);
  return Ec ? FileName : Abs.lexically_normal().string();
}

std::string AbsoluteFileName(const std::string& FileName) {
  if (FileName.empty()) return FileName;
  std::error_code Ec;
  const std::string Abs = std::filesystem::absolute(FileName, Ec).string();
  if (Ec) return FileName;
  // "." and doubled delimiters go, which never changes the file named; ".."
  // stays, since after a link it leads into the link's target's parent.
  std::string Result;
  size_t Begin = 0;
  // Each round takes the part up to the next delimiter: "/a//./b/" yields "", "a", "", "." and
  // "b", kept as "/a/b"; its trailing delimiter is put back below.
  while (Begin < Abs.size()) {
    size_t End = Abs.find(PathDelim, Begin);
    if (End == std::string::npos) End = Abs.size();
    const std::string_view Part(Abs.data() + Begin, End - Begin);
    if (!Part.empty() && Part != ".") (Result += PathDelim) += Part;
    Begin = End + 1;
  }
  if (Result.empty()) Result = PathDelim;
  // A trailing delimiter says "a folder": keep it, so that no file matches.
  if (Abs.back() == PathDelim && Result.back() != PathDelim) Result += PathDelim;
  return Result;
}

bool FileSystemIgnoresCase() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  return false;
#endif
}

std::string SysErrorMessage(int Errno) { return std::strerror(Errno); }

}  // namespace orvane
