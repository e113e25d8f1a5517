#pragma once

#include <string>

namespace orvane {

// A text the user sees, in the user's language. Context and Text are what
// Qt Linguist lists (lupdate finds Tr through -tr-function-alias
// translate+=Tr); Text is English, in UTF-8. The Qt backend answers the
// translation it loaded for the system's language; without one, with the
// scripted backend and without a backend, the text stays as written.
std::string Tr(const char* Context, const char* Text);

// Loads the program's own catalog Name ("quillmere" for quillmere_de.qm)
// for the system's language beside the library's; false when there is
// none for it. The library's own catalog and Qt's are loaded with the
// backend.
bool LoadTranslation(const std::string& Name);

}  // namespace orvane
