/*
 * Holds the process's one backend in a function-local static; Backend throws until SetBackend has
 * installed one, and installing another destroys the one before, so references to it must not be
 * kept.
 */
#include "Backend.h"

#include "Peers.h"

#include "SysUtils.h"

namespace orvane {

namespace {
std::unique_ptr<TBackend>& Current() {
  static std::unique_ptr<TBackend> Instance;
  return Instance;
}
}  // namespace

TBackend& Backend() {
  auto& Instance = Current();
  if (!Instance) throw EInvalidOperation("No backend installed");
  return *Instance;
}

void SetBackend(std::unique_ptr<TBackend> NewBackend) { Current() = std::move(NewBackend); }

bool HasBackend() { return Current() != nullptr; }

std::unique_ptr<TPeer> TBackend::WatchFolder(TFolderWatcher&) { return nullptr; }

}  // namespace orvane
