// A drop stack that a StackCollector fills from the player's carrier. It only fills.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

class Collectable;

class CollectableStackPoint : public Component {
  NC_CLASS(CollectableStackPoint)
 public:
  Ref<Transform> stackPoint;
  int32_t maxSize = 10;
  bool is3D = false;
  int32_t rowCount = 1;
  int32_t columnCount = 1;
  float offset = 0;

  void Start() override;

  bool AddCollectable(Collectable& collectable);
  bool CanCollect() const { return Count() < maxSize; }
  int Count() const { return int(_collectables.size()); }

 private:
  std::vector<Ref<Collectable>> _collectables;
};
