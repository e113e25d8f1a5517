#include "IniFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FileIO.h"

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

enum class TBreak : unsigned char { None, LF, CRLF };

struct TLine {
  std::string Text;  // without its line break
  TBreak Break = TBreak::None;
  bool FirstKey = false;  // the first key line of its name in the section
};

bool IsBlank(char C) { return C == ' ' || C == '\t'; }
bool IsQuote(char C) { return C == '"' || C == '\''; }

std::string_view Trim(std::string_view S) {
  size_t Begin = 0;
  size_t End = S.size();
  while (Begin < End && IsBlank(S[Begin])) ++Begin;
  while (End > Begin && IsBlank(S[End - 1])) --End;
  return S.substr(Begin, End - Begin);
}

// Names asked for are trimmed as the file's are, so that a caller's " Top"
// finds "Top" rather than adding a second key that reads back as the first.
std::string LowerName(std::string_view S) {
  std::string Result(Trim(S));
  for (char& C : Result)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Result;
}

// The name of a section header, or nothing when Line is not one.
std::optional<std::string_view> HeaderName(std::string_view Line) {
  Line = Trim(Line);
  if (Line.empty() || Line.front() != '[') return std::nullopt;
  const size_t Close = Line.find(']');
  if (Close == std::string_view::npos) return std::nullopt;
  return Trim(Line.substr(1, Close - 1));
}

// The key name of a line inside a section, or nothing for comments, headers
// and lines without "=".
std::optional<std::string_view> KeyName(std::string_view Line) {
  const std::string_view Trimmed = Trim(Line);
  if (Trimmed.empty() || Trimmed.front() == ';' || Trimmed.front() == '[') return std::nullopt;
  const size_t Eq = Line.find('=');
  if (Eq == std::string_view::npos) return std::nullopt;
  return Trim(Line.substr(0, Eq));
}

std::string ValueOf(std::string_view Line) {
  std::string_view Value = Trim(Line.substr(Line.find('=') + 1));
  if (Value.size() >= 2 && IsQuote(Value.front()) && Value.front() == Value.back())
    Value = Value.substr(1, Value.size() - 2);
  return std::string(Value);
}

// What a rewritten key line keeps: the key as it was spelled and the blanks
// around "=", so a hand-aligned file stays aligned.
std::string_view ValuePrefix(std::string_view Line) {
  size_t Pos = Line.find('=') + 1;
  while (Pos < Line.size() && IsBlank(Line[Pos])) ++Pos;
  return Line.substr(0, Pos);
}

// Reading drops blanks around a value and one pair of matching quotes, so a
// value that would lose something that way goes into quotes of its own.
std::string EncodeValue(const std::string& Value) {
  if (Value.empty()) return Value;
  const bool Quoted = Value.size() >= 2 && IsQuote(Value.front()) && Value.front() == Value.back();
  if (!Quoted && !IsBlank(Value.front()) && !IsBlank(Value.back())) return Value;
  const char Quote = (Value.front() == '"' || Value.back() == '"') ? '\'' : '"';
  return Quote + Value + Quote;
}

struct TSection {
  bool HasHeader = false;  // only the lines before the first header have none
  bool Erased = false;
  TLine Header;
  std::vector<TLine> Body;
  std::unordered_map<std::string, size_t> Keys;  // lower-cased name -> first line with it
  size_t KeyEnd = 0;                             // just past the last key line

  void AddLine(TLine Line) {
    if (HasHeader) {
      if (auto Name = KeyName(Line.Text)) {
        Line.FirstKey = Keys.try_emplace(LowerName(*Name), Body.size()).second;
        KeyEnd = Body.size() + 1;
      }
    }
    Body.push_back(std::move(Line));
  }
};

// The file as lines, grouped by section, with every byte kept so that
// writing it back changes only what was changed through it.
class TIniModel {
 public:
  explicit TIniModel(std::string_view Bytes);

  const TSection* Find(const std::string& Section) const { return FindLive(Section); }
  void WriteKey(const std::string& Section, const std::string& Ident, const std::string& Value);
  void EraseSection(const std::string& Section);
  std::string Bytes() const;

 private:
  TSection* FindLive(const std::string& Section) const;
  TSection& AddSection(std::string_view Name, TLine Header);
  std::string_view BreakText(TBreak Break) const { return Break == TBreak::CRLF ? "\r\n" : "\n"; }

  std::string FBom;
  TBreak FStyle = TBreak::LF;  // for the lines we add
  std::vector<std::unique_ptr<TSection>> FSections;
  std::unordered_map<std::string, std::vector<size_t>> FByName;  // every live section of a name, first wins
};

