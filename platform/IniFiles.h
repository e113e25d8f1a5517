#pragma once

#include <memory>
#include <string>

#include "Classes.h"
#include "SysUtils.h"

namespace orvane {

// An INI file that could not be read or written.
class EIniFileException : public Exception {
 public:
  explicit EIniFileException(const std::string& Msg, int ErrorCode = 0) : Exception(Msg), FErrorCode(ErrorCode) {}
  // The system's error number behind the failure; 0 when the file was not the cause.
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

// Whether the folder that holds the file is made when the file is written.
enum class TIniFolder { MustExist, CreateOnWrite };

// An INI (profile) file as the host's profile functions read and write it:
// names match in any letter case, blanks (space, tab, VT, FF, Ctrl-Z) around
// names and values are ignored, matching quotes around a value are dropped,
// the first of duplicate sections or keys wins, ";" starts a comment line,
// LF, CR, CRLF and CR CR LF end lines, a UTF-8 byte-order mark is skipped,
// and a file that starts with the byte-order mark of UTF-16LE or UTF-16BE is
// read and written in that encoding. Writes keep every other byte of the
// file, each line with its own break; added lines take the file's first break.
//
// Changes are held in memory and reach the disk with UpdateFile (and when
// the object is freed) as a document save writes them: in one atomic
// replacement of the whole file, a symbolic link followed to its target, a
// file with other hard links (or in a folder the user can't write) written
// in place, and a file the user may not write refused. Before writing, the
// file is read again, so what another program changed meanwhile in other
// sections survives.
class TIniFile : public TObject {
 public:
  explicit TIniFile(const std::string& FileName, TIniFolder Folder = TIniFolder::MustExist);
  ~TIniFile() override;  // writes pending changes; never raises

  const std::string& FileName() const { return FFileName; }

  // Key names of Section in file order; none for a missing file or section.
  void ReadSection(const std::string& Section, TStringList& Strings);
  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
  bool SectionExists(const std::string& Section);
  // Section names in file order, each once, as first spelled.
  void ReadSections(TStringList& Strings);
  // Whether WriteString can store Value: it fits on one line, and in a
  // UTF-16 file it is UTF-8 text.
  bool CanHoldValue(const std::string& Value);
  // Replaces the value in place, or appends the key at the end of its
  // section, creating the section as needed. A value with CR or LF raises
  // EIniFileException: it can't stand on one line; so does a name or value
  // that is not UTF-8 text for a UTF-16 file.
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void EraseSection(const std::string& Section);
  // Writes pending changes; raises EIniFileException "Unable to write to
  // <path>" followed by the system's reason.
  void UpdateFile();

 private:
  class TImpl;
  std::string FFileName;
  std::unique_ptr<TImpl> FImpl;
};

// An advisory lock (flock) on the folder that holds FileName, held while the
// object lives, so that programs that read, merge and write the same INI
// file take turns. The folder is locked rather than the file because most
// writes replace the file by rename. Where the lock can't be had (no
// such folder yet, a file system without locks), Locked is false and the
// caller goes on without it.
class TIniFileLock {
 public:
  explicit TIniFileLock(const std::string& FileName);
  ~TIniFileLock();
  TIniFileLock(const TIniFileLock&) = delete;
  TIniFileLock& operator=(const TIniFileLock&) = delete;
  bool Locked() const { return FFd >= 0; }

 private:
  int FFd = -1;
};

}  // namespace orvane
