// Routes the player's contacts by the other object's physics layer to small handler
// objects: loose items (layer Collectable) are picked up on entry; counters and producers
// (layer CollectingArea) give items while the player stays in their zone. Every other
// zone listens to its own trigger volume.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "game/Event.h"
#include "platform/core/Component.h"

class Collider;
class PlayerCarrier;
class PlayerController;
struct ControllerColliderHit;

namespace Player::Collision_Handler {

class PlayerCollisionHandler;

class ITriggerEnter {
 public:
  virtual ~ITriggerEnter() = default;
  virtual void TriggerEnter(Collider& hit, PlayerCollisionHandler& playerCollisionHandler) = 0;
};
class ITriggerStay {
 public:
  virtual ~ITriggerStay() = default;
  virtual void TriggerStay(Collider& hit, PlayerCollisionHandler& playerCollisionHandler) = 0;
};
class ITriggerExit {
 public:
  virtual ~ITriggerExit() = default;
  virtual void TriggerExit(Collider& hit, PlayerCollisionHandler& playerCollisionHandler) = 0;
};
class IColliderHit {
 public:
  virtual ~IColliderHit() = default;
  virtual void Hit(const ControllerColliderHit& hit, PlayerCollisionHandler& playerCollisionHandler) = 0;
};

// Loose items: disable the item's collider and offer it to the carrier.
class CollectableTriggerEnter : public ITriggerEnter {
 public:
  static Event<>& OnMoneyCollected();  // class-level; nothing in the game raises it
  void TriggerEnter(Collider& hit, PlayerCollisionHandler& playerCollisionHandler) override;
};

// Counters (one item per 0.25 s) and producers (one per physics step while the gate is open).
class CollectableAreaHitHandler : public ITriggerEnter, public ITriggerStay, public IColliderHit {
 public:
  void TriggerEnter(Collider&, PlayerCollisionHandler&) override {}
  void Hit(const ControllerColliderHit&, PlayerCollisionHandler&) override {}
  void TriggerStay(Collider& hit, PlayerCollisionHandler& playerCollisionHandler) override;
  static void TryCollect(Collider& hit, PlayerCollisionHandler& playerCollisionHandler);
  void TryCollectCollectPoint(Collider& hit, PlayerCollisionHandler& playerCollisionHandler);
  bool canCollect() const { return _canCollect; }

 private:
  bool _canCollect = true;
};

class PlayerCollisionHandler : public Component {
  NC_CLASS(PlayerCollisionHandler)
 public:
  static constexpr int32_t CollectableAreaHit = 13;       // LayerIndex CollectingArea
  static constexpr int32_t CollectableTriggerEnter = 9;   // LayerIndex Collectable

  Ref<PlayerController> playerController;
  Ref<PlayerCarrier> playerCarrier;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnControllerColliderHit(const ControllerColliderHit& hit);

  void CreateColliderHits();
  CollectableAreaHitHandler* stayHandler() const { return _collectableAreaTriggerStay; }

 private:
  std::map<int32_t, IColliderHit*> _colliderHits;
  std::map<int32_t, ITriggerEnter*> _triggerEnters;
  std::map<int32_t, ITriggerStay*> _triggerStays;
  std::map<int32_t, ITriggerExit*> _triggerExits;
  std::unique_ptr<CollectableAreaHitHandler> _collectableAreaHitHandler;
  std::unique_ptr<Collision_Handler::CollectableTriggerEnter> _collectableTriggerEnter;
  std::unique_ptr<CollectableAreaHitHandler> _collectableAreaTriggerStay_owned;
  CollectableAreaHitHandler* _collectableAreaTriggerStay = nullptr;
};

}  // namespace Player::Collision_Handler
