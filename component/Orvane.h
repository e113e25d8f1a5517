#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes.h"
#include "Dialogs.h"
#include "DocumentJournal.h"
#include "FileIO.h"
#include "Forms.h"
#include "Menus.h"
#include "RecentList.h"
#include "Translate.h"

namespace orvane {

// The owner's work on the document's file: true when it succeeded. A
// callback that fails tells the user why itself and returns false; the
// component then shows nothing more and leaves its state as it was (name,
// FileChanged, the list), and an operation that was waiting for it (a New
// after the save-changes question's Yes) stops. What a callback throws
// unwinds through the component to the event that started the command and
// is shown in the application's default error box (EAbort silently): the
// command stops there, the state stays as before the callback, and a close
// request is refused.
using TIOFunction = std::function<bool(const std::string& Filename)>;
// The current file name has changed to FileName.
using TSetCaption = std::function<void(const std::string& FileName)>;
// The document's changed-state is now Value.
using TChangedEvent = std::function<void(bool Value)>;

// Runs the document side of a window's File menu: the current file name and
// its changed-state, New/Open/Save/Save As through the window's dialogs, the
// question before unsaved work is lost, and the most recently used files,
// shown at the end of the File menu and kept in an INI file between runs.
// It never touches the document: the owner loads, saves and clears it through
// OnOpen, OnSave and OnNew.
//
// The owner must be a form: the component hooks its show, close-query and
// activation handlers at construction and chains the ones it found there,
// so the form's own handlers are set before the component is made; one set
// afterwards replaces the component's hook. The form owns the component and
// frees it with its other parts; the dialogs and the File menu given to it
// stay the form's, and the component forgets each one that is freed. The
// menu items it adds to the File menu belong to that menu.
//
// The component also watches the document's file on disk (CheckFileOnDisk):
// a save asks before it replaces what another program wrote there, and when
// the window is activated again a changed file is reloaded through OnOpen
// (asking first when there are unsaved changes). A deleted file raises
// FileChanged, so that closing asks before the text is lost.
class TOrvane : public TComponent {
 public:
  explicit TOrvane(TComponent* AOwner);
  ~TOrvane() override;

  // Settings, in their declared order. The message texts start in the
  // user's language, as the backend translates them when the component is
  // made; a text the owner sets is shown as set.

