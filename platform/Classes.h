#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvane {

// The root of the platform's classes: not copyable, freed through a base
// pointer.
class TObject {
 public:
  virtual ~TObject() = default;
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
};

// A callback bound to the object it runs on; an empty one is "unset".
using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TComponentStateFlag { Designing = 1, Loading = 2 };

// A part with an owner: the owner frees what it owns, the most recently
// added first, and an owned part that is freed on its own leaves its owner.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const { return FComponents.at(static_cast<size_t>(Index)); }

  // Watcher's Notification runs when this component is freed, so that a
  // reference it keeps to this component never dangles.
  void FreeNotification(TComponent* Watcher);
  void RemoveFreeNotification(TComponent* Watcher);

  bool HasState(TComponentStateFlag Flag) const { return (FState & static_cast<unsigned>(Flag)) != 0; }
  bool StateIsClear() const { return FState == 0; }
  void SetState(TComponentStateFlag Flag, bool On);

 protected:
  // AComponent, which this component watches, is being freed.
  virtual void Notification(TComponent* /*AComponent*/) {}

  // Frees every owned part now; a derived class whose parts refer back to it
  // calls this in its own destructor, while it is still whole.
  void DestroyComponents();

 private:
  void InsertComponent(TComponent* C) { FComponents.push_back(C); }
  void RemoveComponent(TComponent* C);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;  // owned
  std::vector<TComponent*> FWatchers;    // told when this one goes
  std::vector<TComponent*> FWatched;     // this one is told when they go
  std::string FName;
  unsigned FState = 0;
};

// An ordered list of strings. Lookups follow CaseSensitive; positions out of
// range raise EStringListError.
class TStringList : public TObject {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Get(int Index) const;
  const std::string& operator[](int Index) const { return Get(Index); }
  void Put(int Index, const std::string& S);
  int Add(const std::string& S);
  void Insert(int Index, const std::string& S);
  void Delete(int Index);
  void Move(int CurIndex, int NewIndex);
  void Clear() { FItems.clear(); }
  // The first position whose entry matches S, or -1.
  int IndexOf(const std::string& S) const;

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

  const std::vector<std::string>& Strings() const { return FItems; }

 private:
  void CheckIndex(int Index, int Limit) const;

  std::vector<std::string> FItems;
  bool FCaseSensitive = false;
};

// Compares without regard to letter case; bytes outside ASCII compare exactly.
bool SameText(const std::string& A, const std::string& B);

}  // namespace orvane
