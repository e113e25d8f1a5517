#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "Forms.h"
#include "MainFrm.h"
#include "QtBackend.h"
#include "QuillmereIcon.h"
#include "SysUtils.h"

namespace {

const char* const Usage =
    "Usage: quillmere [toolkit options] [file]\n"
    "\n"
    "Quillmere, a small text editor. Opens file when it names one; otherwise\n"
    "starts a new document. Recently used files are listed in the File menu.\n"
    "\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Toolkit options such as -platform or -display are taken by Qt.\n";

// Answered before the toolkit starts, so that they need no display.
bool AnswerInfoRequest(int argc, char* argv[]) {
  if (argc != 2) return false;
  const std::string Arg = argv[1];
  if (Arg == "--help") {
    std::fputs(Usage, stdout);
    return true;
  }
  if (Arg == "--version") {
    std::printf("Quillmere %s\n", QUILLMERE_VERSION);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (AnswerInfoRequest(argc, argv)) return 0;
  // A write beyond the file-size limit then fails with an error we report,
  // instead of killing the program with the user's text in it.
  std::signal(SIGXFSZ, SIG_IGN);
  SetBackend(CreateQtBackend(argc, argv));
  std::vector<std::string> Args{ExecutablePath()};
  for (int i = 1; i < argc; ++i) Args.emplace_back(argv[i]);
  SetCommandLine(std::move(Args));
  {
    TApplication App;
    Dispatch([] {
      Application->Initialize();
      Application->SetTitle("Quillmere");
      Application->Icon = QuillmereIcon;
      TMainForm* MainForm = nullptr;
      Application->CreateForm(MainForm);
      Application->Run();
    });
  }
  // The toolkit goes last: the window and its parts are freed by now.
  SetBackend(nullptr);
  return 0;
}
