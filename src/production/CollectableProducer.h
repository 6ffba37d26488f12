// A small stack of items of one kind beside a table or an attraction: customers' money
// lands here (on request) or items appear on a timer; the player empties it by standing
// in its zone.
#pragma once
#include <cstdint>
#include <vector>

#include "game/CollectableType.h"
#include "platform/schedule/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Collectable;

class CollectableProducer : public Component {
  NC_CLASS(CollectableProducer)
 public:
  Ref<Transform> stackPoint;
  Ref<Transform> createPoint;
  AnimationCurve yCurve;
  int32_t maxSize = 10;
  bool is3D = false;
  int32_t rowCount = 1;
  int32_t columnCount = 1;
  float offset = 0;
  bool isCustomProduce = true;
  float productionDuration = 1;
  CollectableType collectableType = CollectableType::Money;

  void Awake() override;
  void Start() override;
  void Update() override;

  bool ProduceCollectable(const Vec3& createPosition);
  bool ProduceCollectable();
  bool AddCollectable(Collectable& collectable, const Vec3& createPosition);
  bool HasCollectable() const { return !_collectables.empty(); }
  // The newest item, off the stack; nullptr when empty (callers test first).
  Collectable* GetCollectable();
  int Count() const { return int(_collectables.size()); }

 private:
  void ReserveStack();
  Transform& StackPoint() const;
  float _time = 0;
  std::vector<Ref<Collectable>> _collectables;
  Vec3 _startScale{1, 1, 1};
};
