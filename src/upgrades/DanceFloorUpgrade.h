// The dance floor's upgrades: DanceAreaCapacity opens the next waiting place of
// `sitPoints` (its parent object shown), DanceAreaLevel raises the floor's level. The level
// step comes 0.75 s after the purchase. Slots: 0 waitAreaCapacityLevel, 1 danceAreaLevel,
// 2 danceAreaCapacityLevel (written once, from content, on the first load). Designer
// actions: kind 1 at each waiting-place level, kind 2 at each floor level; both replayed
// at load, so a restart shows what the purchases showed.
#pragma once
#include <cstdint>

#include "upgrades/SeatUpgradable.h"

class DanceFloorController;

class DanceFloorUpgrade : public SeatUpgradable {
  NC_CLASS(DanceFloorUpgrade)
 public:
  Ref<DanceFloorController> danceFloorController;
  int32_t waitAreaCapacityLevel = 0;
  int32_t danceAreaLevel = 0;
  int32_t danceAreaCapacityLevel = 0;

  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override {
    return {UpgradeType::DanceAreaCapacity, UpgradeType::DanceAreaLevel};
  }
  bool SlotType(size_t slot, UpgradeType& type) const override;

 protected:
  UpgradeType CapacityType() const override { return UpgradeType::DanceAreaCapacity; }
  int32_t CapacityLevel() const override { return waitAreaCapacityLevel; }
  void AddSeat(Transform& seat) override;
  void ReserveSeats(size_t places) override;
  int32_t RoomSeatCount() const override;
};
