// The foosball table's upgrades: FoosballCapacity opens the next place of `sitPoints`
// (a standing place: its parent object is left as it is), FoosballLevel raises the table's
// level. The level step comes 0.75 s after the purchase. Slots: 0 capacityLevel,
// 1 foosballLevel. Designer actions: kind 1 at each table level (replayed at load).
#pragma once
#include <cstdint>

#include "upgrades/SeatUpgradable.h"

class FoosballController;

class FoosballUpgrade : public SeatUpgradable {
  NC_CLASS(FoosballUpgrade)
 public:
  Ref<FoosballController> foosballController;
  int32_t capacityLevel = 0;
  int32_t foosballLevel = 0;

  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override { return {UpgradeType::FoosballCapacity, UpgradeType::FoosballLevel}; }
  bool SlotType(size_t slot, UpgradeType& type) const override;

 protected:
  UpgradeType CapacityType() const override { return UpgradeType::FoosballCapacity; }
  int32_t CapacityLevel() const override { return capacityLevel; }
  bool ShowsSeatParents() const override { return false; }
  void AddSeat(Transform& seat) override;
  void ReserveSeats(size_t places) override;
  int32_t RoomSeatCount() const override;
};
