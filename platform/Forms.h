#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes.h"
#include "Menus.h"
#include "Peers.h"

namespace orvane {

class TForm;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<std::string>& FileNames)>;

// A top-level window. Positions are in pixels at 120 pixels per inch.
class TForm : public TComponent {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  // The client area, below the menu bar, that the controls' positions refer to.
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  void SetClientSize(int AWidth, int AHeight);
  // The font of the form's controls; a backend picks the nearest it has.
  std::string FontName;
  int FontHeight = 0;  // character height in pixels at 120 pixels per inch

  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);  // not owned: a part of the form
  // The keys that open the menu bar's titles with Alt ("F" for "&File"), as
  // capital letters and digits: a shortcut of ours on one of them would take
  // the menu away from the keyboard.
  std::string MenuBarMnemonics() const;
  bool Visible() const { return FVisible; }

  TNotifyEvent OnShow;
  TCloseQueryEvent OnCloseQuery;
  // The form became the active window again, with no menu, dialog or
  // message box of the program open.
  TNotifyEvent OnActivate;
  // Files dropped anywhere on the form; set, it makes the form accept them.
  // It runs after the drop has been accepted and its event has returned.
  TDropFilesEvent OnDropFiles;

  // Makes the form visible. The show handler runs before the window is first
  // drawn; what it raises is reported and the window shown all the same.
  void Show();
  // A close request, as from the window's close box.
  void Close();
  // Runs the close query; when it allows, hides the form (ending the program
  // for the main form) and answers true.
  bool CloseRequested();
  // The system's session is ending: the close query alone, nothing hidden.
  bool CloseQuery();
  // Called by the backend when the window is activated; runs OnActivate.
  void Activated();

  TFormPeer* Peer() const { return FPeer.get(); }
  void SetPeer(std::unique_ptr<TFormPeer> Peer) { FPeer = std::move(Peer); }

 private:
  void Changed();

  std::string FCaption;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  int FClientWidth = 0, FClientHeight = 0;
  TMainMenu* FMenu = nullptr;
  bool FVisible = false;
  std::unique_ptr<TFormPeer> FPeer;
};

// The program: its title, its forms, its event loop and its error box.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize() {}
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

  // Creates a form owned by the application; the first one is the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    if (!FMainForm) FMainForm = Reference;
  }
  TForm* MainForm() const { return FMainForm; }

  // The program's icon as XPM lines, or null for none.
  const char* const* Icon = nullptr;

  // Shows the main form and runs the event loop until it closes.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // The system's session is ending: true when the main form lets it end.
  // The form's close query decides; an error inside it is shown in the
  // default error box and refuses, since ending would lose what it guards.
  // While a load or a save runs (RunSliced) it refuses without asking.
  bool SessionEndAllowed();

  // Title absent: the application's title stands above the text.
  int MessageBox(const std::string& Text, const std::optional<std::string>& Title, int Flags);
  // The default error box: the error's text under the application's title.
  void HandleException(const std::exception& E);

 private:
  std::string FTitle;
  TForm* FMainForm = nullptr;  // owned as a component
  bool FTerminated = false;
};

// The one application object of the program, or null before it exists.
extern TApplication* Application;

// Every call from the event loop into our objects goes through here: what
// the handler raises is shown in the default error box, and the program
// goes on. Nothing unwinds into the toolkit.
void Dispatch(const std::function<void()>& Handler);

}  // namespace orvane
