#include "Orvane.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "SysUtils.h"

namespace {

const char* const RecentSection = "RecentFiles";
const char* const RecentKeyPrefix = "File";
constexpr int32_t MaxListLimit = 35;  // nine digits and twenty-six letters

// The accelerator of the entry at Index: "1" to "9", then "A" to "Z".
char AcceleratorOf(int Index) { return static_cast<char>(Index < 9 ? '1' + Index : 'A' + (Index - 9)); }

// A file name in a menu caption: "&" stands for itself, not an accelerator.
std::string MenuText(const std::string& FileName) {
  std::string Text;
  Text.reserve(FileName.size());
  for (char C : FileName) {
    if (C == '&') Text += '&';
    Text += C;
  }
  return Text;
}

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

}  // namespace

// One user action. The changes it makes to the list are stored together
// when it ends, and a list another copy stored waits until then: nothing
// moves under a running command, its dialogs or its message boxes.
class TOrvane::TCommandScope {
 public:
  explicit TCommandScope(TOrvane& Owner) : FOwner(Owner) { ++FOwner.FCommandDepth; }
  ~TCommandScope() {
    if (--FOwner.FCommandDepth == 0) FOwner.EndCommand();
  }
  TCommandScope(const TCommandScope&) = delete;
  TCommandScope& operator=(const TCommandScope&) = delete;

 private:
  TOrvane& FOwner;
};

TOrvane::TOrvane(TComponent* AOwner) : TComponent(AOwner) {
  FRecentFiles.SetCaseSensitive(!FileSystemIgnoresCase());
  if (!StateIsClear()) return;
  if (!AOwner) throw EInvalidOperation("TOrvane needs a form as its owner");
  auto* Form = dynamic_cast<TForm*>(AOwner);
  if (!Form) throw EInvalidCast();
  FOldOnCloseQuery = Form->OnCloseQuery;
  FOldOnShow = Form->OnShow;
  FOldOnActivate = Form->OnActivate;
  Form->OnCloseQuery = [this](TObject* Sender, bool& CanClose) { OwnerCloseQuery(Sender, CanClose); };
  Form->OnShow = [this](TObject* Sender) { OwnerShow(Sender); };
  Form->OnActivate = [this](TObject* Sender) { OwnerActivate(Sender); };
}

TOrvane::~TOrvane() {
  FIniWatcher.reset();
  if (FIniFile) StoreRecentFiles();
}

void TOrvane::Watch(TComponent* Old, TComponent* New) {
  if (Old && Old != New) Old->RemoveFreeNotification(this);
  if (New) New->FreeNotification(this);
}

void TOrvane::SetSaveDialog(TSaveDialog* Value) {
  Watch(FSaveDialog, Value);
  FSaveDialog = Value;
}

void TOrvane::SetOpenDialog(TOpenDialog* Value) {
  Watch(FOpenDialog, Value);
  FOpenDialog = Value;
}

void TOrvane::SetFileMenu(TMenuItem* Value) {
  Watch(FFileMenu, Value);
  FFileMenu = Value;
}

void TOrvane::Notification(TComponent* AComponent) {
  if (AComponent == FSaveDialog) FSaveDialog = nullptr;
  if (AComponent == FOpenDialog) FOpenDialog = nullptr;
  if (AComponent == FFileMenu) FFileMenu = nullptr;
  if (AComponent == FRecentSeparator) FRecentSeparator = nullptr;
  std::erase(FRecentItems, AComponent);
}

void TOrvane::SetMaxList(int32_t Value) {
  const TCommandScope Command(*this);
  FMaxList = std::min(Value, MaxListLimit);
  UpdateMenu();
}

void TOrvane::SetConfigFolderName(const std::string& Value) {
  if (Value == "." || Value == ".." || Value.find(PathDelim) != std::string::npos)
    throw EInvalidOperation(Format("Invalid configuration folder name \"%s\"", Value));
  FConfigFolderName = Value;
}

