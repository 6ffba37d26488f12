// The player's upgrades: PlayerCapacity adds a row to the carried stack, PlayerSpeed
// raises the walking speed multiplier to 1 + 0.075 x level; both play the upgrade
// animation. Slots: 0 carrySizeLevel, 1 moveSpeedLevel. No designer actions.
#pragma once
#include <cstdint>

#include "upgrades/Upgradable.h"

class PlayerAnimationController;
class PlayerCarrier;
class PlayerController;

class PlayerUpgrade : public Upgradable {
  NC_CLASS(PlayerUpgrade)
 public:
  Ref<PlayerCarrier> playerCarrier;
  Ref<PlayerController> playerController;
  Ref<PlayerAnimationController> playerAnimationController;
  int32_t carrySizeLevel = 0;
  int32_t moveSpeedLevel = 0;

  void Awake() override;
  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override {
    return {UpgradeType::PlayerCapacity, UpgradeType::PlayerSpeed};
  }
  bool SlotType(size_t slot, UpgradeType& type) const override {
    if (slot > 1) return false;
    type = slot == 0 ? UpgradeType::PlayerCapacity : UpgradeType::PlayerSpeed;
    return true;
  }
};
