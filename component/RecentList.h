#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes.h"

namespace orvane {

class TFolderWatcher;
class TIniFile;
enum class TIniFolder;

// How many entries the list holds: Shown is what this copy's menu shows,
// Kept what a store leaves in the file (more than Shown where the file is
// shared with other copies). No value, no cut at all.
struct TRecentLimits {
  std::optional<int> Shown;
  std::optional<int> Kept;
};

// What the list asks of its owner.
struct TRecentListHooks {
  // Asked before every cut.
  std::function<TRecentLimits()> Limits;
  // A list that another copy stored waits while this is true.
  std::function<bool()> CommandRunning;
  // The entries changed through a store or another copy's list (never after
  // the owner's own calls).
  std::function<void()> Changed;
  // A store failed; Message says why.
  std::function<void(const std::string& Message)> StoreFailed;
};

// The most recently used files, most recent first, kept in the [RecentFiles]
// section of an INI file (File0 the most recent) and shared with other
// running copies of the program that keep theirs in the same file.
//
// This copy's own changes (a name used, a name removed) are remembered until
// they are stored. A store reads the file again under the folder's lock and
// replays them on what it finds, so that two copies that store at once keep
// each other's entries; the rest of the INI file stays as it was. INI errors
// never reach the caller: a list that could not be read is never stored, and
// a failed store keeps the changes for the next one.
class TRecentList {
 public:
  explicit TRecentList(TRecentListHooks Hooks);
  ~TRecentList();
  TRecentList(const TRecentList&) = delete;
  TRecentList& operator=(const TRecentList&) = delete;

  const TStringList& Entries() const { return FEntries; }
  // A file this copy used goes to the top.
  void Use(const std::string& FileName);
  // The entry at Index goes to the top, as used.
  void MoveToTop(int Index);
  // The entry at Index (or, with Index -1, no entry of this list) is no file
  // any more: it goes from this list and from the file at the next store.
  void Remove(int Index, const std::string& FileName);
  // Every entry goes, from the file too at the next store: the store starts
  // from an empty list, whatever other copies stored meanwhile.
  void Clear();
  // Drops the entries past Shown. Forever stands for removals that the next
  // store makes in the file too; otherwise the file keeps them.
  void CutToShown(bool Forever);

  // Reads the list from FileName; a fresh read each time, on the first path
  // it was given. False when the file could not be read: nothing is stored
  // then, so that what little was read never overwrites the file. With
  // MakeFolder, a missing folder is made at the first store.
  bool Load(const std::string& FileName, bool MakeFolder);
  bool Loaded() const { return FIniFile != nullptr; }
  // Stores the list, merged with the file's, and forgets the file.
  void Store();

  // Sharing: the file's folder is watched, and a list another copy stored
  // comes in, merged with this copy's changes not yet stored. While a
  // command runs it waits for EndCommand.
  void Watch();
  void FileChangedOnDisk();
  // Asks for the file's list to be read at the end of the running command.
  void ReloadAtEnd() { FReloadPending = true; }
  // A command ended: with Share, this copy's changes are stored at once and
  // a list that came in meanwhile is read.
  void EndCommand(bool Share) noexcept;

 private:
  enum class TChangeKind { Used, Removed, Cleared };
  struct TChange {
    TChangeKind Kind;  // Used: opened or saved, goes to the top
    std::string FileName;
  };
  void NoteChange(bool Removed, const std::string& FileName);
  void ReplayChanges(TStringList& List) const;
  void ReadSection(TIniFile& Ini, TStringList& List) const;
  void StoreMerged(TStringList& Merged);
  void Take(const TStringList& List);
  TIniFolder Folder() const;
  void ReportFailure(const std::exception& E) noexcept;

  TRecentListHooks FHooks;
  TStringList FEntries;
  std::unique_ptr<TIniFile> FIniFile;
  bool FMakeFolder = false;
  std::vector<TChange> FChanges;  // the last change of each name, in order
  bool FReloadPending = false;    // the file changed while a command ran
  std::unique_ptr<TFolderWatcher> FWatcher;
};

}  // namespace orvane