TIniModel::TIniModel(std::string_view Bytes) {
  size_t Pos = 0;
  if (Bytes.starts_with(Utf8Bom)) {
    FBom = Utf8Bom;
    Pos = Utf8Bom.size();
  }
  const size_t FirstLf = Bytes.find('\n', Pos);
  if (FirstLf != std::string_view::npos && FirstLf > Pos && Bytes[FirstLf - 1] == '\r') FStyle = TBreak::CRLF;

  FSections.push_back(std::make_unique<TSection>());
  while (Pos < Bytes.size()) {
    const size_t Lf = Bytes.find('\n', Pos);
    TLine Line;
    size_t End = Bytes.size();
    if (Lf != std::string_view::npos) {
      End = Lf;
      Line.Break = TBreak::LF;
      if (End > Pos && Bytes[End - 1] == '\r') {
        --End;
        Line.Break = TBreak::CRLF;
      }
    }
    Line.Text = Bytes.substr(Pos, End - Pos);
    Pos = Lf == std::string_view::npos ? Bytes.size() : Lf + 1;
    if (auto Name = HeaderName(Line.Text))
      AddSection(*Name, std::move(Line));
    else
      FSections.back()->AddLine(std::move(Line));
  }
}

TSection& TIniModel::AddSection(std::string_view Name, TLine Header) {
  FByName[LowerName(Name)].push_back(FSections.size());
  auto Section = std::make_unique<TSection>();
  Section->HasHeader = true;
  Section->Header = std::move(Header);
  FSections.push_back(std::move(Section));
  return *FSections.back();
}

TSection* TIniModel::FindLive(const std::string& Section) const {
  auto It = FByName.find(LowerName(Section));
  return It == FByName.end() ? nullptr : FSections[It->second.front()].get();
}

namespace {
std::string SectionHeader(std::string_view Name) {
  std::string Header;
  Header.reserve(Name.size() + 2);
  Header += '[';
  Header += Name;
  Header += ']';
  return Header;
}
}  // namespace

void TIniModel::WriteKey(const std::string& Section, const std::string& Ident, const std::string& Value) {
  TSection* Found = FindLive(Section);
  TSection& S = Found ? *Found : AddSection(Trim(Section), {SectionHeader(Trim(Section)), FStyle});
  const std::string Encoded = EncodeValue(Value);
  auto It = S.Keys.find(LowerName(Ident));
  if (It != S.Keys.end()) {
    TLine& Line = S.Body[It->second];
    Line.Text = std::string(ValuePrefix(Line.Text)) + Encoded;
    return;
  }
  // Only lines without keys follow KeyEnd, so no index in Keys moves.
  S.Body.insert(S.Body.begin() + static_cast<ptrdiff_t>(S.KeyEnd),
                {std::string(Trim(Ident)) + "=" + Encoded, FStyle, true});
  S.Keys.emplace(LowerName(Ident), S.KeyEnd);
  ++S.KeyEnd;
}

// Every section of the name goes, so that a duplicate further down doesn't
// take the erased one's place.
void TIniModel::EraseSection(const std::string& Section) {
  auto It = FByName.find(LowerName(Section));
  if (It == FByName.end()) return;
  for (size_t Index : It->second) {
    FSections[Index]->Erased = true;
    FSections[Index]->Body = {};
    FSections[Index]->Keys = {};
  }
  FByName.erase(It);
}

std::string TIniModel::Bytes() const {
  std::string Out = FBom;
  bool NeedBreak = false;  // the file's last line had none, and now a line follows it
  auto Emit = [&](const TLine& Line) {
    if (NeedBreak) Out += BreakText(FStyle);
    Out += Line.Text;
    NeedBreak = Line.Break == TBreak::None;
    if (!NeedBreak) Out += BreakText(Line.Break);
  };
  for (const auto& Section : FSections) {
    if (Section->Erased) continue;
    if (Section->HasHeader) Emit(Section->Header);
    for (const TLine& Line : Section->Body) Emit(Line);
  }
  return Out;
}

bool HasLineBreak(std::string_view S) { return S.find_first_of("\r\n") != std::string_view::npos; }

void CheckNames(const std::string& Section, const std::string& Ident) {
  if (HasLineBreak(Section) || Section.find(']') != std::string::npos)
    throw EIniFileException(Format("Invalid INI section name \"%s\"", Section));
  const std::string_view Key = Trim(Ident);
  // Such a name would read back as a header, a comment or another key.
  if (HasLineBreak(Key) || Key.find('=') != std::string_view::npos || Key.starts_with('[') || Key.starts_with(';'))
    throw EIniFileException(Format("Invalid INI key name \"%s\"", Ident));
}

