#include "IniFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FileIO.h"
#include "Translate.h"
#include "Utf8.h"

namespace orvane {

namespace {

// A lone CR ends a line as LF and CRLF do (an old Mac file, or one edited by
// a program that wrote CR alone); CR CR LF is one break, as some converters
// leave behind.
enum class TBreak : unsigned char { None, LF, CR, CRLF, CRCRLF };

struct TLine {
  std::string Text;  // without its line break
  TBreak Break = TBreak::None;
  bool FirstKey = false;  // the first key line of its name in the section
};

// VT, FF and Ctrl-Z (a DOS end-of-file mark) count as blanks at the edges of
// names and values, as the profile functions take them.
bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\v' || C == '\f' || C == '\x1a'; }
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

// The next code point of UTF-8 text at Pos, moving Pos past it; false (and
// Pos one byte on) for a byte that starts no valid sequence. Surrogates are
// allowed only where asked: they stand for a UTF-16 file's lone halves.
bool NextCodePoint(std::string_view S, size_t& Pos, uint32_t& Cp, TSurrogates Surrogates) {
  const auto* P = reinterpret_cast<const unsigned char*>(S.data()) + Pos;
  const size_t Len = Utf8SequenceLength(P, reinterpret_cast<const unsigned char*>(S.data()) + S.size(), Surrogates);
  if (Len == 0) {
    ++Pos;
    return false;
  }
  Cp = Utf8CodePoint(P, Len);
  Pos += Len;
  return true;
}

bool IsValidUtf8(std::string_view S) {
  uint32_t Cp = 0;
  for (size_t Pos = 0; Pos < S.size();)
    if (!NextCodePoint(S, Pos, Cp, TSurrogates::Refused)) return false;
  return true;
}

// UTF-16 units (an even number of bytes) as UTF-8. A lone surrogate keeps
// its three-byte form, so that the text written back gives the file's own
// units again.
std::string Utf16ToUtf8(std::string_view Bytes, TByteOrder Order) {
  std::string Out;
  Out.reserve(Bytes.size());
  for (size_t I = 0; I + 1 < Bytes.size(); I += 2) {
    char32_t Cp = Utf16Unit(Bytes.data() + I, Order);
    if (IsHighSurrogate(Cp) && I + 3 < Bytes.size()) {
      const char32_t Next = Utf16Unit(Bytes.data() + I + 2, Order);
      if (IsLowSurrogate(Next)) {
        Cp = CombineSurrogates(Cp, Next);
        I += 2;
      }
    }
    AppendUtf8(Out, Cp);
  }
  return Out;
}

std::string Utf8ToUtf16(std::string_view Text, TByteOrder Order) {
  std::string Out;
  Out.reserve(Text.size() * 2);
  uint32_t Cp = 0;
  for (size_t Pos = 0; Pos < Text.size();) {
    // Only our own writes could hold invalid bytes, and those are refused
    // before they get here; a replacement character is the last resort.
    if (!NextCodePoint(Text, Pos, Cp, TSurrogates::Allowed)) Cp = 0xFFFD;
    AppendUtf16(Out, Cp, Order);
  }
  return Out;
}

// The break at Bytes[Pos] (a CR or LF), and where the next line starts.
TBreak BreakAt(std::string_view Bytes, size_t Pos, size_t& Next) {
  const auto At = [&](size_t I, char C) { return I < Bytes.size() && Bytes[I] == C; };
  if (Bytes[Pos] == '\n') {
    Next = Pos + 1;
    return TBreak::LF;
  }
  if (At(Pos + 1, '\n')) {
    Next = Pos + 2;
    return TBreak::CRLF;
  }
  if (At(Pos + 1, '\r') && At(Pos + 2, '\n')) {
    Next = Pos + 3;
    return TBreak::CRCRLF;
  }
  Next = Pos + 1;
  return TBreak::CR;
}

std::string_view BreakText(TBreak Break) {
  switch (Break) {
    case TBreak::CR: return "\r";
    case TBreak::CRLF: return "\r\n";
    case TBreak::CRCRLF: return "\r\r\n";
    default: return "\n";
  }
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
// writing it back changes only what was changed through it. A UTF-16 file
// (one that starts with the byte-order mark of either order) is held as
// UTF-8 and written back in its own order.
class TIniModel {
 public:
  explicit TIniModel(std::string_view Bytes);

  const TSection* Find(const std::string& Section) const { return FindLive(Section); }
  std::vector<std::string> SectionNames() const;
  bool IsUtf16() const { return FUtf16.has_value(); }
  void WriteKey(const std::string& Section, const std::string& Ident, const std::string& Value);
  void EraseSection(const std::string& Section);
  std::string Bytes() const;

 private:
  void Parse(std::string_view Text);
  TSection* FindLive(const std::string& Section) const;
  TSection& AddSection(std::string_view Name, TLine Header);

  std::string FBom;                  // as the file has it
  std::optional<TByteOrder> FUtf16;  // the byte order of a UTF-16 file
  std::string FStray;                // the odd last byte of a UTF-16 file, kept at its end
  TBreak FStyle = TBreak::LF;        // for the lines we add: the file's first break
  std::vector<std::unique_ptr<TSection>> FSections;
  std::unordered_map<std::string, std::vector<size_t>> FByName;  // every live section of a name, first wins
};

TIniModel::TIniModel(std::string_view Bytes) {
  if (Bytes.starts_with(Utf16LeBom) || Bytes.starts_with(Utf16BeBom)) {
    FUtf16 = Bytes.starts_with(Utf16LeBom) ? TByteOrder::Little : TByteOrder::Big;
    FBom = Bytes.substr(0, 2);
    Bytes.remove_prefix(2);
    if (Bytes.size() % 2 != 0) {
      FStray = Bytes.substr(Bytes.size() - 1);
      Bytes.remove_suffix(1);
    }
    Parse(Utf16ToUtf8(Bytes, *FUtf16));
    return;
  }
  if (Bytes.starts_with(Utf8Bom)) {
    FBom = Utf8Bom;
    Bytes.remove_prefix(Utf8Bom.size());
  }
  Parse(Bytes);
}

void TIniModel::Parse(std::string_view Text) {
  bool StyleFound = false;
  FSections.push_back(std::make_unique<TSection>());
  size_t Pos = 0;
  while (Pos < Text.size()) {
    const size_t Break = Text.find_first_of("\r\n", Pos);
    TLine Line;
    size_t Next = Text.size();
    if (Break != std::string_view::npos) Line.Break = BreakAt(Text, Break, Next);
    Line.Text = Text.substr(Pos, (Break == std::string_view::npos ? Text.size() : Break) - Pos);
    if (!StyleFound && Line.Break != TBreak::None) {
      FStyle = Line.Break;
      StyleFound = true;
    }
    Pos = Next;
    if (auto Name = HeaderName(Line.Text))
      AddSection(*Name, std::move(Line));
    else
      FSections.back()->AddLine(std::move(Line));
  }
}

std::vector<std::string> TIniModel::SectionNames() const {
  std::vector<std::string> Names;
  for (const auto& Section : FSections) {
    if (!Section->HasHeader || Section->Erased) continue;
    const std::string Name(*HeaderName(Section->Header.Text));
    if (FSections[FByName.at(LowerName(Name)).front()].get() == Section.get()) Names.push_back(Name);
  }
  return Names;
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
  std::string Out = FUtf16 ? std::string() : FBom;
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
  if (FUtf16) return FBom + Utf8ToUtf16(Out, *FUtf16) + FStray;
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

// A missing file reads as empty. One that exists but can't be read (a folder,
// no permission) raises EFOpenError instead: a caller that takes it for empty
// would later write its few keys over everything the file held.
std::string ReadIniBytes(const std::string& FileName) {
  try {
    return ReadFileBytes(FileName);
  } catch (const EFOpenError& E) {
    if (E.ErrorCode() == ENOENT || E.ErrorCode() == ENOTDIR) return {};
    throw;
  }
}

struct TChange {
  bool Erase = false;
  std::string Section, Ident, Value;
};

}  // namespace

class TIniFile::TImpl {
 public:
  TImpl(const std::string& FileName, TIniFolder Folder) : FFileName(FileName), FFolder(Folder) {}

  // Parsed at first use only; changes made before that are applied on top.
  TIniModel& Model() {
    if (!FModel) {
      try {
        FModel = Load(ReadIniBytes(FFileName));
      } catch (const EFOpenError& E) {
        throw EIniFileException(E.Message(), E.ErrorCode());
      }
    }
    return *FModel;
  }
  bool Loaded() const { return FModel != nullptr; }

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
    else if (!M.IsUtf16() || (IsValidUtf8(C.Section) && IsValidUtf8(C.Ident) && IsValidUtf8(C.Value)))
      M.WriteKey(C.Section, C.Ident, C.Value);
    // else the file turned UTF-16 under us, and the name has no form in it.
  }

  [[noreturn]] void FailWrite(int Err) const {
    const std::string Lead = Format(Tr("TIniFile", "Unable to write to %s"), FFileName);
    throw EIniFileException(Err != 0 ? Lead + ". " + SysErrorMessage(Err) : Lead, Err);
  }

  std::string FFileName;
  TIniFolder FFolder;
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
  } catch (const EFOpenError& E) {
    FailWrite(E.ErrorCode());
  }
  FModel = Load(Disk);
  const std::string Out = FModel->Bytes();
  if (Out != Disk) {
    // A folder made only now: nothing is left behind where nothing was written.
    if (FFolder == TIniFolder::CreateOnWrite) ForceDirectories(ExtractFilePath(FFileName));
    try {
      SaveFileSafely(FFileName, Out);
    } catch (const EFCreateError& E) {
      FailWrite(E.ErrorCode());
    }
  }
  FChanges.clear();
}

TIniFile::TIniFile(const std::string& FileName, TIniFolder Folder)
    : FFileName(FileName), FImpl(std::make_unique<TImpl>(FileName, Folder)) {}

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

void TIniFile::ReadSections(TStringList& Strings) {
  Strings.Clear();
  for (const std::string& Name : FImpl->Model().SectionNames()) Strings.Add(Name);
}

bool TIniFile::CanHoldValue(const std::string& Value) {
  return !HasLineBreak(Value) && (!FImpl->Model().IsUtf16() || IsValidUtf8(Value));
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  CheckNames(Section, Ident);
  if (HasLineBreak(Value))
    throw EIniFileException(Format("The value of key \"%s\" has a line break, which an INI file can't hold", Ident));
  // Checked against the file as last read; a file not read yet is checked
  // when the change is laid on it.
  if (FImpl->Loaded() && FImpl->Model().IsUtf16() &&
      !(IsValidUtf8(Section) && IsValidUtf8(Ident) && IsValidUtf8(Value)))
    throw EIniFileException(
        Format("The value of key \"%s\" is not UTF-8 text, which this UTF-16 file can't hold", Ident));
  FImpl->Change({false, Section, Ident, Value});
}

void TIniFile::EraseSection(const std::string& Section) { FImpl->Change({true, Section, {}, {}}); }

void TIniFile::UpdateFile() { FImpl->Update(); }

TIniFileLock::TIniFileLock(const std::string& FileName) {
  std::string Folder = ExtractFilePath(FileName);
  if (Folder.empty()) Folder = ".";
  FFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FFd < 0) return;
  int Result = 0;
  while ((Result = ::flock(FFd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (Result != 0) {
    ::close(FFd);
    FFd = -1;
  }
}

TIniFileLock::~TIniFileLock() {
  if (FFd >= 0) ::close(FFd);  // closing the last descriptor releases the lock
}

}  // namespace orvane
