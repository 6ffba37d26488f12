/*
 * Listens to one pad for a payment while shown, and checks each frame whether the pad is already
 * built or gone. Either route ends in the base Finish, which lets only the first through.
 */
#include "tutorials/SendMoneyTutorial.h"

#include "building/BuildableArea.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

NC_REGISTER(SendMoneyTutorial, ArcadeTutorial) {
  b.Field("buildableArea", &SendMoneyTutorial::buildableArea);
  b.Validate([](const Component& c, const auto& error) {
    if (static_cast<const SendMoneyTutorial&>(c).buildableArea.handle().IsNone())
      error("/buildableArea", "a send-money step needs the pad it asks the player to pay");
  });
}

void SendMoneyTutorial::OnShow() {
  ArcadeTutorial::OnShow();
  // Without a pad there is nothing to subscribe to, and the next Update finishes the step.
  if (BuildableArea* pad = buildableArea.Get()) {
    Ref<SendMoneyTutorial> self(this);
    _subscription = pad->OnMoneyCollected.Subscribe([self] {
      if (SendMoneyTutorial* s = self.Get()) s->Finish();
    });
  }
}

void SendMoneyTutorial::StopWatching() {
  if (BuildableArea* pad = buildableArea.Get()) pad->OnMoneyCollected.Unsubscribe(_subscription);
  _subscription = 0;
}

void SendMoneyTutorial::Update() {
  BuildableArea* pad = buildableArea.Get();
  // A built or missing pad can't be relied on to report a payment, so waiting for the event alone
  // could block every later step.
  if (_watching && (!pad || pad->isCreated())) Finish();
}

bool SendMoneyTutorial::ArrowPosition(Vec3& out) const {
  // An authored target is used even while the pad is hidden; the visibility check below applies
  // only to the pad's own position.
  if (ArcadeTutorial::ArrowPosition(out)) return true;
  BuildableArea* pad = buildableArea.Get();
  // A pad is shown only once the unlock order reaches it: no arrow at a hidden one.
  if (!pad || !pad->gameObject().activeInHierarchy()) return false;
  out = pad->transform().position() + Vec3(0, arrowHeight, 0);
  return true;
}