void TOrvane::SetEnableMenuList(bool Value) {
  const TCommandScope Command(*this);
  FEnableMenuList = Value;
  UpdateMenu();
  if (!Value) RemoveMenuEntries();
}

// ---- The owner's hooks ----

// The program's own folder; an installed copy's folder is not the user's to
// write, and there the user's configuration folder keeps the list instead.
std::string TOrvane::DefaultIniPath() {
  const std::string ProgramFolder = ExtractFilePath(ParamStr(0));
  if (ProgramFolder.empty() || IsFolderWritable(ProgramFolder)) return ProgramFolder;
  const std::string ConfigFolder = UserConfigFolder();
  const std::string Name = FConfigFolderName.empty() ? ExtractFileName(ParamStr(0)) : FConfigFolderName;
  if (ConfigFolder.empty() || Name.empty() || Name == "." || Name == "..") return ProgramFolder;
  // A new user has no such folder yet; it is made at the first write.
  FIniFolder = TIniFolder::CreateOnWrite;
  return ConfigFolder + Name + PathDelim;
}

void TOrvane::OwnerShow(TObject* Sender) {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  if (IniPath.empty()) IniPath = DefaultIniPath();
  if (FOldOnShow) FOldOnShow(Sender);
  if (!IniFileName.empty()) LoadRecentFiles();
  if (ParamCountLook != 0) {
    // Absolute, but with every ".." kept: after a link, "link/../x" is not
    // the "x" beside the link. The name checked is the name opened.
    const std::string FileName = AbsoluteFileName(ParamStr(ParamCountLook));
    if (FileExists(FileName) && OnOpen) {
      if (OpenAtStart(FileName)) {
        SetCurrentFile(FileName);
        AddToRecent();
        UpdateMenu();
        FIsNewFile = false;
        ReportCaption();
        return;
      }
    }
  }
  if (LoadNewOnStart) NewFile();
}

// An error of the owner's open at start-up is reported like any other, and
// the start goes on as after a failed open: the window still gets its new
// document, so that a later Save never writes under an empty name.
bool TOrvane::OpenAtStart(const std::string& FileName) {
  bool Opened = false;
  Dispatch([&] { Opened = OnOpen(FileName); });
  return Opened;
}

void TOrvane::OwnerCloseQuery(TObject* Sender, bool& CanClose) {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  CanClose = QuerySave() && !FSaveCancelled;
  FSaveCancelled = false;
  if (FOldOnCloseQuery) FOldOnCloseQuery(Sender, CanClose);
}

// The window is back in the user's hands: a file changed on disk since the
// document last matched it is dealt with once, by reloading it or, with
// unsaved changes, by asking first.
void TOrvane::OwnerActivate(TObject* Sender) {
  if (CheckFileOnDisk && FBusy == 0 && FDiskKnown) {
    TBusy Busy(FBusy);
    const std::optional<TFileIdentity> Now = Backend().FileIdentity(FCurrentFileName);
    if (!Backend().SameFileState(FCurrentFileName, FDiskFile, Now) &&
        !(FDiskSeen && Backend().SameFileState(FCurrentFileName, *FDiskSeen, Now))) {
      FDiskSeen.emplace(Now);
      if (!Now)
        FileChanged = true;  // deleted: the text in the window is now the only copy
      else if (!FileChanged || Application->MessageBox(Format(ReloadQueryString, FCurrentFileName), std::nullopt,
                                                       MB_YESNO | MB_ICONWARNING) == IDYES)
        ReloadFromDisk();
    }
  }
  if (FOldOnActivate) FOldOnActivate(Sender);
}

// The same file again, in place: name, recent list, menu and caption stay.
// A failed reload is not tried again until the file changes once more, and
// the next save still asks, since the text is not what the disk holds.
void TOrvane::ReloadFromDisk() {
  if (!OnOpen || !OnOpen(FCurrentFileName)) return;
  FileChanged = false;
  RememberDiskFile();
}

