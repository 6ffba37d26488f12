// A zone that throws the player's top item away, one per 0.1 s after `activationDuration`,
// while the player stands in it; an empty carrier stops it until the player re-enters.
#pragma once
#include "platform/core/Component.h"

class Collectable;
class PlayerCarrier;

class TrashCan : public Component {
  NC_CLASS(TrashCan)
 public:
  float activationDuration = 0.5f;
  Ref<Transform> killPoint;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void Update() override;

  // Shrinks the item and flies it to killPoint, then hands it back to its pool.
  void GetItem(Collectable& collectable);
  bool isActive() const { return _isActive; }

 private:
  bool CheckItems();
  float _time = 0;
  Ref<PlayerCarrier> _playerCarrier;
  bool _isActive = false;
};
