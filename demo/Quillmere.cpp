#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Forms.h"
#include "MainFrm.h"
#include "QtBackend.h"
#include "QuillmereIcon.h"
#include "SysUtils.h"
#include "Translate.h"

using namespace orvane;

namespace {

const char* const Usage =
    "Usage: quillmere [toolkit options] [--] [file]\n"
    "\n"
    "Quillmere, a small text editor. Opens file when it names one; otherwise\n"
    "starts a new document. Recently used files are listed in the File menu.\n"
    "\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "  --           end of options: what follows is a file name, even one\n"
    "               that starts with a dash\n"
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

// Only what stands before "--" is Qt's to read: Qt takes its own options
// wherever they stand, and a file named "-display" must stay a file name.
// ToolkitArgv keeps that part for Qt, which holds on to it for its whole
// life; FileNames keeps what follows "--".
struct TCommandLine {
  int ToolkitArgc = 0;
  std::vector<char*> ToolkitArgv;
  std::vector<std::string> FileNames;
};

TCommandLine SplitAtEndOfOptions(int argc, char* argv[]) {
  TCommandLine Line;
  int i = 0;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) Line.ToolkitArgv.push_back(argv[i]);
  for (++i; i < argc; ++i) Line.FileNames.emplace_back(argv[i]);
  Line.ToolkitArgc = static_cast<int>(Line.ToolkitArgv.size());
  Line.ToolkitArgv.push_back(nullptr);
  return Line;
}

// The file names Qt left, then those after "--". One document opens; the
// rest would be dropped without a word, so the user hears of them.
std::vector<std::string> FileArguments(TCommandLine& Line) {
  std::vector<std::string> Names;
  for (int i = 1; i < Line.ToolkitArgc; ++i) Names.emplace_back(Line.ToolkitArgv[static_cast<size_t>(i)]);
  Names.insert(Names.end(), Line.FileNames.begin(), Line.FileNames.end());
  for (size_t i = 1; i < Names.size(); ++i)
    std::fprintf(stderr, "quillmere: one file opens at a time; not opened: %s\n", Names[i].c_str());
  return Names;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (AnswerInfoRequest(argc, argv)) return 0;
  // A write beyond the file-size limit then fails with an error we report,
  // instead of killing the program with the user's text in it.
  std::signal(SIGXFSZ, SIG_IGN);
  TCommandLine Line = SplitAtEndOfOptions(argc, argv);
  SetBackend(CreateQtBackend(Line.ToolkitArgc, Line.ToolkitArgv.data()));
  LoadTranslation("quillmere");  // the window's own texts, beside the component's and Qt's
  std::vector<std::string> Args{ExecutablePath()};
  for (std::string& Name : FileArguments(Line)) Args.push_back(std::move(Name));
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