void TOrvane::RememberDiskFile() {
  FDiskKnown = true;
  FDiskFile = Backend().FileIdentity(FCurrentFileName);
  FDiskSeen.reset();
}

void TOrvane::ForgetDiskFile() {
  FDiskKnown = false;
  FDiskFile.reset();
  FDiskSeen.reset();
}

bool TOrvane::MayOverwriteDiskFile() {
  if (!CheckFileOnDisk || !FDiskKnown) return true;
  const std::optional<TFileIdentity> Now = Backend().FileIdentity(FCurrentFileName);
  // A deleted file is simply written again.
  if (!Now || Backend().SameFileState(FCurrentFileName, FDiskFile, Now)) return true;
  FDiskSeen.emplace(Now);
  return Application->MessageBox(Format(FileOnDiskChangedString, FCurrentFileName), std::nullopt,
                                 MB_YESNO | MB_ICONWARNING) == IDYES;
}

// ---- Document commands and the save-changes question ----

bool TOrvane::QuerySave() {
  FSaveCancelled = false;
  if (!FileChanged) return true;
  const int Answer = Application->MessageBox(Format(FileChangedString, FCurrentFileName), FileChangedCaption,
                                             MB_YESNOCANCEL | MB_ICONWARNING);
  if (Answer == IDCANCEL) return false;
  if (Answer == IDYES) {
    SaveFile();
    // Going on after a save that did not happen would throw the changes
    // away: whatever stopped it, the asking operation stops too.
    if (FileChanged) FSaveCancelled = true;
  }
  return true;
}

bool TOrvane::TakeSaveCancelled() {
  const bool Cancelled = FSaveCancelled;
  FSaveCancelled = false;
  return Cancelled;
}

void TOrvane::NewFile() {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  if (!QuerySave() || TakeSaveCancelled()) return;
  if (!OnNew || !OnNew(FCurrentFileName)) return;
  SetCurrentFile(DefaultFileName);
  ForgetDiskFile();
  FIsNewFile = true;
  ReportCaption();
}

void TOrvane::OpenFile() {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  if (!QuerySave() || TakeSaveCancelled()) return;
  if (!FOpenDialog || !FOpenDialog->Execute()) return;
  OpenChosenFile(FOpenDialog->FileName);
}

void TOrvane::OpenFileName(const std::string& FileName) {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  if (!QuerySave() || TakeSaveCancelled()) return;
  OpenChosenFile(FileName);
}

void TOrvane::OpenChosenFile(const std::string& FileName) {
  if (!FileExists(FileName)) {
    ShowNotFound(FileName);
    return;
  }
  if (!OnOpen || !OnOpen(FileName)) return;
  SetCurrentFile(FileName);
  AddToRecent();
  UpdateMenu();
  FIsNewFile = false;
  ReportCaption();
}

void TOrvane::SaveFile() {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  if (FIsNewFile) {
    SaveWithDialog();
    return;
  }
  // No is a save that did not happen: FileChanged stays, and an operation
  // that asked for the save stops.
  if (!OnSave || !MayOverwriteDiskFile()) return;
  const std::optional<TFileIdentity> Before = Backend().FileIdentity(FCurrentFileName);
  if (OnSave(FCurrentFileName)) {
    FileChanged = false;
    FIsNewFile = false;
    RememberDiskFile();
  } else {
    RememberOwnFailedSave(Before);
  }
}

// A save that failed part way through writing in place changed the file
// itself: no other program did, and there is nothing to reload.
void TOrvane::RememberOwnFailedSave(const std::optional<TFileIdentity>& Before) {
  if (FDiskKnown && !Backend().SameFileState(FCurrentFileName, Before, Backend().FileIdentity(FCurrentFileName)))
    RememberDiskFile();
}

// The Save dialog's own question is the only one: the user chose the name.
void TOrvane::SaveFileAs() {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  FInSaveAs = true;
  try {
    SaveWithDialog();
  } catch (...) {
    FInSaveAs = false;
    throw;
  }
  FInSaveAs = false;
}

