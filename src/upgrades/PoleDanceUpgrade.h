// The pole-dance stage's upgrades: PoleDanceCapacity opens the next seat of `sitPoints`
// (its parent object shown), PoleDancerLevel raises the dancer's level (added to every
// payment); the effect plays at the dancer. The level step comes 0.75 s after the
// purchase. Slots: 0 capacityLevel, 1 dancerLevel. Designer actions: kind 1 at each dancer
// level, after saving (replayed at load).
#pragma once
#include <cstdint>

#include "upgrades/SeatUpgradable.h"

class PoleDanceController;

class PoleDanceUpgrade : public SeatUpgradable {
  NC_CLASS(PoleDanceUpgrade)
 public:
  Ref<PoleDanceController> poleDanceController;
  int32_t capacityLevel = 0;
  int32_t dancerLevel = 0;

  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override { return {UpgradeType::PoleDanceCapacity, UpgradeType::PoleDancerLevel}; }
  bool SlotType(size_t slot, UpgradeType& type) const override;
  Ref<Transform> dancer;

 protected:
  UpgradeType CapacityType() const override { return UpgradeType::PoleDanceCapacity; }
  int32_t CapacityLevel() const override { return capacityLevel; }
  void AddSeat(Transform& seat) override;
  void ReserveSeats(size_t places) override;
  int32_t RoomSeatCount() const override;
};
