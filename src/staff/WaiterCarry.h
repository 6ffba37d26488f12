// A waiter's carried stack: the player's carrier layout (columns of `rowCount` behind the
// waiter) without money. Items carried here record the holder Waiter.
#pragma once
#include <cstdint>

#include "collectables/CarryLayout.h"
#include "game/CollectableType.h"
#include "game/Event.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "platform/schedule/AnimationCurve.h"

class Collectable;
class PlayerCarrySave;

class WaiterCarry : public Component {
  NC_CLASS(WaiterCarry)
 public:
  AnimationCurve yCurve;
  Ref<PlayerCarrySave> playerCarrySave;
  Event<int32_t> OnCarryCountChanged;
  float duration = 0.3f;
  int32_t columnCount = 3;
  int32_t rowCount = 15;
  float collectableOffset = 0.06f;
  float columnDistance = 0.1f;

  void Awake() override;
  void Start() override;

  void AddCollectable(Collectable& collectable);
  void RemoveCollectable(Collectable& collectable);
  Collectable* RemoveCollectableLast(bool& isNull);
  bool HasSpace() const { return CarriedCount() < _layout.capacity(); }
  void UpdateCarrySize(int32_t carrySizeLevel);
  void IncreaseRows();
  void UpdateCollectables() { MoveCollectables(); }
  void UpdateCollectablesNoAnimation() { MoveCollectables(); }
  void MoveCollectables();
  void MoveCollectable(Collectable& collectable, int index, bool isStaticMove);
  void MoveToLocalPosition(Collectable& collectable, const Vec3& targetPosition, float countedDuration,
                           bool isStaticMove);

  int CarriedCount() const;
  Collectable* Top() const;  // the newest carried item, or nullptr
  bool Holds(const Collectable& collectable) const;
  int32_t capacity() const { return _layout.capacity(); }

 private:
  void ReserveCarry();
  CarryLayout _layout;  // the player's carrier's, with this carrier's counts
};
