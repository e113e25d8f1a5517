/*
 * Keeps each form's state in plain fields and, after a change, tells the form's peer if it has
 * one. Close goes to the peer, or straight to CloseRequested without one; there the close query
 * may refuse, and consent on the main form also terminates the application. Dispatch stops
 * exceptions from the handlers it runs and hands them to the application's error box, or to
 * standard error when there is no application or the box fails.
 */
#include "Forms.h"

#include <iostream>

#include "Backend.h"
#include "Dialogs.h"
#include "Progress.h"
#include "SysUtils.h"
#include "Translate.h"

namespace orvane {

TApplication* Application = nullptr;

TForm::TForm(TComponent* AOwner) : TComponent(AOwner) {}

TForm::~TForm() {
  // With the peer gone first, a Changed call made while the components are destroyed does nothing.
  FPeer.reset();
  // The parts refer to the form while they go; free them while it is whole.
  DestroyComponents();
}

void TForm::Changed() {
  if (FPeer) FPeer->Changed();
}

void TForm::SetCaption(const std::string& Value) {
  FCaption = Value;
  Changed();
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Changed();
}

void TForm::SetClientSize(int AWidth, int AHeight) {
  FClientWidth = AWidth;
  FClientHeight = AHeight;
  Changed();
}

void TForm::SetMenu(TMainMenu* Value) {
  FMenu = Value;
  Changed();
}

std::string TForm::MenuBarMnemonics() const {
  const std::string Keys = FPeer ? FPeer->MenuBarMnemonics() : std::string();
  return FMenu ? Keys + ChildMnemonics(FMenu->Items()) : Keys;
}

void TForm::Show() {
  if (FVisible) return;
  // Set before the handler runs, so that a Show called from inside OnShow returns at once.
  FVisible = true;
  if (OnShow) Dispatch([this] { OnShow(this); });
  // OnShow may have closed the form, so the flag is read again and a form hidden that way is not
  // shown.
  if (FVisible) Backend().ShowForm(*this);
}

void TForm::Close() {
  if (FPeer)
    FPeer->RequestClose();
  else
    CloseRequested();
}

bool TForm::CloseQuery() {
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  return CanClose;
}

void TForm::Activated() {
  if (FVisible && OnActivate) OnActivate(this);
}

bool TForm::CloseRequested() {
  if (!CloseQuery()) return false;
  FVisible = false;
  Changed();
  if (Application && Application->MainForm() == this) Application->Terminate();
  return true;
}

TApplication::TApplication() : TComponent(nullptr) { Application = this; }

TApplication::~TApplication() {
  // Forms go while Application still answers their message boxes.
  DestroyComponents();
  if (Application == this) Application = nullptr;
}

void TApplication::Run() {
  if (!FMainForm) return;
  // Cleared before Show: a main form closed in its own OnShow sets it again, and the event loop is
  // then not entered.
  FTerminated = false;
  FMainForm->Show();
  if (!FTerminated) Backend().Run();
}

void TApplication::Terminate() {
  FTerminated = true;
  if (HasBackend()) Backend().Terminate();
}

bool TApplication::SessionEndAllowed() {
  if (!FMainForm) return true;
  // A load or a save under way can neither be asked about now nor cut
  // short: the text it holds would be lost.
  if (SlicedWorkRunning()) return false;
  bool Allowed = false;
  Dispatch([&] { Allowed = FMainForm->CloseQuery(); });
  return Allowed;
}

int TApplication::MessageBox(const std::string& Text, const std::optional<std::string>& Title, int Flags) {
  return Backend().MessageBox(Text, Title ? Title : std::optional<std::string>(FTitle), Flags);
}

void TApplication::HandleException(const std::exception& E) {
  // An EAbort ends the operation silently, with no box.
  if (dynamic_cast<const EAbort*>(&E)) return;
  MessageBox(E.what(), FTitle, MB_OK | MB_ICONERROR);
}

void Dispatch(const std::function<void()>& Handler) {
  try {
    Handler();
    return;
  } catch (const std::exception& E) {
    try {
      if (Application) {
        Application->HandleException(E);
        return;
      }
    } catch (...) {
      // The error box itself failed; fall through to the last resort.
    }
    const std::string Program = ExtractFileName(ParamStr(0));
    std::cerr << (Program.empty() ? std::string() : Program + ": ") << E.what() << '\n';
  } catch (...) {
    // Anything not derived from std::exception carries no text, so a nested Dispatch raises a
    // general error that takes the path above.
    Dispatch([] { throw Exception(Tr("Application", "An unknown error occurred")); });
  }
}

}  // namespace orvane
