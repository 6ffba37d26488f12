/*
 * Watches the player's carried count while shown, through both the carrier's change event and a
 * check each frame. The event compares against a baseline that follows the count downwards, while
 * the frame check accepts any carried item.
 */
#include "tutorials/PickUpDrinkTutorial.h"

#include "collectables/CollectPoint.h"
#include "collectables/PlayerCarrier.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

NC_REGISTER(PickUpDrinkTutorial, ArcadeTutorial) {
  b.Field("playerCarrier", &PickUpDrinkTutorial::playerCarrier);
  b.Field("counters", &PickUpDrinkTutorial::counters);
  b.Validate([](const Component& c, const auto& error) {
    if (static_cast<const PickUpDrinkTutorial&>(c).playerCarrier.handle().IsNone())
      error("/playerCarrier", "a pick-up step needs the player's carrier to watch");
  });
}

void PickUpDrinkTutorial::OnShow() {
  ArcadeTutorial::OnShow();
  PlayerCarrier* carrier = playerCarrier.Get();
  if (!carrier) return;
  // Taken before subscribing, so the first event is compared with the count at show time.
  _countAtShow = carrier->CarriedCount();
  Ref<PickUpDrinkTutorial> self(this);
  _subscription = carrier->OnCarryCountChanged.Subscribe([self](int32_t count) {
    PickUpDrinkTutorial* s = self.Get();
    if (!s) return;
    // With a baseline of 2, a drop to 1 lowers the baseline to 1, and a rise back to 2 then
    // finishes the step.
    if (count > s->_countAtShow) s->Finish();
    else s->_countAtShow = count;  // a hand-over: the next pick-up still counts
  });
}

void PickUpDrinkTutorial::StopWatching() {
  if (PlayerCarrier* carrier = playerCarrier.Get()) carrier->OnCarryCountChanged.Unsubscribe(_subscription);
  _subscription = 0;
}

void PickUpDrinkTutorial::Update() {
  PlayerCarrier* carrier = playerCarrier.Get();
  // Items already in hand raise no change event, so they are noticed here on the next update.
  if (_watching && carrier && carrier->CarriedCount() > 0) Finish();
}

bool PickUpDrinkTutorial::ArrowPosition(Vec3& out) const {
  for (const auto& ref : counters) {
    CollectPoint* counter = ref.Get();
    // List order decides, not distance: hidden or empty counters are skipped and the first one
    // left gets the arrow.
    if (!counter || !counter->gameObject().activeInHierarchy() || counter->Count() == 0) continue;
    out = counter->transform().position() + Vec3(0, arrowHeight, 0);
    return true;
  }
  return ArcadeTutorial::ArrowPosition(out);
}
