/*
 * Entering the zone arms a countdown, Update runs it down by frame time, and at zero CheckItems
 * moves one item from the carrier to the drop stack. A failed move leaves the countdown spent,
 * which Update reads as stopped until OnTriggerEnter arms it again.
 */
#include "collectables/StackCollector.h"

#include "collectables/Collectable.h"
#include "collectables/CollectableStackPoint.h"
#include "collectables/PlayerCarrier.h"
#include "collectables/ZoneTimer.h"
#include "platform/core/Context.h"
#include "platform/base/Time.h"

NC_REGISTER(StackCollector, Component) {
  b.Field("collectableStackPoint", &StackCollector::collectableStackPoint);
  b.Field("collectableType", &StackCollector::collectableType);
  b.Field("activationDuration", &StackCollector::activationDuration);
}

void StackCollector::OnTriggerEnter(Collider& other) {
  if (!zone::IsPlayer(other)) return;
  _isActive = true;
  _time = activationDuration;
  _playerCarrier = zone::CarrierOf(other);
}

void StackCollector::OnTriggerExit(Collider& other) {
  if (zone::IsPlayer(other)) _isActive = false;
}

void StackCollector::Update() {
  if (!_isActive || _time <= 0) return;
  _time -= Ctx().time().deltaTime;
  // The pause is set, not added, so a long frame still moves one item: 0.02 s left minus a 0.05 s
  // frame gives -0.03, then 0.1.
  if (_time <= 0 && CheckItems()) _time = 0.1f;
}

bool StackCollector::CheckItems() {
  CollectableStackPoint* stack = collectableStackPoint.Get();
  PlayerCarrier* carrier = _playerCarrier.Get();
  // Room is checked before the carrier gives anything up, so an item never leaves the player
  // without a place to go.
  if (!stack || !carrier || !stack->CanCollect()) return false;
  bool isNull = true;
  Collectable* item = carrier->RemoveCollectable(collectableType, isNull);
  if (isNull || !item) return false;
  stack->AddCollectable(*item);
  return true;
}

void StackCollector::GetItem(Collectable& c) {
  if (CollectableStackPoint* stack = collectableStackPoint.Get()) stack->AddCollectable(c);
}
