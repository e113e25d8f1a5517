#include "MainFrm.h"

#include "SysUtils.h"
#include "Translate.h"

using namespace orvane;

namespace {
std::string TextFilter() { return Tr("TMainForm", "txt files (*.txt)") + "|*.txt"; }
// Files without the extension (Makefile, README, app.conf) are text too.
std::string OpenFilter() { return TextFilter() + "|" + Tr("TMainForm", "All files (*)") + "|*"; }

// Text with %1 and %2 in place of First and Second; Second first, so that a
// "%2" inside a file name stays as it is.
std::string Arguments(std::string Text, const std::string& First, const std::string& Second) {
  if (const auto At = Text.find("%2"); At != std::string::npos) Text.replace(At, 2, Second);
  if (const auto At = Text.find("%1"); At != std::string::npos) Text.replace(At, 2, First);
  return Text;
}
}  // namespace

std::string CaptionFor(const std::string& FileName) {
  const std::string Name = ExtractFileName(FileName);
  const auto Dot = Name.find('.');
  return "TOrvane - " + (Dot == std::string::npos ? std::string() : Name.substr(0, Dot));
}

// Built as a stored window is loaded: the window's own settings and its show
// handler first, so that the component finds FormShow and chains it; then
// the controls; then the component with its settings; and only when all
// parts exist, the references between them.
TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("MainForm");
  SetCaption("TQuillmere");
  SetBounds(207, 148, 534, 375);
  SetClientSize(518, 329);
  FontName = "MS Sans Serif";
  FontHeight = 13;
  OnShow = [this](TObject* Sender) { FormShow(Sender); };
  OnDropFiles = [this](TObject* Sender, const std::vector<std::string>& FileNames) {
    FormDropFiles(Sender, FileNames);
  };
  CreateControls();
  CreateMenu();
  CreateOrvane();
  ResolveReferences();
}

void TMainForm::CreateControls() {
  Label1 = new TLabel(this);
  Label1->SetBounds(216, 7, 45, 16);
  Label1->SetCaption("MaxList");
  Label2 = new TLabel(this);
  Label2->SetBounds(8, 42, 41, 16);
  Label2->SetCaption("Label2");
  Label3 = new TLabel(this);
  Label3->SetBounds(8, 60, 257, 16);
  Label3->SetCaption(Tr("TMainForm", "Try changing text, then opening, closing etc."));
  Memo1 = new TMemo(this);
  Memo1->SetBounds(8, 80, 503, 241);
  Memo1->SetAnchors(akLeft | akTop | akRight | akBottom);
  Memo1->SetText("Memo1");
  Memo1->SetTabOrder(0);
  Memo1->OnChange = [this](TObject* Sender) { Memo1Change(Sender); };
  Memo1->SetShowStatusBar(true);
  CheckBox1 = new TCheckBox(this);
  CheckBox1->SetBounds(360, 7, 137, 17);
  CheckBox1->SetCaption("EnableMenuList");
  CheckBox1->SetChecked(true);
  CheckBox1->SetTabOrder(1);
  CheckBox1->OnClick = [this](TObject* Sender) { CheckBox1Click(Sender); };
  UpDown1 = new TUpDown(this);
  UpDown1->SetBounds(313, 3, 15, 24);
  UpDown1->SetRange(1, 100);
  UpDown1->SetIncrement(1);
  UpDown1->SetPosition(4);
  UpDown1->SetWrap(false);
  UpDown1->SetTabOrder(2);
  Edit1 = new TEdit(this);
  Edit1->SetBounds(272, 3, 41, 24);
  Edit1->SetText("4");
  Edit1->SetTabOrder(3);
  Edit1->OnChange = [this](TObject* Sender) { Edit1Change(Sender); };
  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->DefaultExt = "txt";
  OpenDialog1->Filter = OpenFilter();
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->DefaultExt = "txt";
  SaveDialog1->Filter = TextFilter();
}

