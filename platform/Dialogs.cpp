#include "Dialogs.h"

#include "Backend.h"
#include "SysUtils.h"

bool TFileDialog::Execute() { return Backend().ExecuteFileDialog(*this); }

std::string NameWithDefaultExt(const std::string& Typed, const std::string& DefaultExt) {
  if (DefaultExt.empty() || Typed.empty() || PathExists(Typed)) return Typed;
  const std::string Name = ExtractFileName(Typed);
  if (Name.empty() || Name.find('.') != std::string::npos) return Typed;
  return Typed + "." + DefaultExt;
}