// What follows "<Lead>. " in a file error's message: the system's reason.
std::string ReasonOf(const Exception& E, const std::string& Lead) {
  const std::string Msg = E.Message();
  return Msg.starts_with(Lead + ". ") ? Msg.substr(Lead.size() + 2) : Msg;
}

// A missing file reads as empty. One that exists but can't be read (a folder,
// no permission) raises instead: a caller that takes it for empty would later
// write its few keys over everything the file held.
std::string ReadIniBytes(const std::string& FileName) {
  try {
    return ReadFileBytes(FileName);
  } catch (const EFOpenError& E) {
    struct stat St {};
    if (::stat(FileName.c_str(), &St) != 0 && (errno == ENOENT || errno == ENOTDIR)) return {};
    throw EIniFileException(E.Message());
  }
}

struct TChange {
  bool Erase = false;
  std::string Section, Ident, Value;
};

}  // namespace

class TIniFile::TImpl {
 public:
  explicit TImpl(const std::string& FileName) : FFileName(FileName) {}

  // Parsed at first use only; changes made before that are applied on top.
  TIniModel& Model() {
    if (!FModel) FModel = Load(ReadIniBytes(FFileName));
    return *FModel;
  }

  void Change(TChange C) {
    if (FModel) Apply(*FModel, C);
    FChanges.push_back(std::move(C));
  }

  void Update();

 private:
  std::unique_ptr<TIniModel> Load(std::string_view Bytes) const {
    auto M = std::make_unique<TIniModel>(Bytes);
    for (const TChange& C : FChanges) Apply(*M, C);
    return M;
  }

  static void Apply(TIniModel& M, const TChange& C) {
    if (C.Erase)
      M.EraseSection(C.Section);
    else
      M.WriteKey(C.Section, C.Ident, C.Value);
  }

  [[noreturn]] void FailWrite(const std::string& Reason) const {
    throw EIniFileException(Format("Unable to write to %s", FFileName) + ". " + Reason);
  }

  std::string FFileName;
  std::unique_ptr<TIniModel> FModel;
  std::vector<TChange> FChanges;  // since the last write, in order
};

// The file is read again right before writing so that what another program
// changed meanwhile outside our changes survives.
void TIniFile::TImpl::Update() {
  if (FChanges.empty()) return;
  std::string Disk;
  try {
    Disk = ReadIniBytes(FFileName);
  } catch (const EIniFileException& E) {
    FailWrite(ReasonOf(E, Format("Cannot open file %s", FFileName)));
  }
  FModel = Load(Disk);
  const std::string Out = FModel->Bytes();
  if (Out != Disk) {
    try {
      WriteFileAtomic(FFileName, Out);
    } catch (const EFCreateError& E) {
      FailWrite(ReasonOf(E, Format("Cannot create file %s", FFileName)));
    }
  }
  FChanges.clear();
}

TIniFile::TIniFile(const std::string& FileName) : FFileName(FileName), FImpl(std::make_unique<TImpl>(FileName)) {}

TIniFile::~TIniFile() {
  try {
    UpdateFile();
  } catch (...) {
  }
}

void TIniFile::ReadSection(const std::string& Section, TStringList& Strings) {
  Strings.Clear();
  const TSection* S = FImpl->Model().Find(Section);
  if (!S) return;
  // A duplicate is listed once, where it first stands.
  for (size_t i = 0; i < S->KeyEnd; ++i)
    if (S->Body[i].FirstKey) Strings.Add(std::string(*KeyName(S->Body[i].Text)));
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  const TSection* S = FImpl->Model().Find(Section);
  if (!S) return Default;
  auto It = S->Keys.find(LowerName(Ident));
  return It == S->Keys.end() ? Default : ValueOf(S->Body[It->second].Text);
}

bool TIniFile::SectionExists(const std::string& Section) { return FImpl->Model().Find(Section) != nullptr; }

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  CheckNames(Section, Ident);
  if (HasLineBreak(Value))
    throw EIniFileException(Format("The value of key \"%s\" has a line break, which an INI file can't hold", Ident));
  FImpl->Change({false, Section, Ident, Value});
}

void TIniFile::EraseSection(const std::string& Section) { FImpl->Change({true, Section, {}, {}}); }

void TIniFile::UpdateFile() { FImpl->Update(); }