  // The file, in IniPath, that keeps the recent list in its [RecentFiles]
  // section (File0 the most recent); empty, the list is neither read nor
  // stored. The rest of the file is kept as it was.
  std::string IniFileName = "Options.ini";
  // The dialogs Save As and Open show; the form's, not owned. Without a
  // Save dialog a new document can't be saved; without an Open dialog
  // OpenFile opens nothing.
  TSaveDialog* SaveDialog() const { return FSaveDialog; }
  void SetSaveDialog(TSaveDialog* Value);
  TOpenDialog* OpenDialog() const { return FOpenDialog; }
  void SetOpenDialog(TOpenDialog* Value);
  // How many recent files the list keeps (4; at most 35, one for each
  // accelerator). A smaller value drops the oldest entries at once.
  int32_t MaxList() const { return FMaxList; }
  void SetMaxList(int32_t Value);
  // The name of a new document, as New gives it to OnNewFormCaption and as
  // the Save dialog first offers it.
  std::string DefaultFileName;
  // The menu item whose submenu shows the recent entries: the File menu, or
  // a submenu of it ("Open Recent"); the form's, not owned. The entries go
  // after its last item, or before RecentBefore, behind a separator of
  // their own. Without one the list is still read and stored, not shown.
  // The component rebuilds only its own items: the owner's, before, between
  // or after them, stay as they are.
  TMenuItem* FileMenu() const { return FFileMenu; }
  void SetFileMenu(TMenuItem* Value);
  // An item of FileMenu the separator and the entries go before; null (or
  // an item of another menu), after FileMenu's last item. The form's, not
  // owned.
  TMenuItem* RecentBefore() const { return FRecentBefore; }
  void SetRecentBefore(TMenuItem* Value);
  // Shown when the file to open does not exist (a recent entry's file is
  // then taken off the list). "%s" is the file's name, as in the three
  // texts below.
  std::string NotFoundString = Tr("TOrvane", "File %s not found.");
  // Shown instead when something that is not a regular file (a folder, a
  // pipe, a device) stands under that name.
  std::string NotRegularFileString = Tr("TOrvane", "%s is not a regular file and can't be opened.");
  // The save-changes question (Yes, No, Cancel), asked before New, Open, a
  // recent file and closing lose unsaved changes, and its title.
  std::string FileChangedString = Tr("TOrvane", "File %s has changed. Save Changes?");
  std::string FileChangedCaption = Tr("TOrvane", "Save changes");
  // Loads the named file into the document. Called for Open, a recent
  // entry, the command line's file, and a reload of the same name after
  // another program changed it.
  TIOFunction OnOpen;
  // Writes the document to the named file.
  TIOFunction OnSave;
  // Empties the document. Its argument is the name of the document being
  // replaced (the current file name before the New).
  TIOFunction OnNew;
  // The current file name changed (Open, Save As, New, a recent file): the
  // owner shows it, in the window's title usually.
  TSetCaption OnNewFormCaption;
  // Told each time the component itself changes FileChanged (an open, a
  // save, New, a reload, the file deleted on disk), never for the owner's
  // own writes: a window greys its Save action and marks its title here.
  TChangedEvent OnFileChangedChange;
  // Told when the list could not be stored (Message says why): the file
  // stays as it was, and this copy's changes wait for the next store, if
  // any (with ShareRecentFiles, the next action's). Unset, a failed store
  // shows nothing. It may come while the form is being freed (the last store):
  // it must not reach into the owner's window then.
  std::function<void(const std::string& Message)> OnStoreFailed;
  // Told each time the current file name becomes another one.
  TSetCaption OnFileNameChange;
  // Told once at the end of each action that changed the recent list (a
  // file opened or saved under a new name, an entry found missing, a cut by
  // MaxList, ClearRecentFiles, the list read at the first show), and when a
  // list another running copy stored arrives. What these three throw is
  // shown in the application's error box; the component goes on.
  TNotifyEvent OnRecentFilesChange;
  // Each entry shows its accelerator ("&1 " to "&9 ", then "&A " to "&Z ")
  // and answers Alt with it, anywhere in the window, unless Alt with that
  // key opens a title of the window's menu bar ("&File"): then the key
  // picks the entry only inside the open menu.
  bool AddShortcut = true;
  // The image index each entry's menu item gets (-1, none); the Qt backend
  // shows no images.
  int32_t NewItemImageIndex = -1;
  // Off, the entries and their separator leave the File menu; the list is
  // still kept and stored.
  bool EnableMenuList() const { return FEnableMenuList; }
  void SetEnableMenuList(bool Value);
  // A recent entry that is chosen moves to the top of the list.
  bool MoveToTop = true;
  // Which command-line parameter (ParamStr) names a file to open at the
  // first show; 0, none.
  int32_t ParamCountLook = 1;
  // At the first show, when no file was opened from the command line, New
  // starts the document.
  bool LoadNewOnStart = true;
  // The folder under the user's configuration folder that keeps the list
  // when the program's own folder is not writable; empty stands for the
  // program's own file name. ".", ".." or a name with "/" raises
  // EInvalidOperation: the list would land outside a folder of its own.
  const std::string& ConfigFolderName() const { return FConfigFolderName; }
  void SetConfigFolderName(const std::string& Value);
  // Watches the document's file for another program's changes (see the
  // class's comment); off, saves and activations never look at the disk.
  bool CheckFileOnDisk = true;
  // Asked (Yes, No) before a save replaces a file another program changed.
  std::string FileOnDiskChangedString =
      Tr("TOrvane", "File %s was changed by another program since it was opened. Overwrite it?");
  // Asked (Yes, No) when the window is activated again, the file was
  // changed by another program and the document has unsaved changes.
  std::string ReloadQueryString =
      Tr("TOrvane", "File %s was changed by another program. Reload it and lose your changes?");
  // The list is shared with other running copies: each user action that
  // changes it stores it at once, and a list another copy stores shows in
  // this one's menu as soon as nothing of ours is open. Off, the list is
  // read at show and stored at destruction. Either way a store merges this
  // copy's changes into what the file holds then.
  bool ShareRecentFiles = false;
  // How the disk checks see the document's file; a test may stand in for
  // the disk here.
  TDiskCheck DiskCheck = RealDiskCheck();

