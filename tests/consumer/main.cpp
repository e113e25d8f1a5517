// A window that owns a TOrvane, as another program would build it from the
// installed headers and libraries. Usage: consumer scripted|qt FOLDER
// FOLDER holds Options.ini with one recent entry, an existing file; the
// window shows it in its File menu and writes the list back when it goes.
// "qt" needs a display or the offscreen platform; no event loop is run.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <orvane/Forms.h>
#include <orvane/Menus.h>
#include <orvane/Orvane.h>
#include <orvane/QtBackend.h>
#include <orvane/ScriptedBackend.h>
#include <orvane/SysUtils.h>

using namespace orvane;

namespace {

std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

bool Fail(const std::string& Why) {
  std::fprintf(stderr, "consumer: %s\n", Why.c_str());
  return false;
}

bool RunWindow(const std::string& Folder) {
  const std::string Recent = Folder + "/recent.txt";
  std::ofstream(Recent) << "text\n";
  std::ofstream(Folder + "/Options.ini") << "[RecentFiles]\nFile0=" << Recent << "\n";

  TApplication App;
  App.SetTitle("Consumer");
  auto* Form = new TForm(&App);
  auto* Menu = new TMainMenu(Form);
  auto* FileMenu = new TMenuItem(Form);
  FileMenu->SetCaption("&File");
  Menu->Items()->Add(FileMenu);
  auto* Orvane = new TOrvane(Form);
  Orvane->IniPath = Folder + "/";
  Orvane->SetOpenDialog(new TOpenDialog(Form));
  Orvane->SetSaveDialog(new TSaveDialog(Form));
  Orvane->SetFileMenu(FileMenu);
  Orvane->DefaultFileName = "Untitled.txt";
  bool NewCalled = false;
  std::string Caption;
  Orvane->OnOpen = [](const std::string&) { return true; };
  Orvane->OnSave = [](const std::string&) { return true; };
  Orvane->OnNew = [&](const std::string&) { return NewCalled = true; };
  Orvane->OnNewFormCaption = [&](const std::string& Name) { Caption = Name; };

  Form->Show();
  if (!NewCalled) return Fail("the show did not start a new document");
  if (Caption != "Untitled.txt") return Fail("the caption got '" + Caption + "'");
  if (Orvane->RecentFiles().Count() != 1 || FileMenu->Count() != 2)
    return Fail("the recent entry is not in the File menu");
  delete Form;
  if (ReadAll(Folder + "/Options.ini").find("File0=" + Recent) == std::string::npos)
    return Fail("the recent list was not stored");
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: consumer scripted|qt FOLDER\n");
    return 2;
  }
  const std::string Kind = argv[1];
  const std::string Folder = argv[2];
  SetBackend(Kind == "qt" ? CreateQtBackend(argc, argv) : std::make_unique<TScriptedBackend>());
  SetCommandLine({Folder + "/consumer"});
  const bool Ok = RunWindow(Folder);
  SetBackend(nullptr);
  if (Ok) std::printf("consumer: %s backend ok\n", Kind.c_str());
  return Ok ? 0 : 1;
}
