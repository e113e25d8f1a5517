// Bytes as an INI file: every entry read from it, written through
// WriteString into a fresh file, reads back the same; and a write to one key
// changes nothing but that key's line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "IniFiles.h"

namespace {

namespace fs = std::filesystem;

using TEntries = std::vector<std::pair<std::string, std::string>>;  // key, value in file order
using TSections = std::map<std::string, TEntries>;                  // by the name as first spelled

// Writes land on tmpfs where there is one: each run replaces files with fsync.
class TWorkFolder {
 public:
  TWorkFolder() {
    const fs::path Base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string Template = (Base / "quillmere-inifuzz-XXXXXX").string();
    if (!::mkdtemp(Template.data())) std::abort();
    FPath = Template + "/";
  }
  ~TWorkFolder() {
    std::error_code Ec;
    fs::remove_all(FPath, Ec);
  }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

const std::string& WorkFolder() {
  static const TWorkFolder Folder;
  return Folder.Path();
}

void Spit(const std::string& Path, std::string_view Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

std::string Slurp(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view Trim(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

std::string Lower(std::string_view S) {
  std::string R(S);
  for (char& C : R)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return R;
}

// The section names of the file, first spelling of each: TIniFile has no
// call that lists them, so they are found the way a header line looks.
std::vector<std::string> SectionNames(std::string_view Bytes) {
  std::vector<std::string> Names;
  std::map<std::string, bool> Seen;
  while (!Bytes.empty()) {
    const size_t Lf = Bytes.find('\n');
    std::string_view Line = Bytes.substr(0, Lf);
    Bytes = Lf == std::string_view::npos ? std::string_view() : Bytes.substr(Lf + 1);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    Line = Trim(Line);
    if (Line.empty() || Line.front() != '[') continue;
    const size_t Close = Line.find(']');
    if (Close == std::string_view::npos) continue;
    const std::string Name(Trim(Line.substr(1, Close - 1)));
    if (Seen.emplace(Lower(Name), true).second) Names.push_back(Name);
  }
  return Names;
}

TSections ReadAll(TIniFile& Ini, const std::vector<std::string>& Names) {
  TSections Sections;
  for (const std::string& Name : Names) {
    TStringList Keys;
    Ini.ReadSection(Name, Keys);
    TEntries& Entries = Sections[Name];
    for (const std::string& Key : Keys.Strings()) Entries.emplace_back(Key, Ini.ReadString(Name, Key, "\x01missing"));
  }
  return Sections;
}

// What an INI line can hold; WriteString refuses the rest by design.
bool Writable(const std::string& Section, const std::string& Key, const std::string& Value) {
  auto Breaks = [](const std::string& S) { return S.find_first_of("\r\n") != std::string::npos; };
  return !Breaks(Section) && !Breaks(Key) && !Breaks(Value);
}

TSections CopyThroughWrites(const TSections& Sections, const std::string& Path) {
  TSections Written;
  {
    TIniFile Out(Path);
    for (const auto& [Section, Entries] : Sections) {
      for (const auto& [Key, Value] : Entries) {
        if (!Writable(Section, Key, Value)) continue;
        Out.WriteString(Section, Key, Value);
        Written[Section].emplace_back(Key, Value);
      }
    }
    Out.UpdateFile();
  }
  return Written;
}

// Only the bytes of one line may differ between Before and After.
bool OnlyOneLineDiffers(std::string_view Before, std::string_view After) {
  size_t Head = 0;
  while (Head < Before.size() && Head < After.size() && Before[Head] == After[Head]) ++Head;
  size_t Tail = 0;
  while (Tail < Before.size() - Head && Tail < After.size() - Head &&
         Before[Before.size() - 1 - Tail] == After[After.size() - 1 - Tail])
    ++Tail;
  const std::string_view Old = Before.substr(Head, Before.size() - Head - Tail);
  const std::string_view New = After.substr(Head, After.size() - Head - Tail);
  // Lines end at LF only; a lone CR is part of its line.
  return Old.find('\n') == std::string_view::npos && New.find('\n') == std::string_view::npos;
}

void CheckRoundTrip(const std::string& Source, const std::vector<std::string>& Names) {
  TSections Read;
  {
    TIniFile In(Source);
    Read = ReadAll(In, Names);
  }
  const std::string Copy = WorkFolder() + "copy.ini";
  fs::remove(Copy);
  const TSections Written = CopyThroughWrites(Read, Copy);
  std::vector<std::string> WrittenNames;
  for (const auto& Entry : Written) WrittenNames.push_back(Entry.first);
  TIniFile Again(Copy);
  if (ReadAll(Again, WrittenNames) != Written) std::abort();
}

// A key appended in a new section: the file's bytes stay a prefix of the result.
void CheckAppendKeepsBytes(const std::string& Source, const std::string& Bytes, const std::vector<std::string>& Names) {
  for (const std::string& Name : Names)
    if (Lower(Name) == "quillmere fuzz") return;
  Spit(Source, Bytes);
  {
    TIniFile Ini(Source);
    Ini.WriteString("Quillmere Fuzz", "Key", "value");
  }
  const std::string After = Slurp(Source);
  if (After.compare(0, Bytes.size(), Bytes) != 0) std::abort();
  if (TIniFile(Source).ReadString("quillmere fuzz", "KEY", "") != "value") std::abort();
}

// A changed value in the first section that has a key: one line changes.
void CheckRewriteKeepsBytes(const std::string& Source, const std::string& Bytes, const TSections& Read,
                            const std::vector<std::string>& Names) {
  for (const std::string& Name : Names) {
    const TEntries& Entries = Read.at(Name);
    if (Entries.empty() || !Writable(Name, Entries.front().first, "")) continue;
    Spit(Source, Bytes);
    {
      TIniFile Ini(Source);
      Ini.WriteString(Name, Entries.front().first, "changed by fuzz");
    }
    const std::string After = Slurp(Source);
    if (!OnlyOneLineDiffers(Bytes, After)) std::abort();
    if (TIniFile(Source).ReadString(Name, Entries.front().first, "") != "changed by fuzz") std::abort();
    return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  const std::string Source = WorkFolder() + "input.ini";
  Spit(Source, Bytes);
  const std::vector<std::string> Names = SectionNames(Bytes);
  CheckRoundTrip(Source, Names);
  TSections Read;
  {
    TIniFile In(Source);
    Read = ReadAll(In, Names);
  }
  CheckRewriteKeepsBytes(Source, Bytes, Read, Names);
  CheckAppendKeepsBytes(Source, Bytes, Names);
  return 0;
}
