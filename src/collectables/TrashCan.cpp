/*
 * While the player is inside, a countdown in Update leads to CheckItems, which takes the carrier's
 * last item and passes it to GetItem to be thrown. Success re-arms the countdown, while a missing
 * or empty carrier leaves it spent until the next entry.
 */
#include "collectables/TrashCan.h"

#include "collectables/Collectable.h"
#include "collectables/CollectableTweens.h"
#include "collectables/PlayerCarrier.h"
#include "collectables/ZoneTimer.h"
#include "platform/core/Context.h"
#include "platform/base/Time.h"

NC_REGISTER(TrashCan, Component) {
  b.Field("activationDuration", &TrashCan::activationDuration);
  b.Field("killPoint", &TrashCan::killPoint);
}

void TrashCan::OnTriggerEnter(Collider& other) {
  if (!zone::IsPlayer(other)) return;
  _isActive = true;
  _time = activationDuration;
  _playerCarrier = zone::CarrierOf(other);
}

// The remaining time is left as it is, because the next entry overwrites it with the full
// activationDuration.
void TrashCan::OnTriggerExit(Collider& other) {
  if (zone::IsPlayer(other)) _isActive = false;
}

void TrashCan::Update() {
  if (!_isActive || _time <= 0) return;
  _time -= Ctx().time().deltaTime;
  if (_time <= 0 && CheckItems()) _time = 0.1f;
}

bool TrashCan::CheckItems() {
  PlayerCarrier* carrier = _playerCarrier.Get();
  if (!carrier) return false;
  bool isNull = true;
  Collectable* item = carrier->RemoveCollectableLast(isNull);
  if (isNull || !item) return false;
  GetItem(*item);
  return true;
}

// Without a killPoint the item flies to the can's own position, so an item already taken from the
// carrier is still disposed of.
void TrashCan::GetItem(Collectable& c) {
  Transform* kill = killPoint.Get();
  collectable_tweens::Throw(c, kill ? kill->position() : transform().position(), 0.4f, 0.5f);
}
