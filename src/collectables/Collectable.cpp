/*
 * Moves an item between holders and finally back to its kind's pool. Each handover stops the
 * running tweens first and then records the new holder. A producer that spawned the item hears of
 * placements and of its destruction, and the pool lookup goes through the manager.
 */
#include "collectables/Collectable.h"

#include "collectables/BoundCalculator.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectablePool.h"
#include "collectables/PlayerCarrier.h"
#include "platform/physics/Collider.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/schedule/Scheduler.h"
#include "production/Producer.h"

NC_REGISTER(Collectable, Component) {
  b.Field("collectableType", &Collectable::collectableType);
  b.Field("collider", &Collectable::collider);
}
NC_REGISTER(Gold, Collectable) {}

void Collectable::Start() {
  // Copies the box the manager measured once per kind, so starting an item walks no renderers;
  // with no manager the box keeps its default.
  if (CollectableManager* m = CollectableManager::Instance()) bounds = m->GetPredefinedBounds(collectableType);
}

void Collectable::OnDestroy() {
  // Passes on the last holder, so the producer can tell where the item was when it went.
  if (Producer* p = producer.Get()) p->OnCollectableDestroyed(placedOn);
}

void Collectable::RecalculateBounds() { bounds = BoundCalculator::GetBounds(gameObject()); }

void Collectable::PlaceCollectableOn(PlayerCarrier& carrier) {
  PlaceCollectableOn(carrier.transform(), CollectableHolder::PlayerCarrier);
}

// Every change of holder stops the old holder's tweens, not only the recorded placement
// sequence: a counter's slot tween still running would otherwise drag the item around
// under its new holder.
void Collectable::PlaceCollectableOn(Transform& holder, CollectableHolder value) {
  KillTweens();
  transform().SetParent(&holder, true);
  // Must run before placedOn is overwritten, since the producer is given both the old and the new
  // holder.
  if (Producer* p = producer.Get()) p->OnCollectablePlaced(placedOn, value);
  placedOn = value;
}

void Collectable::TakeOver(CollectableHolder value) {
  KillTweens();
  placedOn = value;
}

void Collectable::DestroyItself() {
  placementSequence.Kill(false);
  CollectableManager* m = CollectableManager::Instance();
  CollectablePool* pool = m ? m->PoolOf(collectableType) : nullptr;
  if (!pool) {
    Ctx().log().Error("No pool for collectable type " + std::to_string(int(collectableType)) + " (" +
                      gameObject().Path() + ")");
    // Without a pool the item stays as it is, still active and with its holder unchanged.
    return;
  }
  pool->SendToPool(*this, true);
}

void Collectable::SetColliderEnabled(bool on) {
  if (Collider* c = collider.Get()) c->SetEnabled(on);
}

bool Collectable::IsColliderEnabled() const {
  Collider* c = collider.Get();
  // An item without a collider reads as disabled.
  return c && c->enabled();
}

void Collectable::KillTweens() {
  placementSequence.Kill(false);
  Ctx().scheduler().KillTweensOf(gameObject(), false);  // its transform's tweens too
}
