// Each time it is enabled, lengthens its producer's interval: the multiplier grows by
// `speedIncrease` (it takes effect at the producer's next StartProduction).
#pragma once
#include "platform/core/Component.h"

class Producer;

class SpeedUpgrade : public Component {
  NC_CLASS(SpeedUpgrade)
 public:
  float speedIncrease = 0;
  Ref<Producer> targetProducer;

  void OnEnable() override;
};