TMenuItem* TMainForm::AddMenuItem(const std::string& Caption, void (TMainForm::*Handler)(TObject*), TShortCut Key) {
  auto* Item = AddItem(FileMenu, Caption, Key);
  if (Handler) Item->OnClick = [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
  return Item;
}

TMenuItem* TMainForm::AddItem(TMenuItem* Menu, const std::string& Caption, TShortCut Key) {
  auto* Item = new TMenuItem(this);
  Item->SetCaption(Caption);
  Item->SetShortCut(Key);
  Menu->Add(Item);
  return Item;
}

TMenuItem* TMainForm::AddTitle(const std::string& Caption) {
  auto* Title = new TMenuItem(this);
  Title->SetCaption(Caption);
  MainMenu1->Items()->Add(Title);
  return Title;
}

TMenuItem* TMainForm::AddCommandItem(TMenuItem* Menu, const std::string& Caption, TMemoCommand Command, TShortCut Key) {
  auto* Item = AddItem(Menu, Caption, Key);
  Item->OnClick = [this, Command](TObject*) { Memo1->Execute(Command); };
  return Item;
}

void TMainForm::CreateMenu() {
  MainMenu1 = new TMainMenu(this);
  FileMenu = new TMenuItem(this);
  FileMenu->SetCaption(Tr("TMainForm", "&File"));
  MainMenu1->Items()->Add(FileMenu);
  NewItem = AddMenuItem(Tr("TMainForm", "&New"), &TMainForm::NewItemClick, ShortCut('N', scCtrl));
  OpenItem = AddMenuItem(Tr("TMainForm", "&Open..."), &TMainForm::OpenItemClick, ShortCut('O', scCtrl));
  SaveItem = AddMenuItem(Tr("TMainForm", "&Save"), &TMainForm::SaveItemClick, ShortCut('S', scCtrl));
  SaveAsItem =
      AddMenuItem(Tr("TMainForm", "Save &As..."), &TMainForm::SaveAsItemClick, ShortCut('S', scCtrl | scShift));
  N3 = AddMenuItem("-", nullptr);
  ExitItem = AddMenuItem(Tr("TMainForm", "E&xit"), &TMainForm::ExitItemClick, ShortCut('Q', scCtrl));
  CreateEditMenu();
  CreateViewMenu();
}

// The keys other editors give these; the menu bar's titles take E and V
// from the recent entries' Alt keys, which skip every title's key.
void TMainForm::CreateEditMenu() {
  EditMenu = AddTitle(Tr("TMainForm", "&Edit"));
  EditMenu->OnClick = [this](TObject* Sender) { EditMenuClick(Sender); };
  UndoItem = AddCommandItem(EditMenu, Tr("TMainForm", "&Undo"), TMemoCommand::Undo, ShortCut('Z', scCtrl));
  RedoItem = AddCommandItem(EditMenu, Tr("TMainForm", "&Redo"), TMemoCommand::Redo, ShortCut('Y', scCtrl));
  AddItem(EditMenu, "-");
  CutItem = AddCommandItem(EditMenu, Tr("TMainForm", "Cu&t"), TMemoCommand::Cut, ShortCut('X', scCtrl));
  CopyItem = AddCommandItem(EditMenu, Tr("TMainForm", "&Copy"), TMemoCommand::Copy, ShortCut('C', scCtrl));
  PasteItem = AddCommandItem(EditMenu, Tr("TMainForm", "&Paste"), TMemoCommand::Paste, ShortCut('V', scCtrl));
  DeleteItem = AddCommandItem(EditMenu, Tr("TMainForm", "&Delete"), TMemoCommand::Delete, ShortCut(vkDelete, scNone));
  SelectAllItem =
      AddCommandItem(EditMenu, Tr("TMainForm", "Select &All"), TMemoCommand::SelectAll, ShortCut('A', scCtrl));
  AddItem(EditMenu, "-");
  FindItem = AddCommandItem(EditMenu, Tr("TMainForm", "&Find..."), TMemoCommand::Find, ShortCut('F', scCtrl));
  FindNextItem =
      AddCommandItem(EditMenu, Tr("TMainForm", "Find &Next"), TMemoCommand::FindNext, ShortCut(vkF1 + 2, scNone));
  FindPreviousItem = AddCommandItem(EditMenu, Tr("TMainForm", "Find Pre&vious"), TMemoCommand::FindPrevious,
                                    ShortCut(vkF1 + 2, scShift));
  ReplaceItem = AddCommandItem(EditMenu, Tr("TMainForm", "R&eplace..."), TMemoCommand::Replace, ShortCut('H', scCtrl));
  AddItem(EditMenu, "-");
  GoToLineItem =
      AddCommandItem(EditMenu, Tr("TMainForm", "&Go to Line..."), TMemoCommand::GoToLine, ShortCut('G', scCtrl));
}

void TMainForm::CreateViewMenu() {
  ViewMenu = AddTitle(Tr("TMainForm", "&View"));
  ViewMenu->OnClick = [this](TObject* Sender) { ViewMenuClick(Sender); };
  WrapItem = AddItem(ViewMenu, Tr("TMainForm", "&Wrap Lines"), ShortCut('W', scCtrl | scShift));
  WrapItem->OnClick = [this](TObject* Sender) { WrapItemClick(Sender); };
  AddItem(ViewMenu, "-");
  ZoomInItem = AddCommandItem(ViewMenu, Tr("TMainForm", "Zoom &In"), TMemoCommand::ZoomIn, ShortCut(vkPlus, scCtrl));
  ZoomOutItem =
      AddCommandItem(ViewMenu, Tr("TMainForm", "Zoom &Out"), TMemoCommand::ZoomOut, ShortCut(vkMinus, scCtrl));
  ResetZoomItem =
      AddCommandItem(ViewMenu, Tr("TMainForm", "&Reset Zoom"), TMemoCommand::ResetZoom, ShortCut('0', scCtrl));
  AddItem(ViewMenu, "-");
  StatusBarItem = AddItem(ViewMenu, Tr("TMainForm", "&Status Bar"));
  StatusBarItem->OnClick = [this](TObject* Sender) { StatusBarItemClick(Sender); };
  ViewMenuClick(nullptr);
}

void TMainForm::CreateOrvane() {
  Orvane = new TOrvane(this);
  Orvane->IniFileName = "Options.ini";
  Orvane->SetMaxList(4);
  Orvane->DefaultFileName = Tr("TMainForm", "New File.txt");
  Orvane->NotFoundString = Tr("TMainForm", "File %s not found.");
  Orvane->FileChangedString = Tr("TMainForm", "File %s has changed. Should I save? (Custom String)");
  Orvane->FileChangedCaption = Tr("TMainForm", "My Caption");
  Orvane->OnOpen = [this](const std::string& Filename) { return OrvaneOpen(Filename); };
  Orvane->OnSave = [this](const std::string& Filename) { return OrvaneSave(Filename); };
  Orvane->OnNew = [this](const std::string& Filename) { return OrvaneNew(Filename); };
  Orvane->OnNewFormCaption = [this](const std::string& FileName) { OrvaneNewFormCaption(FileName); };
  Orvane->OnSavedTextLost = [this](TObject*) { Memo1->SetModified(true); };
  Orvane->AddShortcut = true;
  Orvane->NewItemImageIndex = -1;
  Orvane->SetEnableMenuList(true);
  Orvane->MoveToTop = false;
  Orvane->ParamCountLook = 1;
  Orvane->LoadNewOnStart = true;
  // Every window of the editor keeps one list: stored at each change, and
  // shown in the other windows as it changes.
  Orvane->ShareRecentFiles = true;
  // Unsaved work outlives a crash: the memo journals every edit.
  Orvane->KeepRecovery = true;
}

void TMainForm::ResolveReferences() {
  SetMenu(MainMenu1);
  UpDown1->SetAssociate(Edit1);
  Orvane->SetSaveDialog(SaveDialog1);
  Orvane->SetOpenDialog(OpenDialog1);
  Orvane->SetFileMenu(FileMenu);
  Orvane->SetRecovery(&Memo1->Journal());
}

void TMainForm::FormShow(TObject*) { Label2->SetCaption(Tr("TMainForm", "IniPath: ") + Orvane->IniPath); }

// An undo or redo back to the saved text lowers FileChanged again.
void TMainForm::Memo1Change(TObject*) { Orvane->FileChanged = Memo1->Modified(); }

// Greyed out where the command would do nothing now.
void TMainForm::EditMenuClick(TObject*) {
  for (auto [Item, Command] :
       {std::pair{UndoItem, TMemoCommand::Undo}, std::pair{RedoItem, TMemoCommand::Redo},
        std::pair{CutItem, TMemoCommand::Cut}, std::pair{CopyItem, TMemoCommand::Copy},
        std::pair{DeleteItem, TMemoCommand::Delete}, std::pair{SelectAllItem, TMemoCommand::SelectAll}})
    Item->SetEnabled(Memo1->CanExecute(Command));
}

void TMainForm::ViewMenuClick(TObject*) {
  WrapItem->SetChecked(Memo1->WordWrap());
  StatusBarItem->SetChecked(Memo1->ShowStatusBar());
}

void TMainForm::WrapItemClick(TObject*) {
  Memo1->SetWordWrap(!Memo1->WordWrap());
  ViewMenuClick(nullptr);
}

void TMainForm::StatusBarItemClick(TObject*) {
  Memo1->SetShowStatusBar(!Memo1->ShowStatusBar());
  ViewMenuClick(nullptr);
}

void TMainForm::CheckBox1Click(TObject*) { Orvane->SetEnableMenuList(CheckBox1->Checked()); }

void TMainForm::Edit1Change(TObject*) { Orvane->SetMaxList(StrToInt(Edit1->Text())); }

void TMainForm::NewItemClick(TObject*) { Orvane->NewFile(); }

void TMainForm::OpenItemClick(TObject*) { Orvane->OpenFile(); }

void TMainForm::SaveItemClick(TObject*) { Orvane->SaveFile(); }

void TMainForm::SaveAsItemClick(TObject*) { Orvane->SaveFileAs(); }

void TMainForm::ExitItemClick(TObject*) { Close(); }

// A dropped file opens as if the Open dialog had chosen it; of several, the first.
void TMainForm::FormDropFiles(TObject*, const std::vector<std::string>& FileNames) {
  if (!FileNames.empty()) Orvane->OpenFileName(FileNames.front());
}

// A file that can't be read or written is named with the system's reason
// before the callback reports the failure: the component says nothing of it.
bool TMainForm::OrvaneOpen(const std::string& Filename) {
  // The same file again (another program changed it): the caret keeps its line.
  const bool Reload = Filename == Orvane->CurrentFileName() && !Orvane->IsNewFile();
  const size_t Line = Memo1->CaretLine();
  try {
    Memo1->LoadFromFile(Filename);
    if (Reload) Memo1->SetCaretLine(Line);
    return true;
  } catch (const EFOpenError& E) {
    Application->MessageBox(E.Message(), std::nullopt, MB_OK | MB_ICONERROR);
    return false;
  } catch (const EAbort&) {
    return false;  // the user stopped the load: the document is as it was
  }
}

// A document its encoding can no longer hold is written as UTF-8 only when
// the user says so; No is a save that did not happen.
bool TMainForm::OrvaneSave(const std::string& Filename) {
  try {
    try {
      Memo1->SaveToFile(Filename);
      return true;
    } catch (const EEncodingError&) {
      // the user decides below
    }
    const std::string Question =
        Arguments(Tr("TMainForm",
                     "The file %1 is saved as %2, which cannot hold some of its characters. Save it as UTF-8 instead?"),
                  Filename, EncodingName(Memo1->Format().Encoding));
    if (Application->MessageBox(Question, std::nullopt, MB_YESNO | MB_ICONWARNING) != IDYES) return false;
    Memo1->SaveToFile(Filename, TTextEncoding::Utf8);
    return true;
  } catch (const EFCreateError& E) {
    Application->MessageBox(E.Message(), std::nullopt, MB_OK | MB_ICONERROR);
    return false;
  } catch (const EAbort&) {
    return false;  // the user stopped the save: the old file stands whole
  }
}

bool TMainForm::OrvaneNew(const std::string&) {
  Memo1->Clear();
  return true;
}

void TMainForm::OrvaneNewFormCaption(const std::string& FileName) { SetCaption(CaptionFor(FileName)); }
