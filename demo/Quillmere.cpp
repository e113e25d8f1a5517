#include <csignal>
#include <string>
#include <vector>

#include "Forms.h"
#include "MainFrm.h"
#include "QtBackend.h"
#include "QuillmereIcon.h"
#include "SysUtils.h"

int main(int argc, char* argv[]) {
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
