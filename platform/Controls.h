/*
 * Keeps a control's layout and enabled state, and tells its peer after each change of bounds,
 * anchors or enabling. The fields are set before Changed runs, so the peer reads the new values;
 * without a peer they are merely stored.
 */
#pragma once

#include <memory>

#include "Classes.h"
#include "Peers.h"

namespace orvane {

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// A control placed on a form. Positions are in pixels at 120 pixels per
// inch, relative to the form's client area; a backend scales them.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner) : TComponent(AOwner) {}

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  unsigned Anchors() const { return FAnchors; }
  void SetAnchors(unsigned Value);
  int TabOrder() const { return FTabOrder; }
  // Unlike the other setters this doesn't tell the peer.
  void SetTabOrder(int Value) { FTabOrder = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  TPeer* Peer() const { return FPeer.get(); }
  // The control owns the peer; a previous one is destroyed here.
  void SetPeer(std::unique_ptr<TPeer> Peer) { FPeer = std::move(Peer); }

 protected:
  void Changed() {
    if (FPeer) FPeer->Changed();
  }
  // The reset empties FPeer before deleting the peer, so a Changed during its teardown finds none.
  ~TControl() override { FPeer.reset(); }

 private:
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  unsigned FAnchors = akLeft | akTop;
  int FTabOrder = -1;
  bool FEnabled = true;
  std::unique_ptr<TPeer> FPeer;
};

inline void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Changed();
}

inline void TControl::SetAnchors(unsigned Value) {
  FAnchors = Value;
  Changed();
}

inline void TControl::SetEnabled(bool Value) {
  FEnabled = Value;
  Changed();
}

}  // namespace orvane
