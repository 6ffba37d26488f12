// Saved global tuning multipliers and the player-upgrade index.
#pragma once
#include <cstdint>

#include "save/SaveData.h"

class DataManager : public Save::SaveData {
  NC_CLASS(DataManager)
 public:
  static DataManager* Instance();

  float playerMoveSpeedGlobalMultiplier = 1;
  float productionRateGlobalMultiplier = 1;
  int32_t upgradeIndex = 0;

  void Awake() override;  // loads the fields, then publishes the instance
};
