/*
 * Forwards to the installed backend, checking for one first, so both calls work without any.
 */
#include "Translate.h"

#include "Backend.h"

namespace orvane {

std::string Tr(const char* Context, const char* Text) {
  return HasBackend() ? Backend().Translate(Context, Text) : std::string(Text);
}

bool LoadTranslation(const std::string& Name) { return HasBackend() && Backend().LoadTranslation(Name); }

}  // namespace orvane
