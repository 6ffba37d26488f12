// What an item tells the producer that spawned it: every change of holder made through
// PlaceCollectableOn, and its own destruction. The generic producers implement it.
#pragma once
#include "collectables/CollectableHolder.h"

class ICollectableProducer {
 public:
  virtual ~ICollectableProducer() = default;
  virtual void OnCollectablePlaced(CollectableHolder previous, CollectableHolder next) = 0;
  virtual void OnCollectableDestroyed(CollectableHolder holder) = 0;
};