void TOrvane::SaveWithDialog() {
  if (!OnSave || !FSaveDialog) return;
  FSaveDialog->FileName = FCurrentFileName;
  if (!FSaveDialog->Execute()) {
    if (!FInSaveAs) FSaveCancelled = true;
    return;
  }
  const std::string FileName = FSaveDialog->FileName;
  const std::optional<TFileIdentity> Before = Backend().FileIdentity(FCurrentFileName);
  if (!OnSave(FileName)) {
    if (FileName == FCurrentFileName) RememberOwnFailedSave(Before);
    return;
  }
  SetCurrentFile(FileName);
  FIsNewFile = false;
  ReportCaption();
  AddToRecent();
  UpdateMenu();
}

void TOrvane::ShowNotFound(const std::string& FileName) {
  Application->MessageBox(Format(NotFoundString, FileName), std::nullopt, MB_OK | MB_ICONERROR);
}

void TOrvane::SetCurrentFile(const std::string& FileName) {
  FCurrentFileName = FileName;
  FileChanged = false;
  RememberDiskFile();
}

void TOrvane::ReportCaption() {
  if (OnNewFormCaption) OnNewFormCaption(FCurrentFileName);
}

// ---- The recent-files list and its INI file ----

void TOrvane::AddToRecent() {
  const int Index = FRecentFiles.IndexOf(FCurrentFileName);
  if (Index < 0)
    FRecentFiles.Insert(0, FCurrentFileName);
  else
    FRecentFiles.Move(Index, 0);
  NoteChange(false, FRecentFiles[0]);
}

// Only the last change of a name counts when it is replayed, so the earlier
// ones go and the record stays as short as the list.
void TOrvane::NoteChange(bool Removed, const std::string& FileName) {
  const bool CaseSensitive = FRecentFiles.CaseSensitive();
  std::erase_if(FListChanges, [&](const TListChange& C) {
    return CaseSensitive ? C.FileName == FileName : SameText(C.FileName, FileName);
  });
  FListChanges.push_back({Removed, FileName});
}

// This copy's changes laid on List, the file's list: names it used go to
// the top in the order it used them, names it removed go; then no name
// twice, none that is no longer a file, and no more than the menu shows.
void TOrvane::ReplayChanges(TStringList& List) const {
  for (const TListChange& C : FListChanges) {
    for (int i = List.IndexOf(C.FileName); i >= 0; i = List.IndexOf(C.FileName)) List.Delete(i);
    if (!C.Removed) List.Insert(0, C.FileName);
  }
  for (int i = 0; i < List.Count();) {
    if (List.IndexOf(List[i]) < i || !FileExists(List[i]))
      List.Delete(i);
    else
      ++i;
  }
  if (!FFileMenu) return;
  while (List.Count() > std::max(FMaxList, 0)) List.Delete(List.Count() - 1);
}

void TOrvane::LoadRecentFiles() {
  if (IniFileName.empty()) return;
  // A fresh object on every load: the file object keeps what it read, and a
  // later show has to see what the file holds now. It stays on its first path.
  FIniFile = std::make_unique<TIniFile>(FIniFile ? FIniFile->FileName() : IniPath + IniFileName, FIniFolder);
  FListChanges.clear();
  try {
    FRecentFiles.Clear();
    ReadRecentSection(*FIniFile, FRecentFiles);
    for (int i = FRecentFiles.Count() - 1; i >= 0; --i)
      if (!FileExists(FRecentFiles[i])) FRecentFiles.Delete(i);
    UpdateMenu();
  } catch (const std::exception&) {
    // A file we could not read must never be overwritten with what little
    // we got from it: without the INI object nothing is stored at the end.
    FIniFile.reset();
    return;
  }
  WatchIniFolder();
}

