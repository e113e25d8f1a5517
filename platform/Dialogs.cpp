#include "Dialogs.h"

#include "Backend.h"
#include "SysUtils.h"

namespace orvane {

bool TFileDialog::Execute() {
  if (OnExecute) {
    // A copy: the owner's dialog may set another OnExecute while it runs.
    const auto Ask = OnExecute;
    return Ask(*this);
  }
  return Backend().ExecuteFileDialog(*this);
}

std::string NameWithDefaultExt(const std::string& Typed, const std::string& DefaultExt) {
  if (DefaultExt.empty() || Typed.empty() || PathExists(Typed)) return Typed;
  const std::string Name = ExtractFileName(Typed);
  if (Name.empty() || Name.find('.') != std::string::npos) return Typed;
  return Typed + "." + DefaultExt;
}

}  // namespace orvane
