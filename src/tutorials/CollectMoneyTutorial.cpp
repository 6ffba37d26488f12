/*
 * Subscribes to the starter pile while shown and also polls it every frame, so the step ends by
 * whichever notices first. The base Finish ignores the second report.
 */
#include "tutorials/CollectMoneyTutorial.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "production/StarterPackage.h"

NC_REGISTER(CollectMoneyTutorial, ArcadeTutorial) {
  b.Field("starterPackage", &CollectMoneyTutorial::starterPackage);
}

void CollectMoneyTutorial::OnShow() {
  ArcadeTutorial::OnShow();
  if (StarterPackage* pile = starterPackage.Get()) {
    Ref<CollectMoneyTutorial> self(this);
    _subscription = pile->OnMoneyCollected.Subscribe([self] {
      if (CollectMoneyTutorial* s = self.Get()) s->Finish();
    });
  }
}

void CollectMoneyTutorial::StopWatching() {
  // The pile may be gone by now, and its event with it; the id is cleared either way.
  if (StarterPackage* pile = starterPackage.Get()) pile->OnMoneyCollected.Unsubscribe(_subscription);
  _subscription = 0;
}

void CollectMoneyTutorial::Update() {
  StarterPackage* pile = starterPackage.Get();
  // Polling covers a missing, destroyed or emptied pile, none of which is sure to raise the event.
  if (_watching && (!pile || pile->gameObject().IsDestroyed() || pile->LiveChildCount() == 0)) Finish();
}

bool CollectMoneyTutorial::ArrowPosition(Vec3& out) const {
  // An authored arrow target wins; the pile is the fallback.
  if (ArcadeTutorial::ArrowPosition(out)) return true;
  StarterPackage* pile = starterPackage.Get();
  if (!pile) return false;
  out = pile->transform().position() + Vec3(0, arrowHeight, 0);
  return true;
}
