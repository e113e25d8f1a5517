#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Peers.h"

namespace orvane {

// A key code (ASCII for digits and capital letters, vk* for the keys
// below) with modifier bits.
using TShortCut = uint16_t;
enum : TShortCut { scNone = 0, scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };
constexpr uint16_t KeyMask = 0x0FFF;
// The keys other than letters and digits a menu item may name. Plus and
// minus are the keys whatever the keyboard needs to type them (Shift on
// some), as editors take Ctrl++ for zooming in.
enum : uint16_t {
  vkInsert = 0x2D,
  vkDelete = 0x2E,
  vkF1 = 0x70,  // to vkF1 + 11 for F12
  vkPlus = 0xBB,
  vkMinus = 0xBD,
};

inline TShortCut ShortCut(uint16_t Key, TShortCut Modifiers) {
  return static_cast<TShortCut>((Key & KeyMask) | Modifiers);
}
// "Alt+1", "Ctrl+Shift+S"; empty for scNone.
std::string ShortCutToText(TShortCut Value);
// The key a caption's "&" marks ("&File" gives 'F', "Save &As" 'A'), as a
// capital letter or a digit; 0 when it marks none ("&&" is a plain "&").
char MnemonicOf(const std::string& Caption);
// The keys of the visible children of Root (a menu bar's titles).
std::string ChildMnemonics(const TMenuItem* Root);

// A node of a menu tree. Children are appended at the end or inserted at a
// position; freeing an item frees its children and takes it out of its
// parent.
class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool IsSeparator() const { return FCaption == "-"; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  // A check mark beside the caption (a setting the item turns on and off).
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  // Shown as the item's tool tip. When the caption ends with the hint, with
  // each "&" doubled (a file name after its accelerator), a screen may show
  // a long caption shortened in the middle of that name's folders; Caption
  // itself keeps the whole text.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  TNotifyEvent OnClick;

  TMenuItem* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int Index) const;
  int IndexOf(const TMenuItem* Item) const;
  void Add(TMenuItem* Item);
  // Item goes in at Index (0 to Count()), the children from there on after it.
  void Insert(int Index, TMenuItem* Item);

  // Runs OnClick. The handler may free this very item.
  virtual void Click();

  TMenuItemPeer* Peer() const { return FPeer.get(); }
  void SetPeer(std::unique_ptr<TMenuItemPeer> Peer) { FPeer = std::move(Peer); }

 private:
  void Changed();

  std::string FCaption;
  std::string FHint;
  bool FVisible = true;
  bool FEnabled = true;
  bool FChecked = false;
  TShortCut FShortCut = scNone;
  int FImageIndex = -1;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;  // children, not owned: each has its owner
  std::unique_ptr<TMenuItemPeer> FPeer;
};

// A form's menu bar (TForm::SetMenu); its titles are the children of Items.
class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* AOwner);
  // The invisible root whose children are the menu bar's titles.
  TMenuItem* Items() const { return FItems; }

 private:
  TMenuItem* FItems;  // owned through the component tree
};

// The deepest visible, enabled item below Root whose shortcut is Key, or null.
TMenuItem* FindShortCutItem(TMenuItem* Root, TShortCut Key);
// Runs the OnClick of the title (a child of Root) whose menu holds a
// visible item with shortcut Key, as when that menu drops down, so that its
// owner greys out or enables the items before the key is matched.
void PrepareShortCut(TMenuItem* Root, TShortCut Key);

}  // namespace orvane
