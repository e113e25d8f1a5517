/*
 * Builds a tree of menu items, tells an item's peer (when it has one) about changes, and finds
 * items by key. A setter stores its value and then notifies, so the peer reads the new state. For
 * a key press, PrepareShortCut has to run before FindShortCutItem: the handler it runs may change
 * which items are enabled, and the search passes over disabled ones.
 */
#include "Menus.h"

#include <algorithm>

#include "SysUtils.h"

namespace orvane {

// Stops one short of the end, so a trailing "&" marks nothing. In "A&&B&c" the pair at 1 and 2 is
// skipped whole and the "&" at 4 gives 'C'.
char MnemonicOf(const std::string& Caption) {
  for (size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    const char Next = Caption[i + 1];
    if (Next == '&') {
      ++i;
      continue;
    }
    if (Next >= 'a' && Next <= 'z') return static_cast<char>(Next - 'a' + 'A');
    if ((Next >= 'A' && Next <= 'Z') || (Next >= '0' && Next <= '9')) return Next;
    // The first single "&" decides, even before a blank: "& &File" gives 0.
    return 0;
  }
  return 0;
}

std::string ChildMnemonics(const TMenuItem* Root) {
  std::string Keys;
  for (int i = 0; Root && i < Root->Count(); ++i) {
    const TMenuItem* Title = Root->Items(i);
    if (!Title->Visible()) continue;
    if (const char Key = MnemonicOf(Title->Caption())) Keys += Key;
  }
  return Keys;
}

std::string ShortCutToText(TShortCut Value) {
  // 0x6053 splits into key 0x53 ('S') and scCtrl + scShift, giving "Ctrl+Shift+S". Modifiers
  // without a key give an empty text.
  const uint16_t Key = Value & KeyMask;
  if (Key == 0) return {};
  std::string Text;
  if (Value & scCtrl) Text += "Ctrl+";
  if (Value & scShift) Text += "Shift+";
  if (Value & scAlt) Text += "Alt+";
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
    Text += static_cast<char>(Key);
  else if (Key >= vkF1 && Key < vkF1 + 12)
    Text += "F" + IntToStr(Key - vkF1 + 1);
  else if (Key == vkInsert)
    Text += "Ins";
  else if (Key == vkDelete)
    Text += "Del";
  else if (Key == vkPlus)
    Text += "+";
  else if (Key == vkMinus)
    Text += "-";
  else
    Text += "#" + IntToStr(Key);
  return Text;
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// Each child's destructor erases it from FItems through FParent, which is what ends the loop.
TMenuItem::~TMenuItem() {
  // The peer goes first, so nothing on screen refers to a half-freed item.
  FPeer.reset();
  while (!FItems.empty()) delete FItems.back();
  if (FParent) {
    auto& Siblings = FParent->FItems;
    Siblings.erase(std::find(Siblings.begin(), Siblings.end(), this));
  }
}

void TMenuItem::Changed() {
  if (FPeer) FPeer->Changed();
}

void TMenuItem::SetCaption(const std::string& Value) {
  FCaption = Value;
  Changed();
}

void TMenuItem::SetVisible(bool Value) {
  FVisible = Value;
  Changed();
}

void TMenuItem::SetEnabled(bool Value) {
  FEnabled = Value;
  Changed();
}

void TMenuItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut Value) {
  FShortCut = Value;
  Changed();
}

void TMenuItem::SetImageIndex(int Value) {
  FImageIndex = Value;
  Changed();
}

void TMenuItem::SetHint(const std::string& Value) {
  FHint = Value;
  Changed();
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation("Menu index out of range");
  return FItems[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// Both checks come before any change, so a throw leaves the tree as it was.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (Item->FParent) throw EInvalidOperation("Menu inserted twice");
  if (Index < 0 || Index > Count()) throw EInvalidOperation("Menu index out of range");
  Item->FParent = this;
  FItems.insert(FItems.begin() + Index, Item);
  // Comes last because the peer may ask the child for its parent and position.
  if (FPeer) FPeer->ChildAdded(*Item);
}

void TMenuItem::Click() {
  if (!FEnabled || !OnClick) return;
  // A copy: the handler may free this item, and with it OnClick.
  TNotifyEvent Handler = OnClick;
  Handler(this);
}

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this)) {}

// Depth first, an item before its children. A hidden or disabled item rules out everything below
// it.
TMenuItem* FindShortCutItem(TMenuItem* Root, TShortCut Key) {
  if (!Root || Key == scNone) return nullptr;
  for (int i = 0; i < Root->Count(); ++i) {
    TMenuItem* Item = Root->Items(i);
    if (!Item->Visible() || !Item->Enabled()) continue;
    if (Item->ShortCut() == Key) return Item;
    if (TMenuItem* Found = FindShortCutItem(Item, Key)) return Found;
  }
  return nullptr;
}

namespace {
// Disabled items count here, since the title's handler may be about to enable them.
bool HoldsShortCut(const TMenuItem* Item, TShortCut Key) {
  for (int i = 0; i < Item->Count(); ++i) {
    const TMenuItem* Child = Item->Items(i);
    if (Child->Visible() && (Child->ShortCut() == Key || HoldsShortCut(Child, Key))) return true;
  }
  return false;
}
}  // namespace

void PrepareShortCut(TMenuItem* Root, TShortCut Key) {
  if (!Root || Key == scNone) return;
  for (int i = 0; i < Root->Count(); ++i) {
    TMenuItem* Title = Root->Items(i);
    if (Title->Visible() && Title->OnClick && HoldsShortCut(Title, Key)) {
      Title->Click();
      // Leaves at once: the handler may have changed or freed the items being walked.
      return;
    }
  }
}

}  // namespace orvane