  // The document has unsaved changes; the owner raises it, the component
  // lowers it after every successful open, New and save (and raises it when
  // the file is deleted on disk), telling OnFileChangedChange.
  bool FileChanged = false;
  // The file on disk no longer holds the text last opened or saved: it was
  // deleted (the component raises FileChanged), changed by another program
  // and not reloaded, or its reload failed. An owner that lowers
  // FileChanged when an undo brings the saved text back stops doing so
  // until the next open or save, since the window now holds the only copy
  // of that text.
  TNotifyEvent OnSavedTextLost;
  // Keeps the document's unsaved work in a recovery journal (Recovery()),
  // so that it outlives a crash, a kill or a power cut: the journal starts
  // with each open, save and New and ends with a close whose question was
  // answered No (or that had nothing to save). When a file opens (Open, a
  // recent entry, the command line, a reload) and a journal of a program
  // that ended holds changes to it, RecoverQueryString asks whether to put
  // them back; at the first show without a file, the changes to new
  // documents are offered the same way, newest first. Off, no journal is
  // written and none is offered.
  bool KeepRecovery = false;
  // The document's text, which writes the journal's records: a TMemo's
  // Journal(), or a TOwnTextJournal the owner feeds with its widget's edits;
  // not owned, and it must outlive the component or be unset first.
  TDocumentJournal* Recovery() const { return FRecovery; }
  void SetRecovery(TDocumentJournal* Value);
  // Asked (Yes, No) with the document's name and when the changes were last
  // written. No removes them.
  std::string RecoverQueryString = Tr("TOrvane", "Unsaved changes to %s from %s were found. Recover them?");
  // Said when the file changed on disk since the changes were made: they
  // can't be put back into it, and what they hold opens as a new document
  // (the text typed, with the line each piece went to); the journal stays
  // until that document is saved or given up.
  std::string RecoverElsewhereString =
      Tr("TOrvane",
         "%s has changed since these changes were made, so they can't be put back into it. What they "
         "hold opens as a new document.");
  // Heads each piece of that text; "%s" is its line's number.
  std::string RecoveredLineString = Tr("TOrvane", "Line %s:");
  // Said once when the journal can't be written (a full disk, an I/O
  // error), with the document's name and the system's reason; typing goes
  // on, without recovery for this document until the next open or save.
  std::string RecoveryFailedString = Tr("TOrvane", "Unsaved changes to %s can no longer be kept for recovery: %s");
  // The folder of the journals: $XDG_STATE_HOME (~/.local/state) and
  // ConfigFolderName, or the program's name. Set before the first show to
  // choose another; made, mode 0700, where missing.
  std::string RecoveryFolder;

  // The folder that holds the INI file, with or without the path delimiter
  // at its end. Set before the first show to choose it (a Qt program's
  // QStandardPaths::AppConfigLocation, say); left empty, the first show
  // fills it: the program's own folder, or when that is not writable the
  // user's configuration folder's ConfigFolderName. A folder that is missing
  // is made when the list is first stored.
  std::string IniPath;

  // The document commands of the File menu.
  void NewFile();
  void OpenFile();
  // Open by name, as if the Open dialog had chosen FileName (a dropped file).
  void OpenFileName(const std::string& FileName);
  void SaveFile();
  void SaveFileAs();

  // The owner's hooks, installed at construction.
  bool OpenAtStart(const std::string& FileName);
  void OwnerShow(TObject* Sender);
  void OwnerCloseQuery(TObject* Sender, bool& CanClose);
  void OwnerActivate(TObject* Sender);

  // A recent entry of the File menu was chosen; Sender is its menu item.
  void RecentItemClick(TObject* Sender);

  // Empties the recent list and its menu; with ShareRecentFiles the file's
  // list too, at once, else at the store.
  void ClearRecentFiles();

  // Records the current file as the most recent entry.
  void AddToRecent();
  void LoadRecentFiles();
  // Stores the list, merged with the file's, and closes the INI file.
  void StoreRecentFiles();
  void UpdateMenu();
  // Another copy may have changed the INI file: take its list in, merged
  // with this copy's changes not yet stored, and rebuild the menu. Waits
  // while a command of the component runs.
  void IniFileChanged();

  // State, for the owner and for tests.
  const std::string& CurrentFileName() const { return FCurrentFileName; }
  bool IsNewFile() const { return FIsNewFile; }
  const TStringList& RecentFiles() const { return FRecentList.Entries(); }
  TMenuItem* RecentSeparator() const { return FRecentSeparator; }
  bool HasIniFile() const { return FRecentList.Loaded(); }
  // An explicit Save As runs.
  bool InSaveAs() const { return FInSaveAs; }
  // The Save dialog of a plain Save was cancelled; lowered by the next
  // save-changes question, which takes such a cancel as its own answer.
  bool SaveCancelled() const { return FSaveCancelled; }

 protected:
  void Notification(TComponent* AComponent) override;

