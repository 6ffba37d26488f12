// The blackjack table's upgrades: BlackjackCapacity opens the next seat of `sitPoints`
// (its parent object shown), BlackjackLevel raises the table's level. The level step
// comes 0.75 s after the purchase. Slots: 0 capacityLevel, 1 blackJackLevel. Designer
// actions: kind 1 at each table level (replayed at load).
#pragma once
#include <cstdint>

#include "upgrades/SeatUpgradable.h"

class BlackJackController;

class BlackJackUpgrade : public SeatUpgradable {
  NC_CLASS(BlackJackUpgrade)
 public:
  Ref<BlackJackController> blackJackController;
  int32_t capacityLevel = 0;
  int32_t blackJackLevel = 0;

  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override { return {UpgradeType::BlackjackCapacity, UpgradeType::BlackjackLevel}; }
  bool SlotType(size_t slot, UpgradeType& type) const override;

 protected:
  UpgradeType CapacityType() const override { return UpgradeType::BlackjackCapacity; }
  int32_t CapacityLevel() const override { return capacityLevel; }
  void AddSeat(Transform& seat) override;
  void ReserveSeats(size_t places) override;
  int32_t RoomSeatCount() const override;
};
