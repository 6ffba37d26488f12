// One item the player and the staff move around: a kind, a box, a collider and a record
// of who holds it. Items come from their kind's pool and go back to it when consumed.
#pragma once
#include "platform/core/Bounds.h"
#include "collectables/CollectableHolder.h"
#include "platform/core/Component.h"
#include "platform/schedule/Sequence.h"  // the placement sequence handle

class Collider;
class PlayerCarrier;
class Producer;

class Collectable : public Component {
  NC_CLASS(Collectable)
 public:
  // Settings.
  CollectableType collectableType = CollectableType::Money;
  Ref<Collider> collider;

  // Run-time state.
  Bounds bounds;
  Vec3 localPosition{0, 0, 0};        // slot last assigned by a holder
  Ref<Producer> producer;             // the generic producer that spawned it, or none
  Sequence placementSequence;         // the slot tween of the current holder, or none
  CollectableHolder placedOn = CollectableHolder::None;

  void Start() override;
  void OnDestroy() override;

  void RecalculateBounds();
  void PlaceCollectableOn(PlayerCarrier& carrier);
  // The collecting area (CollectingArea) and the waiter's carry (Waiter) hand over their
  // own transform and holder value. Other holder values are recorded directly.
  void PlaceCollectableOn(Transform& holder, CollectableHolder value);
  // For holders that record themselves without re-parenting or telling the producer
  // (a counter, a bartender, a drinking customer): stops the old holder's tweens first.
  void TakeOver(CollectableHolder value);
  void DestroyItself();

  void SetColliderEnabled(bool on);
  bool IsColliderEnabled() const;
  // Stops every tween moving or scaling this item (slot moves, flights, pops).
  void KillTweens();

};

// A money note; no behaviour of its own.
class Gold : public Collectable {
  NC_CLASS(Gold)
};
