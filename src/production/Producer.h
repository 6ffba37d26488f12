// A generic timed producer: every baseProductionRate x productionRateMultiplier seconds it
// spawns `product` at creationPoint and flies it to deliveryPoint, above its collecting
// area, while the area has room. Its products tell it every change of holder and their
// destruction, which is how it knows how many lie in the area and how many a carrier holds.
#pragma once
#include <cstdint>

#include "collectables/CollectableHolder.h"
#include "platform/core/Component.h"
#include "platform/schedule/AnimationCurve.h"
#include "platform/schedule/Scheduler.h"

class CollectingArea;
class PlayerActivatedObject;

class Producer : public Component {
  NC_CLASS(Producer)
 public:
  Ref<GameObject> product;  // template carrying a Collectable
  Ref<Transform> creationPoint;
  Ref<Transform> deliveryPoint;
  Ref<CollectingArea> collectingArea;
  bool isGenerationActive = true;
  float baseProductionRate = 1;
  float productionRateMultiplier = 1;
  bool isAutoStart = true;
  float productPlacementSpeedMultiplier = 1;
  AnimationCurve productPlacementCurveXZ;
  AnimationCurve productPlacementCurveY;
  AnimationCurve rotationCurve;
  Ref<PlayerActivatedObject> playerActivatedObject;  // not read

  void Start() override;
  void OnEnable() override;

  void StartProduction();
  void StopProduction();
  void SpawnProduct();
  bool CheckIfShouldSpawn() const;
  // The two notifications a product sends (Collectable).
  void OnCollectablePlaced(CollectableHolder previousCollectableHolder, CollectableHolder collectableHolder);
  void OnCollectableDestroyed(CollectableHolder collectableHolder);
  void MultiplySpeed(float percent) { productionRateMultiplier *= percent; }
  void IncreaseSpeed(float amount) { productionRateMultiplier += amount; }

  bool isGenerating() const { return _isGenerating; }
  int32_t aliveObjectCount() const { return _aliveObjectCount; }
  int32_t placedOnBagObjectCount() const { return _placedOnBagObjectCount; }
  int32_t placedOnAreaObjectCount() const { return _placedOnAreaObjectCount; }
  Transform* products() const;

 private:
  void EnsureContainer();
  bool _isGenerating = false;
  Scheduler::CallHandle _repeat;
  Ref<GameObject> _products;
  int32_t _aliveObjectCount = 0;
  int32_t _placedOnBagObjectCount = 0;
  int32_t _placedOnAreaObjectCount = 0;
};
