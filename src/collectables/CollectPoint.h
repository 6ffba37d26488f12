// A counter: a bartender or a ticket machine stacks its products here; the player and the
// waiters take them, newest first.
#pragma once
#include <cstdint>
#include <vector>

#include "game/CollectableType.h"
#include "game/Event.h"
#include "platform/core/Component.h"

class Collectable;

class CollectPoint : public Component {
  NC_CLASS(CollectPoint)
 public:
  CollectableType collectableType = CollectableType::Beer;
  Event<> OnCollectableRemoved;  // an item was taken or the capacity changed
  Ref<Transform> stackPoint;
  int32_t maxSize = 6;
  bool is3D = false;
  int32_t rowCount = 1;
  int32_t columnCount = 1;
  float offset = 0;

  void Awake() override;

  bool AddCollectable(Collectable& collectable);
  bool HasCollectable() const { return Count() > 0; }
  bool HasSpace() const { return Count() < maxSize; }
  // The newest item, off the counter; nullptr when it is empty (callers test first).
  Collectable* GetCollectable();
  void UpdateMaxSize(int32_t collectPointRow);
  // Room for `levels` raises of the limit above the content's (the most its stack upgrade
  // sells), made with the building instead of in the frame of a purchase.
  void ReserveRaises(int32_t levels);
  int Count() const { return int(_collectables.size()); }
  int32_t contentMaxSize() const { return _maxSize; }

 private:
  void ReserveStack();
  void Prune();
  int32_t Largest() const;
  int32_t _maxSize = 0;
  int32_t _raises = 0;
  std::vector<Ref<Collectable>> _collectables;
};
