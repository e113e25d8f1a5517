/*
 * Answers questions about a file's identity from a map of scripted entries, and leaves a name the
 * map lacks to the real disk.
 */
#include "ScriptedDisk.h"

namespace orvane {

void TScriptedDisk::SetFileIdentity(const std::string& FileName, std::optional<TFileIdentity> Identity) {
  FFiles[FileName] = Identity;
}

void TScriptedDisk::TouchFile(const std::string& FileName) {
  std::optional<TFileIdentity> Now = FileIdentity(FileName);
  // A file that is gone gets a made-up identity here, so touching it brings it into being.
  if (!Now) Now = TFileIdentity{1, 1, 0, 0};
  Now->ModifiedNs += 1;
  Now->ChangedNs += 1;
  // Without a checksum SameFileState can't match the bytes, so a touched file counts as changed.
  Now->Checksum.reset();
  FFiles[FileName] = Now;
}

bool TScriptedDisk::SameFileState(const std::string& FileName, const std::optional<TFileIdentity>& Known,
                                  const std::optional<TFileIdentity>& Now) const {
  if (!FFiles.contains(FileName)) return orvane::SameFileState(FileName, Known, Now);
  // Two absent files are the same; an absent and a present one differ.
  if (!Known || !Now || *Known == *Now) return Known == Now;
  TFileIdentity Moved = *Known;
  Moved.ChangedNs = Now->ChangedNs;
  return Moved == *Now && Known->Checksum && Known->Checksum == Now->Checksum;
}

std::optional<TFileIdentity> TScriptedDisk::FileIdentity(const std::string& FileName) const {
  const auto It = FFiles.find(FileName);
  // An entry holding nullopt is returned as it is: the file is gone, whatever the disk has.
  return It != FFiles.end() ? It->second : ReadFileIdentity(FileName);
}

TDiskCheck TScriptedDisk::Check() {
  return {.Identity = [this](const std::string& FileName) { return FileIdentity(FileName); },
          .Same = [this](const std::string& FileName, const std::optional<TFileIdentity>& Known,
                         const std::optional<TFileIdentity>& Now) { return SameFileState(FileName, Known, Now); }};
}

}  // namespace orvane
