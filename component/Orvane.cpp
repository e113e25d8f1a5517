#include "Orvane.h"

#include <algorithm>

#include "Backend.h"
#include "SysUtils.h"

namespace orvane {

namespace {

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
  SetRecovery(nullptr);
  StoreRecentFiles();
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

// The entries move to their new place at once.
void TOrvane::SetRecentBefore(TMenuItem* Value) {
  if (Value == FRecentBefore) return;
  const TCommandScope Command(*this);
  Watch(FRecentBefore, Value);
  FRecentBefore = Value;
  if (FRecentSeparator) {
    RemoveMenuEntries();
    UpdateMenu();
  }
}

void TOrvane::Notification(TComponent* AComponent) {
  if (AComponent == FRecentBefore) FRecentBefore = nullptr;
  if (AComponent == FSaveDialog) FSaveDialog = nullptr;
  if (AComponent == FOpenDialog) FOpenDialog = nullptr;
  if (AComponent == FFileMenu) FFileMenu = nullptr;
  if (AComponent == FRecentSeparator) FRecentSeparator = nullptr;
  std::erase(FRecentItems, AComponent);
}

void TOrvane::SetMaxList(int32_t Value) {
  const TCommandScope Command(*this);
  const int32_t Old = FMaxList;
  FMaxList = std::min(Value, MaxListLimit);
  // A shared list keeps more than this window shows: a larger menu shows
  // what the file holds, once the change has ended.
  if (ShareRecentFiles && FMaxList > Old) FRecentList.ReloadAtEnd();
  UpdateMenu();
}

void TOrvane::SetRecovery(TDocumentJournal* Value) {
  if (FRecovery) FRecovery->OnFailed = nullptr;
  FRecovery = Value;
  if (FRecovery) FRecovery->OnFailed = [this](int Err) { RecoveryFailed(Err); };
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
        StartJournal(TJournalMarkKind::Load);
        OfferRecovery();
        return;
      }
    }
  }
  if (LoadNewOnStart) {
    NewFile();
    OfferNewDocuments();
  }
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
  CanClose = QuerySave();
  if (FOldOnCloseQuery) FOldOnCloseQuery(Sender, CanClose);
  // Saved, or given up: nothing is left to recover.
  if (CanClose) EndJournal();
}

