// Sells a fixed list of player upgrades through a pay zone: at each of the zone's time
// stops the next entry of `upgrades` is bought ("bag1": one more carried column, "mount1":
// the mount model and a doubled global move multiplier). The position in the list is the
// saved DataManager.upgradeIndex. Bought effects are applied again at start, because only
// the index is saved: without that a restart would take back what the player bought.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

class Image;
class PlayerActivatedObject;
class PlayerController;
class Upgrade;

class Upgrader : public Component {
  NC_CLASS(Upgrader)
 public:
  Ref<PlayerController> playerController;
  std::vector<Ref<Upgrade>> upgrades;
  Ref<Image> costImage;
  Ref<Image> upgradeImage;
  Ref<::PlayerActivatedObject> PlayerActivatedObject;  // the pay zone that sells

  void Start() override;

  void SetUpgradeUI();
  void BuyUpgrades(int32_t timeStopIndex);
  bool PerformNextUpgrade();

 private:
  void ReapplyBought();
};