 private:
  // Asks about unsaved changes; true when the asking operation may go on:
  // nothing to save, No, or a Yes whose save happened. Cancel, or a Yes
  // whose save did not happen (its dialog cancelled, the owner's save
  // failed, the disk's question answered No), stops it.
  bool QuerySave();
  void SaveWithDialog();
  void ShowNotFound(const std::string& FileName);
  void OpenChosenFile(const std::string& FileName);
  std::string DefaultIniPath();
  void SetCurrentFile(const std::string& FileName);
  void SetFileChanged(bool Value);
  void ReportCaption();
  void ReportRecentChange() noexcept;
  void RebuildMenu();
  class TCommandScope;
  void EndCommand() noexcept;
  TRecentListHooks ListHooks();
  TRecentLimits Limits() const;
  void RemoveMenuEntries();
  int RecentPosition() const;
  void RemoveEntriesFromFormerMenu();
  std::string MenuBarKeys() const;
  void AddMenuEntry(int Index, const std::string& MenuBarKeys);
  void Watch(TComponent* Old, TComponent* New);
  // The file on disk is now the document's own (after an open or a save),
  // or there is no file behind the document (after New).
  void RememberDiskFile();
  void ForgetDiskFile();
  // Before a save under the current name: false when the file on disk was
  // changed by another program and the user does not want it replaced.
  bool MayOverwriteDiskFile();
  void RememberOwnFailedSave(const std::optional<TFileIdentity>& Before);
  void ReloadFromDisk();
  void SavedTextLost();
  // The journal follows the document as it now is (Kind), or ends.
  void StartJournal(TJournalMarkKind Kind);
  void EndJournal();
  const std::string& JournalsHere();
  // The question for the journals of the file just opened, or at the
  // first show for those of new documents.
  void OfferRecovery();
  void OfferNewDocuments();
  bool AskToRecover(const TJournal& Journal, const std::string& Name);
  void RecoverElsewhere(TJournal&& Journal);
  // After the owner's OnNew agreed: the document is a new one, unnamed.
  void BecomeNewDocument();
  void RecoveryFailed(int Err);

  // Set while a command or hook runs: the activation check waits its turn.
  class TBusy {
   public:
    explicit TBusy(int& Count) : FCount(Count) { ++FCount; }
    ~TBusy() { --FCount; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

   private:
    int& FCount;
  };

  TSaveDialog* FSaveDialog = nullptr;  // the window's; not owned
  TOpenDialog* FOpenDialog = nullptr;  // the window's; not owned
  int32_t FMaxList = 4;
  TMenuItem* FFileMenu = nullptr;      // the window's; not owned
  TMenuItem* FRecentBefore = nullptr;  // the window's; not owned
  bool FEnableMenuList = true;

  std::string FCurrentFileName;
  TMenuItem* FRecentSeparator = nullptr;  // owned by the File menu it stands in
  std::vector<TMenuItem*> FRecentItems;   // owned by the File menu they stand in
  bool FIsNewFile = false;
  bool FInSaveAs = false;
  bool FSaveCancelled = false;
  std::string FConfigFolderName;
  int FCommandDepth = 0;
  TNotifyEvent FOldOnShow;
  TCloseQueryEvent FOldOnCloseQuery;
  TNotifyEvent FOldOnActivate;
  int FBusy = 0;
  // What the disk checks know of the document's file: the state the
  // document last matched (no value: the file was missing), or nothing while
  // the document has no file; and the last state the activation reacted to,
  // so that each change is dealt with once.
  class TDiskMemory {
   public:
    void Remember(std::optional<TFileIdentity> Now) {
      FKnown = true;
      FFile = std::move(Now);
      FSeen.reset();
    }
    void Forget() {
      FKnown = false;
      FFile.reset();
      FSeen.reset();
    }
    bool Known() const { return FKnown; }
    bool ChangedSince(const TDiskCheck& Check, const std::string& FileName,
                      const std::optional<TFileIdentity>& Now) const {
      return !Check.Same(FileName, FFile, Now);
    }
    bool Seen(const TDiskCheck& Check, const std::string& FileName, const std::optional<TFileIdentity>& Now) const {
      return FSeen && Check.Same(FileName, *FSeen, Now);
    }
    void See(std::optional<TFileIdentity> Now) { FSeen.emplace(std::move(Now)); }

   private:
    bool FKnown = false;
    std::optional<TFileIdentity> FFile;
    std::optional<std::optional<TFileIdentity>> FSeen;
  };
  TDiskMemory FDisk;
  TDocumentJournal* FRecovery = nullptr;  // the owner's; not owned
  bool FJournalFolderKnown = false;
  std::string FJournalFolder;
  // The journal of a file that changed, whose text the document holds: kept
  // (and locked) until the document is saved or given up.
  std::optional<TJournal> FHeldJournal;
  // The list as OnRecentFilesChange last told it.
  std::vector<std::string> FToldRecent;
  TRecentList FRecentList{ListHooks()};
};

}  // namespace orvane
