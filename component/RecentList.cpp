#include "RecentList.h"

#include <charconv>
#include <map>

#include "FolderWatcher.h"
#include "IniFiles.h"
#include "SysUtils.h"

namespace orvane {

namespace {

const char* const RecentSection = "RecentFiles";
const char* const RecentKeyPrefix = "File";

// The position n of a key "File<n>" (no leading zeros), or -1 for any other key.
int64_t RecentKeyPosition(const std::string& Key) {
  const std::string Prefix = RecentKeyPrefix;
  if (Key.size() <= Prefix.size() || !SameText(Key.substr(0, Prefix.size()), Prefix)) return -1;
  const char* First = Key.data() + Prefix.size();
  const char* Last = Key.data() + Key.size();
  if (*First == '0' && Last - First > 1) return -1;
  int64_t Position = -1;
  auto [Ptr, Ec] = std::from_chars(First, Last, Position, 10);
  return (Ec == std::errc() && Ptr == Last && Position >= 0) ? Position : -1;
}

void CutTo(TStringList& List, std::optional<int> Limit) {
  if (!Limit) return;
  while (List.Count() > std::max(*Limit, 0)) List.Delete(List.Count() - 1);
}

}  // namespace

TRecentList::TRecentList(TRecentListHooks Hooks) : FHooks(std::move(Hooks)) {
  FEntries.SetCaseSensitive(!FileSystemIgnoresCase());
}

TRecentList::~TRecentList() = default;

TIniFolder TRecentList::Folder() const { return FMakeFolder ? TIniFolder::CreateOnWrite : TIniFolder::MustExist; }

void TRecentList::Use(const std::string& FileName) {
  const int Index = FEntries.IndexOf(FileName);
  if (Index < 0)
    FEntries.Insert(0, FileName);
  else
    FEntries.Move(Index, 0);
  NoteChange(false, FEntries[0]);
}

void TRecentList::MoveToTop(int Index) {
  FEntries.Move(Index, 0);
  NoteChange(false, FEntries[0]);
}

void TRecentList::Remove(int Index, const std::string& FileName) {
  NoteChange(true, FileName);  // first: FileName may be the entry itself
  if (Index >= 0) FEntries.Delete(Index);
}

void TRecentList::CutToShown(bool Forever) {
  const std::optional<int> Shown = FHooks.Limits().Shown;
  if (!Shown) return;
  while (FEntries.Count() > std::max(*Shown, 0)) {
    if (Forever) NoteChange(true, FEntries[FEntries.Count() - 1]);
    FEntries.Delete(FEntries.Count() - 1);
  }
}

// Only the last change of a name counts when it is replayed, so the earlier
// ones go and the record stays as short as the list.
void TRecentList::NoteChange(bool Removed, const std::string& FileName) {
  const bool CaseSensitive = FEntries.CaseSensitive();
  std::erase_if(FChanges, [&](const TChange& C) {
    return C.Kind != TChangeKind::Cleared && (CaseSensitive ? C.FileName == FileName : SameText(C.FileName, FileName));
  });
  FChanges.push_back({Removed ? TChangeKind::Removed : TChangeKind::Used, FileName});
}

// Nothing before a clear counts any more.
void TRecentList::Clear() {
  FEntries.Clear();
  FChanges.clear();
  FChanges.push_back({TChangeKind::Cleared, std::string()});
}

// This copy's changes laid on List, the file's list: names it used go to
// the top in the order it used them, names it removed go; then no name
// twice, none that is no longer a file, and no more than the list keeps.
void TRecentList::ReplayChanges(TStringList& List) const {
  for (const TChange& C : FChanges) {
    if (C.Kind == TChangeKind::Cleared) {
      List.Clear();
      continue;
    }
    for (int i = List.IndexOf(C.FileName); i >= 0; i = List.IndexOf(C.FileName)) List.Delete(i);
    if (C.Kind == TChangeKind::Used) List.Insert(0, C.FileName);
  }
  for (int i = 0; i < List.Count();) {
    if (List.IndexOf(List[i]) < i || !FileExists(List[i]))
      List.Delete(i);
    else
      ++i;
  }
  CutTo(List, FHooks.Limits().Kept);
}

bool TRecentList::Load(const std::string& FileName, bool MakeFolder) {
  // A fresh object on every load: the file object keeps what it read, and a
  // later show has to see what the file holds now. It stays on its first path.
  FMakeFolder = MakeFolder;
  FIniFile = std::make_unique<TIniFile>(FIniFile ? FIniFile->FileName() : FileName, Folder());
  FChanges.clear();
  try {
    FEntries.Clear();
    ReadSection(*FIniFile, FEntries);
    for (int i = FEntries.Count() - 1; i >= 0; --i)
      if (!FileExists(FEntries[i])) FEntries.Delete(i);
  } catch (const std::exception&) {
    // A file we could not read must never be overwritten with what little
    // we got from it: without the INI object nothing is stored at the end.
    FIniFile.reset();
    return false;
  }
  return true;
}

// Every key "File<n>" of the section, in ascending n: a gap in the numbers
// loses nothing, and keys of other names are not entries.
void TRecentList::ReadSection(TIniFile& Ini, TStringList& List) const {
  TStringList Keys;
  Ini.ReadSection(RecentSection, Keys);
  std::map<int64_t, std::string> ByPosition;
  for (const std::string& Key : Keys.Strings()) {
    const int64_t Position = RecentKeyPosition(Key);
    if (Position >= 0) ByPosition.emplace(Position, Key);
  }
  for (const auto& [Position, Key] : ByPosition) List.Add(Ini.ReadString(RecentSection, Key, ""));
}

void TRecentList::Store() {
  FWatcher.reset();
  if (!FIniFile) return;
  TStringList Merged;
  Merged.SetCaseSensitive(FEntries.CaseSensitive());
  try {
    StoreMerged(Merged);
  } catch (const std::exception& E) {
    // The changes of this run are lost; the old file stands as it was.
    ReportFailure(E);
  }
  FIniFile.reset();
}

// The list is read again right before it is written, and this copy's
// changes are replayed on it, all under the folder's lock: two copies that
// store at once keep each other's entries. A read that fails writes nothing.
// Written in one replacement of the file: a failure leaves the old one whole.
// Raises on failure, keeping the changes for the next store.
void TRecentList::StoreMerged(TStringList& Merged) {
  const std::string FileName = FIniFile->FileName();
  const TIniFileLock Lock(FileName);
  auto Ini = std::make_unique<TIniFile>(FileName, Folder());
  ReadSection(*Ini, Merged);
  ReplayChanges(Merged);
  Ini->EraseSection(RecentSection);
  int Position = 0;
  for (const std::string& Entry : Merged.Strings()) {
    // A name with a line break can't stand on an INI line, nor one that
    // isn't UTF-8 in a UTF-16 file; the rest can.
    if (!Ini->CanHoldValue(Entry)) continue;
    Ini->WriteString(RecentSection, RecentKeyPrefix + IntToStr(Position++), Entry);
  }
  Ini->UpdateFile();
  FIniFile = std::move(Ini);
  FChanges.clear();
}

void TRecentList::ReportFailure(const std::exception& E) noexcept {
  if (!FHooks.StoreFailed) return;
  try {
    FHooks.StoreFailed(E.what());
  } catch (...) {
    // The report is the owner's; a store goes on without it.
  }
}

// Shows List in place of this copy's list, when it differs.
void TRecentList::Take(const TStringList& List) {
  TStringList Shown;
  Shown.SetCaseSensitive(FEntries.CaseSensitive());
  for (const std::string& Entry : List.Strings()) Shown.Add(Entry);
  CutTo(Shown, FHooks.Limits().Shown);
  if (Shown.Strings() == FEntries.Strings()) return;
  FEntries.Clear();
  for (const std::string& Entry : Shown.Strings()) FEntries.Add(Entry);
  if (FHooks.Changed) FHooks.Changed();
}

void TRecentList::EndCommand(bool Share) noexcept {
  const bool Reload = FReloadPending;
  FReloadPending = false;
  if (!Share || !FIniFile) return;
  try {
    if (!FChanges.empty()) {
      TStringList Merged;
      Merged.SetCaseSensitive(FEntries.CaseSensitive());
      StoreMerged(Merged);
      Take(Merged);
      Watch();  // the first store may have made the folder
      return;
    }
  } catch (const std::exception& E) {
    // Kept for the next store; what the file holds is still worth showing.
    ReportFailure(E);
  }
  try {
    if (Reload) FileChangedOnDisk();
  } catch (const std::exception&) {
  }
}

void TRecentList::FileChangedOnDisk() {
  if (!FIniFile) return;
  if (FHooks.CommandRunning && FHooks.CommandRunning()) {
    FReloadPending = true;
    return;
  }
  TStringList Merged;
  Merged.SetCaseSensitive(FEntries.CaseSensitive());
  try {
    TIniFile Ini(FIniFile->FileName());
    ReadSection(Ini, Merged);
  } catch (const std::exception&) {
    return;  // unreadable for now; the next change tells again
  }
  ReplayChanges(Merged);
  Take(Merged);
}

// A watch on the folder as well as the file: every store replaces the file.
void TRecentList::Watch() {
  if (!FIniFile || FWatcher) return;
  const std::string& FileName = FIniFile->FileName();
  auto Watcher = std::make_unique<TFolderWatcher>(ExtractFilePath(FileName), FileName);
  if (!Watcher->Watching()) return;
  Watcher->OnChange = [this](TObject*) { FileChangedOnDisk(); };
  FWatcher = std::move(Watcher);
}

}  // namespace orvane
