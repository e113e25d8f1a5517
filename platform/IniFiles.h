#pragma once

#include <memory>
#include <string>

#include "Classes.h"
#include "SysUtils.h"

class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// An INI (profile) file as the host's profile functions read and write it:
// names match in any letter case, blanks around names and values are
// ignored, matching quotes around a value are dropped, the first of duplicate
// sections or keys wins, ";" starts a comment line, CRLF or LF line ends, a
// UTF-8 byte-order mark is skipped. Writes keep every other byte of the file.
//
// Changes are held in memory and reach the disk with UpdateFile (and when
// the object is freed) in one atomic replacement of the whole file. Before
// writing, the file is read again, so what another program changed meanwhile
// in other sections survives.
class TIniFile : public TObject {
 public:
  explicit TIniFile(const std::string& FileName);
  ~TIniFile() override;  // writes pending changes; never raises

  const std::string& FileName() const { return FFileName; }

  // Key names of Section in file order; none for a missing file or section.
  void ReadSection(const std::string& Section, TStringList& Strings);
  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
  bool SectionExists(const std::string& Section);
  // Replaces the value in place, or appends the key at the end of its
  // section, creating the section as needed. A value with CR or LF raises
  // EIniFileException: it can't stand on one line.
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void EraseSection(const std::string& Section);
  // Writes pending changes; raises EIniFileException "Unable to write to <path>".
  void UpdateFile();

 private:
  class TImpl;
  std::string FFileName;
  std::unique_ptr<TImpl> FImpl;
};
