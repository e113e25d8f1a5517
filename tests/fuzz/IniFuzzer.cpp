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

using namespace orvane;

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

std::string Lower(std::string_view S) {
  std::string R(S);
  for (char& C : R)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return R;
}

std::vector<std::string> SectionNames(TIniFile& Ini) {
  TStringList Names;
  Ini.ReadSections(Names);
  return Names.Strings();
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

bool IsUtf16Be(std::string_view Bytes) { return Bytes.starts_with("\xFE\xFF"); }
bool IsUtf16(std::string_view Bytes) { return Bytes.starts_with("\xFF\xFE") || IsUtf16Be(Bytes); }

// The file's characters as the parser splits lines: bytes, or the code
// units of a UTF-16 file in its byte order.
std::u16string Units(std::string_view Bytes) {
  std::u16string Out;
  if (IsUtf16(Bytes)) {
    const bool Big = IsUtf16Be(Bytes);
    for (size_t i = 0; i + 1 < Bytes.size(); i += 2) {
      const auto First = static_cast<unsigned char>(Bytes[i]), Second = static_cast<unsigned char>(Bytes[i + 1]);
      Out += static_cast<char16_t>(Big ? First << 8 | Second : Second << 8 | First);
    }
  } else {
    for (char C : Bytes) Out += static_cast<char16_t>(static_cast<unsigned char>(C));
  }
  return Out;
}

// Only the characters of one line may differ between the two files.
bool OnlyOneLineDiffers(std::string_view BeforeBytes, std::string_view AfterBytes) {
  const std::u16string Before = Units(BeforeBytes);
  const std::u16string After = Units(AfterBytes);
  size_t Head = 0;
  while (Head < Before.size() && Head < After.size() && Before[Head] == After[Head]) ++Head;
  size_t Tail = 0;
  while (Tail < Before.size() - Head && Tail < After.size() - Head &&
         Before[Before.size() - 1 - Tail] == After[After.size() - 1 - Tail])
    ++Tail;
  const std::u16string Old = Before.substr(Head, Before.size() - Head - Tail);
  const std::u16string New = After.substr(Head, After.size() - Head - Tail);
  // A CR or LF inside the change would be a second line.
  return Old.find_first_of(u"\r\n") == std::u16string::npos && New.find_first_of(u"\r\n") == std::u16string::npos;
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

// A key appended in a new section: the file's bytes stay a prefix of the
// result (but for the stray last byte of a UTF-16 file, which stays last).
void CheckAppendKeepsBytes(const std::string& Source, const std::string& Bytes, const std::vector<std::string>& Names) {
  for (const std::string& Name : Names)
    if (Lower(Name) == "quillmere fuzz") return;
  Spit(Source, Bytes);
  {
    TIniFile Ini(Source);
    Ini.WriteString("Quillmere Fuzz", "Key", "value");
  }
  const std::string After = Slurp(Source);
  const bool Stray = IsUtf16(Bytes) && Bytes.size() % 2 != 0;
  const size_t Kept = Stray ? Bytes.size() - 1 : Bytes.size();
  if (After.compare(0, Kept, Bytes, 0, Kept) != 0) std::abort();
  if (Stray && After.back() != Bytes.back()) std::abort();
  if (TIniFile(Source).ReadString("quillmere fuzz", "KEY", "") != "value") std::abort();
}

// A changed value in the first section that has a key: one line changes.
void CheckRewriteKeepsBytes(const std::string& Source, const std::string& Bytes, const TSections& Read,
                            const std::vector<std::string>& Names) {
  for (const std::string& Name : Names) {
    const TEntries& Entries = Read.at(Name);
    if (Entries.empty() || !Writable(Name, Entries.front().first, "")) continue;
    {
      // A UTF-16 file holds only names that are UTF-8 text to us.
      TIniFile Probe(Source);
      if (!Probe.CanHoldValue(Name) || !Probe.CanHoldValue(Entries.front().first)) continue;
    }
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
  std::vector<std::string> Names;
  TSections Read;
  {
    TIniFile In(Source);
    Names = SectionNames(In);
    Read = ReadAll(In, Names);
  }
  CheckRoundTrip(Source, Names);
  CheckRewriteKeepsBytes(Source, Bytes, Read, Names);
  CheckAppendKeepsBytes(Source, Bytes, Names);
  return 0;
}
