#pragma once

#include <functional>
#include <string>

#include "Classes.h"

namespace orvane {

// Buttons and icons of a message box, and the identifiers it returns.
enum : int {
  MB_OK = 0x00,
  MB_OKCANCEL = 0x01,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  // The button Enter presses: the first unless one of these says otherwise.
  // A question whose first answer throws someone's work away defaults to
  // the one that keeps it.
  MB_DEFBUTTON1 = 0x000,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};
constexpr int MB_BUTTONMASK = 0x0F;
constexpr int MB_ICONMASK = 0xF0;
constexpr int MB_DEFMASK = 0xF00;
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum class TFileDialogKind { Open, Save };

// A modal file dialog that belongs to its form and keeps its settings,
// FileName included, from one use to the next.
class TFileDialog : public TComponent {
 public:
  TFileDialog(TComponent* AOwner, TFileDialogKind AKind) : TComponent(AOwner), FKind(AKind) {}

  TFileDialogKind Kind() const { return FKind; }
  std::string FileName;
  std::string DefaultExt;
  // "Description|pattern[|Description|pattern...]", patterns separated by
  // ";"; or, without any "|", Qt's own "Description (patterns)[;;...]".
  std::string Filter;
  std::string Title;
  // The owner's own dialog, shown by Execute in place of the backend's: it
  // proposes Dialog.FileName, and answers true with the chosen name in
  // Dialog.FileName, or false when the user cancelled. What it throws
  // unwinds through Execute as from the backend's dialog.
  std::function<bool(TFileDialog& Dialog)> OnExecute;

  // Shows the dialog; true when the user confirmed a file name.
  bool Execute();

 private:
  TFileDialogKind FKind;
};

// The file an Open dialog hands back for a typed name: the name as typed
// when anything stands there ("Makefile"), else with DefaultExt added when
// the name has no extension of its own.
std::string NameWithDefaultExt(const std::string& Typed, const std::string& DefaultExt);

// Accepts a typed name of a file that does not exist: the caller decides
// what a missing file means.
class TOpenDialog : public TFileDialog {
 public:
  explicit TOpenDialog(TComponent* AOwner) : TFileDialog(AOwner, TFileDialogKind::Open) {}
};

// Asks before it lets the user pick a file that exists already.
class TSaveDialog : public TFileDialog {
 public:
  explicit TSaveDialog(TComponent* AOwner) : TFileDialog(AOwner, TFileDialogKind::Save) {}
};

}  // namespace orvane
