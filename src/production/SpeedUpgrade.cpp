/*
 * Adds speedIncrease to the target producer's productionRateMultiplier on every enable; disabling
 * does not take it back.
 */
#include "production/SpeedUpgrade.h"

#include "production/Producer.h"

NC_REGISTER(SpeedUpgrade, Component) {
  b.Field("speedIncrease", &SpeedUpgrade::speedIncrease);
  b.Field("targetProducer", &SpeedUpgrade::targetProducer);
}

void SpeedUpgrade::OnEnable() {
  if (Producer* p = targetProducer.Get()) p->productionRateMultiplier += speedIncrease;
}
