#pragma once

#include <string>

#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "Orvane.h"
#include "StdCtrls.h"

// The demonstration window: a memo holding a plain text document whose File
// menu is run by a TOrvane, and two controls that change the component's
// recent list while the program runs.
class TMainForm : public orvane::TForm {
 public:
  explicit TMainForm(orvane::TComponent* AOwner);

  orvane::TLabel* Label1;
  orvane::TLabel* Label2;
  orvane::TLabel* Label3;
  orvane::TMemo* Memo1;
  orvane::TCheckBox* CheckBox1;
  orvane::TUpDown* UpDown1;
  orvane::TEdit* Edit1;
  orvane::TOpenDialog* OpenDialog1;
  orvane::TSaveDialog* SaveDialog1;
  orvane::TMainMenu* MainMenu1;
  orvane::TMenuItem* FileMenu;
  orvane::TMenuItem* NewItem;
  orvane::TMenuItem* OpenItem;
  orvane::TMenuItem* SaveItem;
  orvane::TMenuItem* SaveAsItem;
  orvane::TMenuItem* N3;
  orvane::TMenuItem* ExitItem;
  // Additions to the File menu's window: the editing and viewing commands
  // every editor has, each run in the memo.
  orvane::TMenuItem* EditMenu;
  orvane::TMenuItem* UndoItem;
  orvane::TMenuItem* RedoItem;
  orvane::TMenuItem* CutItem;
  orvane::TMenuItem* CopyItem;
  orvane::TMenuItem* PasteItem;
  orvane::TMenuItem* DeleteItem;
  orvane::TMenuItem* SelectAllItem;
  orvane::TMenuItem* FindItem;
  orvane::TMenuItem* FindNextItem;
  orvane::TMenuItem* FindPreviousItem;
  orvane::TMenuItem* ReplaceItem;
  orvane::TMenuItem* GoToLineItem;
  orvane::TMenuItem* ViewMenu;
  orvane::TMenuItem* WrapItem;
  orvane::TMenuItem* ZoomInItem;
  orvane::TMenuItem* ZoomOutItem;
  orvane::TMenuItem* ResetZoomItem;
  orvane::TMenuItem* StatusBarItem;
  orvane::TOrvane* Orvane;

  void FormShow(orvane::TObject* Sender);
  void Memo1Change(orvane::TObject* Sender);
  void CheckBox1Click(orvane::TObject* Sender);
  void Edit1Change(orvane::TObject* Sender);
  void NewItemClick(orvane::TObject* Sender);
  void OpenItemClick(orvane::TObject* Sender);
  void SaveItemClick(orvane::TObject* Sender);
  void SaveAsItemClick(orvane::TObject* Sender);
  void ExitItemClick(orvane::TObject* Sender);
  void EditMenuClick(orvane::TObject* Sender);
  void ViewMenuClick(orvane::TObject* Sender);
  void WrapItemClick(orvane::TObject* Sender);
  void StatusBarItemClick(orvane::TObject* Sender);
  void FormDropFiles(orvane::TObject* Sender, const std::vector<std::string>& FileNames);
  bool OrvaneOpen(const std::string& Filename);
  bool OrvaneSave(const std::string& Filename);
  bool OrvaneNew(const std::string& Filename);
  void OrvaneNewFormCaption(const std::string& FileName);

 private:
  void CreateControls();
  void CreateMenu();
  void CreateEditMenu();
  void CreateViewMenu();
  void CreateOrvane();
  void ResolveReferences();
  orvane::TMenuItem* AddMenuItem(const std::string& Caption, void (TMainForm::*Handler)(orvane::TObject*),
                                 orvane::TShortCut Key = orvane::scNone);
  orvane::TMenuItem* AddTitle(const std::string& Caption);
  orvane::TMenuItem* AddCommandItem(orvane::TMenuItem* Menu, const std::string& Caption, orvane::TMemoCommand Command,
                                    orvane::TShortCut Key);
  orvane::TMenuItem* AddItem(orvane::TMenuItem* Menu, const std::string& Caption,
                             orvane::TShortCut Key = orvane::scNone);
};

// "orvane::TOrvane - " and the part of the file's name before its first dot.
std::string CaptionFor(const std::string& FileName);
