// A waiter's speed upgrade, one type per kind of waiter: Drink DrinkWaiterSpeed, Chip
// ChipWaiterSpeed, Ticket TicketWaiterSpeed; each level adds 10 % of the waiter's base
// speed and plays its upgrade animation. Every waiter of the kind rises with one purchase,
// each saving under its own object's name. Slots: 0 carrySizeLevel (saved and applied to
// the carried rows, never raised by a purchase), 1 moveSpeedLevel. No designer actions.
#pragma once
#include <cstdint>

#include "staff/WaiterType.h"
#include "upgrades/Upgradable.h"

class WaiterAnimationController;
class WaiterCarry;
class WaiterMoveController;

class WaiterUpgrade : public Upgradable {
  NC_CLASS(WaiterUpgrade)
 public:
  Ref<WaiterCarry> playerCarrier;
  Ref<WaiterMoveController> waiterMoveController;
  Ref<WaiterAnimationController> waiterAnimationController;
  WaiterType waiterType = WaiterType::Drink;
  int32_t carrySizeLevel = 0;
  int32_t moveSpeedLevel = 0;

  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override;
  bool SlotType(size_t slot, UpgradeType& type) const override;

 private:
  bool SpeedType(UpgradeType& type) const;  // false for a kind that has none
};
