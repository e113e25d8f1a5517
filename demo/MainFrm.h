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
class TMainForm : public TForm {
 public:
  explicit TMainForm(TComponent* AOwner);

  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TMemo* Memo1;
  TCheckBox* CheckBox1;
  TUpDown* UpDown1;
  TEdit* Edit1;
  TOpenDialog* OpenDialog1;
  TSaveDialog* SaveDialog1;
  TMainMenu* MainMenu1;
  TMenuItem* FileMenu;
  TMenuItem* NewItem;
  TMenuItem* OpenItem;
  TMenuItem* SaveItem;
  TMenuItem* SaveAsItem;
  TMenuItem* N3;
  TMenuItem* ExitItem;
  TOrvane* Orvane;

  void FormShow(TObject* Sender);
  void Memo1Change(TObject* Sender);
  void CheckBox1Click(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void NewItemClick(TObject* Sender);
  void OpenItemClick(TObject* Sender);
  void SaveItemClick(TObject* Sender);
  void SaveAsItemClick(TObject* Sender);
  void ExitItemClick(TObject* Sender);
  void FormDropFiles(TObject* Sender, const std::vector<std::string>& FileNames);
  bool OrvaneOpen(const std::string& Filename);
  bool OrvaneSave(const std::string& Filename);
  bool OrvaneNew(const std::string& Filename);
  void OrvaneNewFormCaption(const std::string& FileName);

 private:
  void CreateControls();
  void CreateMenu();
  void CreateOrvane();
  void ResolveReferences();
  TMenuItem* AddMenuItem(const std::string& Caption, void (TMainForm::*Handler)(TObject*),
                         TShortCut Key = scNone);
};

// "TOrvane - " and the part of the file's name before its first dot.
std::string CaptionFor(const std::string& FileName);
