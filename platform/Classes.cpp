/*
 * Implements ownership and free notification between components, and a bounds-checked string list.
 * Owner links and watch links are each stored at both ends, and whichever end is freed first
 * removes itself from the other, so neither keeps a pointer to a dead component.
 */
#include "Classes.h"

#include <algorithm>

#include "SysUtils.h"

namespace orvane {

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  // Each link is taken off both ends before its Notification runs, so the watcher may change or
  // free other links without upsetting this loop. The derived parts of this component are already
  // destroyed by then: a watcher may compare the pointer but not use it as its derived type.
  while (!FWatchers.empty()) {
    TComponent* Watcher = FWatchers.back();
    FWatchers.pop_back();
    std::erase(Watcher->FWatched, this);
    Watcher->Notification(this);
  }
  for (TComponent* Watched : FWatched) std::erase(Watched->FWatchers, this);
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::FreeNotification(TComponent* Watcher) {
  if (!Watcher || Watcher == this) return;
  if (std::find(FWatchers.begin(), FWatchers.end(), Watcher) != FWatchers.end()) return;
  FWatchers.push_back(Watcher);
  Watcher->FWatched.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* Watcher) {
  if (!Watcher) return;
  std::erase(FWatchers, Watcher);
  std::erase(Watcher->FWatched, this);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* Last = FComponents.back();
    FComponents.pop_back();
    // Without an owner, the part's destructor skips RemoveComponent on a list it has already left.
    Last->FOwner = nullptr;
    delete Last;
  }
}

void TComponent::RemoveComponent(TComponent* C) {
  auto It = std::find(FComponents.begin(), FComponents.end(), C);
  if (It != FComponents.end()) FComponents.erase(It);
}

void TComponent::SetState(TComponentStateFlag Flag, bool On) {
  if (On)
    FState |= static_cast<unsigned>(Flag);
  else
    FState &= ~static_cast<unsigned>(Flag);
}

bool SameText(const std::string& A, const std::string& B) {
  // Texts of different length are unequal, as both ends are given.
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
    auto Lower = [](char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; };
    return Lower(X) == Lower(Y);
  });
}

void TStringList::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit) throw EStringListError(Format("List index out of bounds (%s)", IntToStr(Index)));
}

const std::string& TStringList::Get(int Index) const {
  CheckIndex(Index, Count());
  return FItems[static_cast<size_t>(Index)];
}

void TStringList::Put(int Index, const std::string& S) {
  CheckIndex(Index, Count());
  FItems[static_cast<size_t>(Index)] = S;
}

int TStringList::Add(const std::string& S) {
  FItems.push_back(S);
  return Count() - 1;
}

void TStringList::Insert(int Index, const std::string& S) {
  // The limit is one higher here, so Index equal to Count() appends.
  CheckIndex(Index, Count() + 1);
  FItems.insert(FItems.begin() + Index, S);
}

void TStringList::Delete(int Index) {
  CheckIndex(Index, Count());
  FItems.erase(FItems.begin() + Index);
}

void TStringList::Move(int CurIndex, int NewIndex) {
  CheckIndex(CurIndex, Count());
  CheckIndex(NewIndex, Count());
  if (CurIndex == NewIndex) return;
  std::string S = std::move(FItems[static_cast<size_t>(CurIndex)]);
  FItems.erase(FItems.begin() + CurIndex);
  // NewIndex is the position after the removal: moving 0 to 2 in A, B, C gives B, C, A.
  FItems.insert(FItems.begin() + NewIndex, std::move(S));
}

int TStringList::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i) {
    const auto& Item = FItems[static_cast<size_t>(i)];
    if (FCaseSensitive ? Item == S : SameText(Item, S)) return i;
  }
  return -1;
}

}  // namespace orvane
