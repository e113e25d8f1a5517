#pragma once

#include <map>
#include <optional>
#include <string>

#include "FileIO.h"

namespace orvane {

// A disk for tests of the checks that watch a document's file: the files
// it was told of stand as it was told, every other name as the real disk
// has it. Check() is what a component takes as its disk check; it refers to
// this object, which must outlive the component.
class TScriptedDisk {
 public:
  // The file FileName stands on disk as Identity, or is gone (nullopt),
  // whatever the disk says; ForgetFile hands it back to the disk.
  void SetFileIdentity(const std::string& FileName, std::optional<TFileIdentity> Identity);
  void ForgetFile(const std::string& FileName) { FFiles.erase(FileName); }
  // Another program wrote FileName: a new modification and change time,
  // the rest kept.
  void TouchFile(const std::string& FileName);

  std::optional<TFileIdentity> FileIdentity(const std::string& FileName) const;
  // For a file told of, the identities' checksums stand for its bytes.
  bool SameFileState(const std::string& FileName, const std::optional<TFileIdentity>& Known,
                     const std::optional<TFileIdentity>& Now) const;
  TDiskCheck Check();

 private:
  std::map<std::string, std::optional<TFileIdentity>> FFiles;
};

}  // namespace orvane