// Every key "File<n>" of the section, in ascending n: a gap in the numbers
// loses nothing, and keys of other names are not entries.
void TOrvane::ReadRecentSection(TIniFile& Ini, TStringList& List) const {
  TStringList Keys;
  Ini.ReadSection(RecentSection, Keys);
  std::map<int64_t, std::string> ByPosition;
  for (const std::string& Key : Keys.Strings()) {
    const int64_t Position = RecentKeyPosition(Key);
    if (Position >= 0) ByPosition.emplace(Position, Key);
  }
  for (const auto& [Position, Key] : ByPosition) List.Add(Ini.ReadString(RecentSection, Key, ""));
}

void TOrvane::StoreRecentFiles() {
  if (!FIniFile) return;
  TStringList Merged;
  Merged.SetCaseSensitive(FRecentFiles.CaseSensitive());
  try {
    StoreMerged(Merged);
  } catch (const std::exception&) {
    // The changes of this run are lost; the old file stands as it was.
  }
  FIniFile.reset();
}

// The list is read again right before it is written, and this copy's
// changes are replayed on it, all under the folder's lock: two copies that
// store at once keep each other's entries. A read that fails writes nothing.
// Written in one replacement of the file: a failure leaves the old one whole.
// Raises on failure, keeping the changes for the next store.
void TOrvane::StoreMerged(TStringList& Merged) {
  const std::string FileName = FIniFile->FileName();
  const TIniFileLock Lock(FileName);
  auto Ini = std::make_unique<TIniFile>(FileName, FIniFolder);
  ReadRecentSection(*Ini, Merged);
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
  FListChanges.clear();
}

// Shows List in place of this copy's list, when it differs.
void TOrvane::TakeList(const TStringList& List) {
  if (List.Strings() == FRecentFiles.Strings()) return;
  FRecentFiles.Clear();
  for (const std::string& Entry : List.Strings()) FRecentFiles.Add(Entry);
  UpdateMenu();
}

void TOrvane::EndCommand() noexcept {
  const bool Reload = FReloadPending;
  FReloadPending = false;
  if (!ShareRecentFiles || !FIniFile) return;
  try {
    if (!FListChanges.empty()) {
      TStringList Merged;
      Merged.SetCaseSensitive(FRecentFiles.CaseSensitive());
      StoreMerged(Merged);
      TakeList(Merged);
      WatchIniFolder();  // the first store may have made the folder
      return;
    }
  } catch (const std::exception&) {
    // Kept for the next store; what the file holds is still worth showing.
  }
  try {
    if (Reload) IniFileChanged();
  } catch (const std::exception&) {
  }
}

void TOrvane::IniFileChanged() {
  if (!FIniFile) return;
  if (FCommandDepth > 0) {
    FReloadPending = true;
    return;
  }
  TStringList Merged;
  Merged.SetCaseSensitive(FRecentFiles.CaseSensitive());
  try {
    TIniFile Ini(FIniFile->FileName());
    ReadRecentSection(Ini, Merged);
  } catch (const std::exception&) {
    return;  // unreadable for now; the next change tells again
  }
  ReplayChanges(Merged);
  TakeList(Merged);
}

// A watch on the folder as well as the file: every store replaces the file.
void TOrvane::WatchIniFolder() {
  if (!ShareRecentFiles || !FIniFile || FIniWatcher) return;
  const std::string& FileName = FIniFile->FileName();
  auto Watcher = std::make_unique<TFolderWatcher>(ExtractFilePath(FileName), FileName);
  if (!Watcher->Watching()) return;
  Watcher->OnChange = [this](TObject*) { IniFileChanged(); };
  FIniWatcher = std::move(Watcher);
}

// ---- The recent-files menu ----

