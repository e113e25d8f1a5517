#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The platform's errors. Every error the platform raises derives from
// Exception, so a caller that guards "any platform failure" catches exactly
// this root and nothing else.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& Msg) : std::runtime_error(Msg) {}
  std::string Message() const { return what(); }
};

// An operation the user stopped (Cancel in a progress dialog). It is no
// failure to report: the application's error handler shows no box for it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// An object is not of the class an operation needs (a component's owner
// that is not a form).
class EInvalidCast : public Exception {
 public:
  EInvalidCast() : Exception("Invalid class typecast") {}
};

// A call the object can't carry out as it stands (a menu index out of
// range, a missing backend, a bad setting).
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// Text that is not the number it should be (StrToInt).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A format string that does not fit its arguments (Format).
class EFormatError : public Exception {
 public:
  using Exception::Exception;
};

// A string list position out of range.
class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

// A file that could not be read or written. Callers that name the reason
// take it from ErrorCode, never from the message text.
class EStreamError : public Exception {
 public:
  explicit EStreamError(const std::string& Msg, int ErrorCode = 0) : Exception(Msg), FErrorCode(ErrorCode) {}
  // The system's error number (errno) behind the failure; 0 when unknown.
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

// A file that could not be opened for reading.
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A file that could not be written.
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A file not written because its encoding can't hold some of the text.
class EEncodingError : public EFCreateError {
 public:
  using EFCreateError::EFCreateError;
};

// Puts Arg in place of the "%s" of Fmt; "%%" stands for one "%". Any other
// placeholder, or a second "%s", raises EFormatError: a setting or a file name
// is never handed to a printf-style function, so no text can make this read
// memory it was not given.
std::string Format(const std::string& Fmt, const std::string& Arg);
// The same with several arguments, each "%s" taking the next one in turn.
std::string Format(const std::string& Fmt, std::initializer_list<std::string_view> Args);
// A moment (nanoseconds since the epoch) as the user's locale writes a
// date and a time.
std::string DateTimeText(int64_t Ns);

// Decimal text to a 32-bit integer: an optional sign and digits, nothing
// around them. Anything else, or a value out of range, raises EConvertError.
int32_t StrToInt(const std::string& S);
std::string IntToStr(int64_t Value);

// The command line, as the program was started with it. Parameter 0 is the
// program's own path; a number out of range gives the empty string.
void SetCommandLine(std::vector<std::string> Args);
int ParamCount();
std::string ParamStr(int Index);

// The path of the running executable, links resolved.
std::string ExecutablePath();

constexpr char PathDelim = '/';

// A regular file, or a link to one; a folder is not a file.
bool FileExists(const std::string& FileName);
// Anything at all stands under Name: a file, a folder, a pipe, a device.
bool PathExists(const std::string& Name);
bool DirectoryExists(const std::string& Name);

// Whether the current user may create files in Folder.
bool IsFolderWritable(const std::string& Folder);
// Creates Folder and its missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& Folder);
// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), ending
// in the path delimiter; empty when there is no home folder to be found.
std::string UserConfigFolder();

// Everything up to and including the last path delimiter.
std::string ExtractFilePath(const std::string& FileName);
// Everything after the last path delimiter.
std::string ExtractFileName(const std::string& FileName);
// An absolute form of FileName, relative to the current folder, with "." and
// ".." resolved by their text.
std::string ExpandFileName(const std::string& FileName);
// FileName made absolute against the current folder, without "." parts: it
// names the same file as FileName, whatever links it passes through.
std::string AbsoluteFileName(const std::string& FileName);

// Whether two file names name the same file by the host file system's rule
// about letter case (exact on Linux).
bool FileSystemIgnoresCase();

// The system's explanation of an errno value, for messages shown to the user.
std::string SysErrorMessage(int Errno);

}  // namespace orvane
