// The smallest complete editor written in the platform's own classes: a
// form with a File menu, a memo and the two file dialogs, whose File menu
// TOrvane runs. The Qt backend shows it; the program names no Qt class.
//
// Usage: form-editor [toolkit options] [file]
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <orvane/Dialogs.h>
#include <orvane/Forms.h>
#include <orvane/Menus.h>
#include <orvane/Orvane.h>
#include <orvane/QtBackend.h>
#include <orvane/StdCtrls.h>
#include <orvane/SysUtils.h>

using namespace orvane;

class TEditorForm : public TForm {
 public:
  explicit TEditorForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Form Editor");
    SetBounds(100, 100, 640, 480);
    SetClientSize(640, 480);
    Memo = new TMemo(this);
    Memo->SetBounds(0, 0, 640, 480);
    Memo->SetAnchors(akLeft | akTop | akRight | akBottom);
    Memo->OnChange = [this](TObject*) { Orvane->FileChanged = true; };
    OpenDialog = new TOpenDialog(this);
    SaveDialog = new TSaveDialog(this);
    SaveDialog->DefaultExt = "txt";

    auto* Menu = new TMainMenu(this);
    FileMenu = new TMenuItem(this);
    FileMenu->SetCaption("&File");
    Menu->Items()->Add(FileMenu);
    AddItem("&New", ShortCut('N', scCtrl), [this] { Orvane->NewFile(); });
    AddItem("&Open...", ShortCut('O', scCtrl), [this] { Orvane->OpenFile(); });
    AddItem("&Save", ShortCut('S', scCtrl), [this] { Orvane->SaveFile(); });
    AddItem("Save &As...", ShortCut('S', scCtrl | scShift), [this] { Orvane->SaveFileAs(); });
    AddItem("-", scNone, nullptr);
    AddItem("E&xit", ShortCut('Q', scCtrl), [this] { Close(); });
    SetMenu(Menu);

    // Last: the component takes the form's OnShow and OnCloseQuery as it
    // finds them, and calls them from its own.
    Orvane = new TOrvane(this);
    Orvane->SetFileMenu(FileMenu);
    Orvane->SetOpenDialog(OpenDialog);
    Orvane->SetSaveDialog(SaveDialog);
    Orvane->DefaultFileName = "Untitled.txt";
    Orvane->OnOpen = [this](const std::string& Name) { return Load(Name); };
    Orvane->OnSave = [this](const std::string& Name) { return Save(Name); };
    Orvane->OnNew = [this](const std::string&) {
      Memo->Clear();
      return true;
    };
    Orvane->OnNewFormCaption = [this](const std::string& Name) { SetCaption(ExtractFileName(Name) + " - Form Editor"); };
  }

 private:
  void AddItem(const std::string& Caption, TShortCut Key, std::function<void()> Handler) {
    auto* Item = new TMenuItem(this);
    Item->SetCaption(Caption);
    Item->SetShortCut(Key);
    if (Handler) Item->OnClick = [Handler](TObject*) { Handler(); };
    FileMenu->Add(Item);
  }

  // A failure is told here and reported as false: the component then
  // leaves the document as it was and says nothing more. Any other error
  // would reach the application's error box, and the command would stop.
  bool Load(const std::string& Name) {
    try {
      Memo->LoadFromFile(Name);
      return true;
    } catch (const EFOpenError& E) {
      return Refuse(E.Message());
    }
  }

  bool Save(const std::string& Name) {
    try {
      Memo->SaveToFile(Name);
      return true;
    } catch (const EFCreateError& E) {
      return Refuse(E.Message());
    }
  }

  bool Refuse(const std::string& Why) {
    Application->MessageBox(Why, std::nullopt, MB_OK | MB_ICONERROR);
    return false;
  }

  TMemo* Memo = nullptr;  // the parts are the form's: it frees them
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TMenuItem* FileMenu = nullptr;
  TOrvane* Orvane = nullptr;
};

int main(int argc, char* argv[]) {
  // The toolkit first: it takes its own options out of argv, and the rest
  // is the program's command line, whose first argument opens.
  SetBackend(CreateQtBackend(argc, argv));
  std::vector<std::string> Args{ExecutablePath()};
  for (int i = 1; i < argc; ++i) Args.emplace_back(argv[i]);
  SetCommandLine(std::move(Args));
  {
    TApplication App;
    App.SetTitle("Form Editor");
    TEditorForm* Form = nullptr;
    // Dispatch shows what a start-up step raises in the error box.
    Dispatch([&] {
      App.CreateForm(Form);
      App.Run();  // shows the main form; returns when it has closed
    });
  }  // the form and its parts go with the application: the list is stored
  // The toolkit goes last, once nothing shown remains.
  SetBackend(nullptr);
  return 0;
}