// The window is back in the user's hands: a file changed on disk since the
// document last matched it is dealt with once, by reloading it or, with
// unsaved changes, by asking first.
void TOrvane::OwnerActivate(TObject* Sender) {
  if (CheckFileOnDisk && FBusy == 0 && FDisk.Known()) {
    TBusy Busy(FBusy);
    const std::optional<TFileIdentity> Now = DiskCheck.Identity(FCurrentFileName);
    if (FDisk.ChangedSince(DiskCheck, FCurrentFileName, Now) && !FDisk.Seen(DiskCheck, FCurrentFileName, Now)) {
      FDisk.See(Now);
      if (!Now) {
        SetFileChanged(true);  // deleted: the text in the window is now the only copy
        SavedTextLost();
      } else if (!FileChanged || Application->MessageBox(Format(ReloadQueryString, FCurrentFileName), std::nullopt,
                                                         MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES) {
        ReloadFromDisk();
      } else {
        SavedTextLost();
      }
    }
  }
  if (FOldOnActivate) FOldOnActivate(Sender);
}

// The same file again, in place: name, recent list, menu and caption stay.
// A failed reload is not tried again until the file changes once more, and
// the next save still asks, since the text is not what the disk holds.
void TOrvane::ReloadFromDisk() {
  if (!OnOpen || !OnOpen(FCurrentFileName)) return SavedTextLost();
  SetFileChanged(false);
  RememberDiskFile();
  StartJournal(TJournalMarkKind::Reload);
  OfferRecovery();
}

void TOrvane::SavedTextLost() {
  if (OnSavedTextLost) OnSavedTextLost(this);
}

void TOrvane::RememberDiskFile() { FDisk.Remember(DiskCheck.Identity(FCurrentFileName)); }

void TOrvane::ForgetDiskFile() { FDisk.Forget(); }

bool TOrvane::MayOverwriteDiskFile() {
  if (!CheckFileOnDisk || !FDisk.Known()) return true;
  const std::optional<TFileIdentity> Now = DiskCheck.Identity(FCurrentFileName);
  // A deleted file is simply written again.
  if (!Now || !FDisk.ChangedSince(DiskCheck, FCurrentFileName, Now)) return true;
  FDisk.See(Now);
  return Application->MessageBox(Format(FileOnDiskChangedString, FCurrentFileName), std::nullopt,
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// ---- Recovery of unsaved work ----

// The journal before is the text's no more: saved, reloaded or given up
// (the save-changes question came first).
void TOrvane::StartJournal(TJournalMarkKind Kind) {
  if (FHeldJournal) std::exchange(FHeldJournal, std::nullopt)->Discard();
  if (!FRecovery) return;
  if (!KeepRecovery || JournalsHere().empty()) return FRecovery->End();
  FRecovery->Start(JournalsHere(), Kind, FCurrentFileName);
}

void TOrvane::EndJournal() {
  if (FHeldJournal) std::exchange(FHeldJournal, std::nullopt)->Discard();
  if (FRecovery) FRecovery->End();
}

// Under the user's state folder, in a folder of the program's own: the same
// name the configuration folder takes.
const std::string& TOrvane::JournalsHere() {
  if (!FJournalFolderKnown) {
    FJournalFolderKnown = true;
    if (!RecoveryFolder.empty()) {
      FJournalFolder = RecoveryFolder;
    } else {
      const std::string Name = FConfigFolderName.empty() ? ExtractFileName(ParamStr(0)) : FConfigFolderName;
      FJournalFolder = JournalFolder(Name);
    }
  }
  return FJournalFolder;
}

bool TOrvane::AskToRecover(const TJournal& Journal, const std::string& Name) {
  const std::string Question = Format(RecoverQueryString, {Name, DateTimeText(Journal.TimeNs())});
  return Application->MessageBox(Question, std::nullopt, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Each journal is one program's work on the file: newest first, until one
// is taken. A refused one goes; those after a Yes wait for the next open.
void TOrvane::OfferRecovery() {
  if (!KeepRecovery || !FRecovery || !FRecovery->Started()) return;
  std::vector<TJournal> Found = JournalsFor(JournalsHere(), FCurrentFileName);
  for (auto It = Found.rbegin(); It != Found.rend(); ++It) {
    if (!AskToRecover(*It, FCurrentFileName)) {
      It->Discard();
      continue;
    }
    if (JournalMatchesFile(*It) && FRecovery->Replay(*It)) {
      It->Discard();
      SetFileChanged(true);
    } else {
      RecoverElsewhere(std::move(*It));
    }
    return;
  }
}

// With no file named at start: the new documents' journals, newest first.
void TOrvane::OfferNewDocuments() {
  if (!KeepRecovery || !FRecovery || !FRecovery->Started() || !FIsNewFile || FileChanged) return;
  std::vector<TJournal> Found = ListJournals(JournalsHere());
  for (auto It = Found.rbegin(); It != Found.rend(); ++It) {
    if (It->Target().Kind != TJournalMarkKind::New) continue;
    if (!AskToRecover(*It, It->Target().Path)) {
      It->Discard();
      continue;
    }
    if (FRecovery->Replay(*It)) {
      It->Discard();
      SetFileChanged(true);
    }
    return;
  }
}

// The file is not the text the edits were made on: replayed, they would
// land in the wrong places. What they inserted is the user's typing and
// goes to a new document, each piece under the line it went to.
void TOrvane::RecoverElsewhere(TJournal&& Journal) {
  Application->MessageBox(Format(RecoverElsewhereString, FCurrentFileName), std::nullopt, MB_OK | MB_ICONWARNING);
  const std::vector<TRecoveredText> Texts = RecoverableTexts(Journal);
  if (!OnNew || !OnNew(FCurrentFileName)) return;  // the journal stays for the next open
  BecomeNewDocument();
  std::string Text;
  for (const TRecoveredText& Piece : Texts) {
    if (!Text.empty()) Text += '\n';
    Text += Format(RecoveredLineString, IntToStr(static_cast<int64_t>(Piece.Line + 1)));
    Text += '\n';
    Text += Piece.Text;
    if (Piece.Text.empty() || Piece.Text.back() != '\n') Text += '\n';
  }
  FRecovery->Append(Text);
  SetFileChanged(true);
  FHeldJournal.emplace(std::move(Journal));
}

void TOrvane::RecoveryFailed(int Err) {
  const std::string Message = Format(RecoveryFailedString, {FCurrentFileName, SysErrorMessage(Err)});
  Application->MessageBox(Message, std::nullopt, MB_OK | MB_ICONWARNING);
}

// ---- Document commands and the save-changes question ----

bool TOrvane::QuerySave() {
  FSaveCancelled = false;
  if (!FileChanged) return true;
  const int Answer = Application->MessageBox(Format(FileChangedString, FCurrentFileName), FileChangedCaption,
                                             MB_YESNOCANCEL | MB_ICONWARNING);
  if (Answer == IDCANCEL) return false;
  if (Answer == IDNO) return true;
  SaveFile();
  // Going on after a save that did not happen would throw the changes
  // away: whatever stopped it, the asking operation stops too. The report
  // of a cancelled dialog is taken with this answer.
  FSaveCancelled = false;
  return !FileChanged;
}

void TOrvane::NewFile() {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  if (!QuerySave()) return;
  if (!OnNew || !OnNew(FCurrentFileName)) return;
  BecomeNewDocument();
}

void TOrvane::BecomeNewDocument() {
  SetCurrentFile(DefaultFileName);
  ForgetDiskFile();
  FIsNewFile = true;
  ReportCaption();
  StartJournal(TJournalMarkKind::New);
}

void TOrvane::OpenFile() {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  if (!QuerySave()) return;
  if (!FOpenDialog || !FOpenDialog->Execute()) return;
  OpenChosenFile(FOpenDialog->FileName);
}

void TOrvane::OpenFileName(const std::string& FileName) {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  if (!QuerySave()) return;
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
  StartJournal(TJournalMarkKind::Load);
  OfferRecovery();
}

void TOrvane::SaveFile() {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  // Without a name there is nothing to save to but the one the user picks.
  if (FIsNewFile || FCurrentFileName.empty()) {
    SaveWithDialog();
    return;
  }
  // No is a save that did not happen: FileChanged stays, and an operation
  // that asked for the save stops.
  if (!OnSave || !MayOverwriteDiskFile()) return;
  const std::optional<TFileIdentity> Before = DiskCheck.Identity(FCurrentFileName);
  if (OnSave(FCurrentFileName)) {
    SetFileChanged(false);
    FIsNewFile = false;
    RememberDiskFile();
    StartJournal(TJournalMarkKind::Save);
  } else {
    RememberOwnFailedSave(Before);
  }
}

// A save that failed part way through writing in place changed the file
// itself: no other program did, and there is nothing to reload.
void TOrvane::RememberOwnFailedSave(const std::optional<TFileIdentity>& Before) {
  if (FDisk.Known() && !DiskCheck.Same(FCurrentFileName, Before, DiskCheck.Identity(FCurrentFileName)))
    RememberDiskFile();
}

// The Save dialog's own question is the only one: the user chose the name.
void TOrvane::SaveFileAs() {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  // Lowered again however the save ends, by an error too.
  struct TInSaveAs {
    explicit TInSaveAs(bool& Flag) : F(Flag) { F = true; }
    ~TInSaveAs() { F = false; }
    TInSaveAs(const TInSaveAs&) = delete;
    TInSaveAs& operator=(const TInSaveAs&) = delete;
    bool& F;
  } InSaveAs(FInSaveAs);
  SaveWithDialog();
}

void TOrvane::SaveWithDialog() {
  if (!OnSave || !FSaveDialog) return;
  FSaveDialog->FileName = FCurrentFileName;
  if (!FSaveDialog->Execute()) {
    if (!FInSaveAs) FSaveCancelled = true;
    return;
  }
  const std::string FileName = FSaveDialog->FileName;
  const std::optional<TFileIdentity> Before = DiskCheck.Identity(FCurrentFileName);
  if (!OnSave(FileName)) {
    if (FileName == FCurrentFileName) RememberOwnFailedSave(Before);
    return;
  }
  SetCurrentFile(FileName);
  FIsNewFile = false;
  ReportCaption();
  AddToRecent();
  UpdateMenu();
  StartJournal(TJournalMarkKind::Save);
}

// A folder, a pipe or a device is there but is no document: saying "not
// found" would send the user looking for something that exists.
void TOrvane::ShowNotFound(const std::string& FileName) {
  const std::string& Text = PathExists(FileName) ? NotRegularFileString : NotFoundString;
  Application->MessageBox(Format(Text, FileName), std::nullopt, MB_OK | MB_ICONERROR);
}

void TOrvane::SetCurrentFile(const std::string& FileName) {
  const bool Renamed = FileName != FCurrentFileName;
  FCurrentFileName = FileName;
  SetFileChanged(false);
  RememberDiskFile();
  if (Renamed && OnFileNameChange) Dispatch([this] { OnFileNameChange(FCurrentFileName); });
}

// The owner's own writes are its own business: only a change the component
// makes is told, and an error in the telling never stops the command.
void TOrvane::SetFileChanged(bool Value) {
  if (FileChanged == Value) return;
  FileChanged = Value;
  if (OnFileChangedChange) Dispatch([this, Value] { OnFileChangedChange(Value); });
}

void TOrvane::ReportRecentChange() noexcept {
  Dispatch([this] {
    if (RecentFiles().Strings() == FToldRecent) return;
    FToldRecent = RecentFiles().Strings();
    if (OnRecentFilesChange) OnRecentFilesChange(this);
  });
}

void TOrvane::ReportCaption() {
  if (OnNewFormCaption) OnNewFormCaption(FCurrentFileName);
}

// ---- The recent-files list and its INI file ----

TRecentListHooks TOrvane::ListHooks() {
  return {.Limits = [this] { return Limits(); },
          .CommandRunning = [this] { return FCommandDepth > 0; },
          .Changed = [this] { UpdateMenu(); },
          .StoreFailed =
              [this](const std::string& Message) {
                if (OnStoreFailed) Dispatch([&] { OnStoreFailed(Message); });
              }};
}

// Without a File menu nothing is shown, and nothing is cut. A shared list is
// every window's: one window's smaller menu must not cut what the others
// added, so the file keeps as many as any menu can show.
TRecentLimits TOrvane::Limits() const {
  if (!FFileMenu) return {};
  const int Shown = std::max(FMaxList, 0);
  return {.Shown = Shown, .Kept = ShareRecentFiles ? MaxListLimit : Shown};
}

void TOrvane::AddToRecent() { FRecentList.Use(FCurrentFileName); }

void TOrvane::ClearRecentFiles() {
  const TCommandScope Command(*this);
  FRecentList.Clear();
  UpdateMenu();
}

void TOrvane::LoadRecentFiles() {
  if (IniFileName.empty()) return;
  const bool Delimited = IniPath.empty() || IniPath.back() == PathDelim;
  if (!FRecentList.Load((Delimited ? IniPath : IniPath + PathDelim) + IniFileName, true)) return;
  UpdateMenu();
  if (ShareRecentFiles) FRecentList.Watch();
}

void TOrvane::StoreRecentFiles() { FRecentList.Store(); }

// The list's changes of a whole action are told once, at its end.
void TOrvane::EndCommand() noexcept {
  FRecentList.EndCommand(ShareRecentFiles);
  ReportRecentChange();
}

void TOrvane::IniFileChanged() { FRecentList.FileChangedOnDisk(); }

// ---- The recent-files menu ----

void TOrvane::UpdateMenu() {
  RebuildMenu();
  if (FCommandDepth == 0) ReportRecentChange();
}

void TOrvane::RebuildMenu() {
  if (!FFileMenu) return;
  // Only this window's own list drops them for good; a shared file keeps them.
  FRecentList.CutToShown(!ShareRecentFiles);
  if (!FEnableMenuList) return;
  RemoveEntriesFromFormerMenu();
  if (!FRecentSeparator) {
    FRecentSeparator = new TMenuItem(FFileMenu);
    FRecentSeparator->FreeNotification(this);
    FRecentSeparator->SetCaption("-");
    FRecentSeparator->SetVisible(false);
    FFileMenu->Insert(RecentPosition(), FRecentSeparator);
  }
  FRecentSeparator->SetVisible(RecentFiles().Count() > 0);
  // Our own entries alone: whatever the owner put around them stays, and
  // so do its pointers to it.
  while (!FRecentItems.empty()) delete FRecentItems.back();
  const std::string Keys = MenuBarKeys();
  for (int i = 0; i < RecentFiles().Count(); ++i) AddMenuEntry(i, Keys);
}

// Where a new separator goes: before RecentBefore when it stands in the
// File menu, else at the end.
int TOrvane::RecentPosition() const {
  const int Before = FRecentBefore ? FFileMenu->IndexOf(FRecentBefore) : -1;
  return Before >= 0 ? Before : FFileMenu->Count();
}

// The form's menu bar, and the one the File menu stands in, whether or not
// the form shows that one as its own.
std::string TOrvane::MenuBarKeys() const {
  const auto* Form = dynamic_cast<const TForm*>(Owner());
  std::string Keys = Form ? Form->MenuBarMnemonics() : std::string();
  const TMenuItem* Root = FFileMenu;
  while (Root && Root->Parent()) Root = Root->Parent();
  if (Root != FFileMenu) Keys += ChildMnemonics(Root);
  return Keys;
}

void TOrvane::AddMenuEntry(int Index, const std::string& MenuBarKeys) {
  auto* Item = new TMenuItem(FFileMenu);
  Item->FreeNotification(this);
  const char Accelerator = AcceleratorOf(Index);
  const std::string Entry = MenuText(RecentFiles()[Index]);
  // The whole name as the hint: the screen may shorten a long caption.
  Item->SetHint(RecentFiles()[Index]);
  Item->SetCaption(AddShortcut ? std::string("&") + Accelerator + " " + Entry : Entry);
  Item->OnClick = [this](TObject* Sender) { RecentItemClick(Sender); };
  // Alt with a menu title's key opens that menu; an entry that took it
  // would lock the keyboard out of the menu and open a file nobody chose.
  // Its caption keeps the key, which still picks it inside the open menu.
  if (AddShortcut && MenuBarKeys.find(Accelerator) == std::string::npos)
    Item->SetShortCut(ShortCut(static_cast<uint16_t>(Accelerator), scAlt));
  Item->SetImageIndex(NewItemImageIndex);
  FFileMenu->Insert(FFileMenu->IndexOf(FRecentSeparator) + 1 + Index, Item);
  FRecentItems.push_back(Item);
}

// The separator and our entries go; the owner's items stay.
void TOrvane::RemoveMenuEntries() {
  while (!FRecentItems.empty()) delete FRecentItems.back();
  delete FRecentSeparator;  // its free notification clears FRecentSeparator
}

// The File menu was changed since the last rebuild: take our own items out
// of the menu they stand in, and nothing else of it.
void TOrvane::RemoveEntriesFromFormerMenu() {
  if (FRecentSeparator && FRecentSeparator->Parent() != FFileMenu) RemoveMenuEntries();
}

void TOrvane::RecentItemClick(TObject* Sender) {
  TBusy Busy(FBusy);
  const TCommandScope Command(*this);
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  if (!Item || !FFileMenu || !FRecentSeparator) return;
  // Everything needed from the item is taken now: the rebuild below frees it.
  const auto Found = std::find(FRecentItems.begin(), FRecentItems.end(), Item);
  int Chosen = Found == FRecentItems.end() ? -1 : static_cast<int>(Found - FRecentItems.begin());
  if (Chosen < 0 || Chosen >= RecentFiles().Count()) return;
  const std::string FileName = RecentFiles()[Chosen];

  const int CountBefore = RecentFiles().Count();
  if (!QuerySave()) return;
  // A save under a new name put that name at the top and may have shifted
  // the chosen entry down by one, or cut it from a full list.
  if (RecentFiles().Count() != CountBefore || Chosen >= RecentFiles().Count() || RecentFiles()[Chosen] != FileName) {
    if (Chosen + 1 < RecentFiles().Count() && RecentFiles()[Chosen + 1] == FileName)
      ++Chosen;
    else
      Chosen = RecentFiles().IndexOf(FileName);
  }

  if (!FileExists(FileName)) {
    ShowNotFound(FileName);
    FRecentList.Remove(Chosen, FileName);
    UpdateMenu();
    return;
  }
  if (!OnOpen || !OnOpen(FileName)) return;
  SetCurrentFile(FileName);
  if (Chosen < 0)
    AddToRecent();  // cut from the list by the save: the file just opened is recent again
  else if (MoveToTop) {
    FRecentList.MoveToTop(Chosen);
  }
  UpdateMenu();
  FIsNewFile = false;
  ReportCaption();
  StartJournal(TJournalMarkKind::Load);
  OfferRecovery();
}

}  // namespace orvane
