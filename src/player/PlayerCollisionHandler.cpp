/*
 * Dispatches physics callbacks through maps from layer number to handler object, and moves items
 * from the world, producers and counters to the player's carrier. Awake builds the handlers and
 * maps; Start connects the character controller's hit callback, which arrives by a different route
 * from the trigger callbacks. A contact whose layer has no entry is ignored. The stay handler
 * keeps a gate that a counter pick-up closes for 0.25 s.
 */
#include "player/PlayerCollisionHandler.h"

#include "collectables/Collectable.h"
#include "collectables/CollectPoint.h"
#include "collectables/PlayerCarrier.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/schedule/Tween.h"
#include "player/PlayerController.h"
#include "production/CollectableProducer.h"

namespace Player::Collision_Handler {

namespace {
struct CollisionStatics {
  Event<> onMoneyCollected;
};

// Climbs from the object through its parents to the root and returns the nearest match, so a
// zone's collider may sit on a child of the object that holds the component.
template <class T>
T* InSelfOrAncestors(GameObject& o) {
  for (Transform* t = &o.transform(); t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}
}  // namespace

Event<>& CollectableTriggerEnter::OnMoneyCollected() { return Ctx().Statics<CollisionStatics>().onMoneyCollected; }

void CollectableTriggerEnter::TriggerEnter(Collider& hit, PlayerCollisionHandler& handler) {
  Collectable* item = hit.gameObject().GetComponent<Collectable>();
  PlayerCarrier* carrier = handler.playerCarrier.Get();
  if (!item) return;
  item->SetColliderEnabled(false);
  if (carrier) carrier->AddCollectable(*item);
}

void CollectableAreaHitHandler::TriggerStay(Collider& hit, PlayerCollisionHandler& handler) {
  // One gate serves both kinds of zone: after a pick-up at a counter, producers wait out the 0.25
  // s as well.
  if (!_canCollect) return;
  GameObject& o = hit.gameObject();
  if (o.CompareTag("CollectableProducer")) TryCollect(hit, handler);
  else if (o.CompareTag("CollectPoint")) TryCollectCollectPoint(hit, handler);
}

void CollectableAreaHitHandler::TryCollect(Collider& hit, PlayerCollisionHandler& handler) {
  CollectableProducer* producer = InSelfOrAncestors<CollectableProducer>(hit.gameObject());
  PlayerCarrier* carrier = handler.playerCarrier.Get();
  if (!producer || !carrier || !producer->HasCollectable()) return;
  // A full carrier is still offered money, and AddCollectable below decides whether it is
  // accepted. Other types stop here, before the item is taken out of the producer.
  if (!carrier->HasSpace() && producer->collectableType != CollectableType::Money) return;
  Collectable* item = producer->GetCollectable();
  // A refused item goes back where it was rather than belonging to nobody.
  if (item && !carrier->AddCollectable(*item)) producer->AddCollectable(*item, item->transform().position());
}

void CollectableAreaHitHandler::TryCollectCollectPoint(Collider& hit, PlayerCollisionHandler& handler) {
  CollectPoint* point = InSelfOrAncestors<CollectPoint>(hit.gameObject());
  PlayerCarrier* carrier = handler.playerCarrier.Get();
  if (!point || !carrier || !point->HasCollectable()) return;
  if (!carrier->HasSpace() && point->collectableType != CollectableType::Money) return;
  Collectable* item = point->GetCollectable();
  if (item && !carrier->AddCollectable(*item)) point->AddCollectable(*item);
  // The gate closes even when the item was refused and put back, so a refusal is retried after the
  // delay and not on the next physics step.
  _canCollect = false;
  // Bound to the handler's component, which owns this object: dropped with it.
  tween::DelayedCall(handler, 0.25f, [this] { _canCollect = true; }, tween::TimeBase::Unscaled);
}

NC_REGISTER(PlayerCollisionHandler, Component) {
  b.Field("playerController", &PlayerCollisionHandler::playerController);
  b.Field("playerCarrier", &PlayerCollisionHandler::playerCarrier);
}

void PlayerCollisionHandler::Awake() { CreateColliderHits(); }

void PlayerCollisionHandler::Start() {
  PlayerController* pc = playerController.Get();
  CharacterController* cc = pc ? pc->characterController.Get() : nullptr;
  if (!cc) return;
  Ref<PlayerCollisionHandler> self = this;
  cc->OnColliderHit = [self](const ControllerColliderHit& hit) {
    if (PlayerCollisionHandler* h = self.Get()) h->OnControllerColliderHit(hit);
  };
}

void PlayerCollisionHandler::CreateColliderHits() {
  // There are two separate area handlers: this one receives entries, which it ignores, and the one
  // below receives stays, so it is the latter's gate that opens and closes.
  _collectableAreaHitHandler = std::make_unique<CollectableAreaHitHandler>();
  // Qualified because inside this class the bare name means the layer constant 9, not the type.
  _collectableTriggerEnter = std::make_unique<Collision_Handler::CollectableTriggerEnter>();
  _collectableAreaTriggerStay_owned = std::make_unique<CollectableAreaHitHandler>();
  _collectableAreaTriggerStay = _collectableAreaTriggerStay_owned.get();
  // The maps hold plain pointers to objects owned by the unique_ptrs above, so replacing a handler
  // means refilling its map entry too.
  _triggerEnters = {{CollectableAreaHit, _collectableAreaHitHandler.get()},
                    {CollectableTriggerEnter, _collectableTriggerEnter.get()}};
  _triggerStays = {{CollectableAreaHit, _collectableAreaTriggerStay}};
  // Left empty: exits and controller hits are looked up but reach no handler until one is
  // registered here.
  _colliderHits.clear();
  _triggerExits.clear();
}

void PlayerCollisionHandler::OnTriggerEnter(Collider& other) {
  auto it = _triggerEnters.find(other.gameObject().layer);
  if (it != _triggerEnters.end()) it->second->TriggerEnter(other, *this);
}

void PlayerCollisionHandler::OnTriggerStay(Collider& other) {
  auto it = _triggerStays.find(other.gameObject().layer);
  if (it != _triggerStays.end()) it->second->TriggerStay(other, *this);
}

void PlayerCollisionHandler::OnTriggerExit(Collider& other) {
  auto it = _triggerExits.find(other.gameObject().layer);
  if (it != _triggerExits.end()) it->second->TriggerExit(other, *this);
}

void PlayerCollisionHandler::OnControllerColliderHit(const ControllerColliderHit& hit) {
  Collider* c = hit.collider.Get();
  if (!c) return;
  auto it = _colliderHits.find(c->gameObject().layer);
  if (it != _colliderHits.end()) it->second->Hit(hit, *this);
}

}  // namespace Player::Collision_Handler