void TOrvane::UpdateMenu() {
  if (!FFileMenu) return;
  const int Limit = std::max(FMaxList, 0);
  while (FRecentFiles.Count() > Limit) {
    NoteChange(true, FRecentFiles[FRecentFiles.Count() - 1]);
    FRecentFiles.Delete(FRecentFiles.Count() - 1);
  }
  if (!FEnableMenuList) return;
  RemoveEntriesFromFormerMenu();
  if (!FRecentSeparator) {
    FRecentSeparator = new TMenuItem(FFileMenu);
    FRecentSeparator->FreeNotification(this);
    FRecentSeparator->SetCaption("-");
    FRecentSeparator->SetVisible(false);
    FFileMenu->Add(FRecentSeparator);
  }
  FRecentSeparator->SetVisible(FRecentFiles.Count() > 0);
  const int SeparatorIndex = FFileMenu->IndexOf(FRecentSeparator);
  while (FFileMenu->Count() - 1 > SeparatorIndex) delete FFileMenu->Items(FFileMenu->Count() - 1);
  for (int i = 0; i < FRecentFiles.Count(); ++i) AddMenuEntry(i);
}

void TOrvane::AddMenuEntry(int Index) {
  auto* Item = new TMenuItem(FFileMenu);
  Item->FreeNotification(this);
  const char Accelerator = AcceleratorOf(Index);
  const std::string Entry = MenuText(FRecentFiles[Index]);
  // The whole name as the hint: the screen may shorten a long caption.
  Item->SetHint(FRecentFiles[Index]);
  Item->SetCaption(AddShortcut ? std::string("&") + Accelerator + " " + Entry : Entry);
  Item->OnClick = [this](TObject* Sender) { RecentItemClick(Sender); };
  if (AddShortcut) Item->SetShortCut(ShortCut(static_cast<uint16_t>(Accelerator), scAlt));
  Item->SetImageIndex(NewItemImageIndex);
  FFileMenu->Add(Item);
  FRecentItems.push_back(Item);
}

// The separator and every item after it in the File menu go.
void TOrvane::RemoveMenuEntries() {
  RemoveEntriesFromFormerMenu();
  if (!FRecentSeparator || !FFileMenu) return;
  const int SeparatorIndex = FFileMenu->IndexOf(FRecentSeparator);
  while (FFileMenu->Count() > SeparatorIndex) delete FFileMenu->Items(FFileMenu->Count() - 1);
  FRecentSeparator = nullptr;
}

// The File menu was changed since the last rebuild: take our own items out
// of the menu they stand in, and nothing else of it.
void TOrvane::RemoveEntriesFromFormerMenu() {
  if (!FRecentSeparator || FRecentSeparator->Parent() == FFileMenu) return;
  while (!FRecentItems.empty()) delete FRecentItems.back();
  delete FRecentSeparator;
}

void TOrvane::RecentItemClick(TObject* Sender) {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  if (!Item || !FFileMenu || !FRecentSeparator) return;
  // Everything needed from the item is taken now: the rebuild below frees it.
  int Chosen = FFileMenu->IndexOf(Item) - FFileMenu->IndexOf(FRecentSeparator) - 1;
  if (Chosen < 0 || Chosen >= FRecentFiles.Count()) return;
  const std::string FileName = FRecentFiles[Chosen];

  const int CountBefore = FRecentFiles.Count();
  if (!QuerySave() || TakeSaveCancelled()) return;
  // A save under a new name put that name at the top and may have shifted
  // the chosen entry down by one, or cut it from a full list.
  if (FRecentFiles.Count() != CountBefore || Chosen >= FRecentFiles.Count() || FRecentFiles[Chosen] != FileName) {
    if (Chosen + 1 < FRecentFiles.Count() && FRecentFiles[Chosen + 1] == FileName)
      ++Chosen;
    else
      Chosen = FRecentFiles.IndexOf(FileName);
  }

  if (!FileExists(FileName)) {
    ShowNotFound(FileName);
    if (Chosen >= 0) FRecentFiles.Delete(Chosen);
    NoteChange(true, FileName);
    UpdateMenu();
    return;
  }
  if (!OnOpen || !OnOpen(FileName)) return;
  SetCurrentFile(FileName);
  if (Chosen < 0)
    AddToRecent();  // cut from the list by the save: the file just opened is recent again
  else if (MoveToTop) {
    FRecentFiles.Move(Chosen, 0);
    NoteChange(false, FileName);
  }
  UpdateMenu();
  FIsNewFile = false;
  ReportCaption();
}
