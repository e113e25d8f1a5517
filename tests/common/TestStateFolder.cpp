// A test program's own state folder: the recovery journals its windows
// write go to a fresh temporary folder, never to the user's, and a journal
// one test leaves is never offered to another program's test. Removed when
// the program ends.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

struct TTestStateFolder {
  TTestStateFolder() {
    std::string Template = (std::filesystem::temp_directory_path() / "quillmere-state-XXXXXX").string();
    if (::mkdtemp(Template.data())) {
      Folder = Template;
      ::setenv("XDG_STATE_HOME", Folder.c_str(), 1);
    }
  }
  ~TTestStateFolder() {
    std::error_code Ignored;
    if (!Folder.empty()) std::filesystem::remove_all(Folder, Ignored);
  }
  std::string Folder;
};

const TTestStateFolder StateFolder;

}  // namespace
