// A zone that moves the player's items of one kind onto a drop stack, one per 0.1 s after
// `activationDuration`, while the player stands in it. A failed transfer stops the zone
// until the player leaves and enters again.
#pragma once
#include "game/CollectableType.h"
#include "platform/core/Component.h"

class Collectable;
class CollectableStackPoint;
class PlayerCarrier;

class StackCollector : public Component {
  NC_CLASS(StackCollector)
 public:
  Ref<CollectableStackPoint> collectableStackPoint;
  CollectableType collectableType = CollectableType::Beer;
  float activationDuration = 0.5f;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void Update() override;

  void GetItem(Collectable& collectable);
  bool isActive() const { return _isActive; }

 private:
  bool CheckItems();
  float _time = 0;
  Ref<PlayerCarrier> _playerCarrier;
  bool _isActive = false;
};
