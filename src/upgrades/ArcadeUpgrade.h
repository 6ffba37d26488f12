// The game room's upgrades: ArcadeCapacity opens the next line place of `sitPoints`,
// ArcadeLevel raises the room's level (added to every payment). Unlike the other areas
// the level step comes at once, with the tour. Slots: 0 capacityLevel, 1 gameRoomLevel.
// Designer actions: kind 1 at each room level (replayed at load), kind 2 at each seat.
#pragma once
#include <cstdint>

#include "upgrades/SeatUpgradable.h"

class GameRoomController;

class ArcadeUpgrade : public SeatUpgradable {
  NC_CLASS(ArcadeUpgrade)
 public:
  Ref<GameRoomController> gameRoomController;
  int32_t capacityLevel = 0;
  int32_t gameRoomLevel = 0;

  void Start() override;
  void SaveData() override;
  void LoadData() override;
  void UpgradeWithKey(UpgradeType upgradeType) override;
  std::vector<UpgradeType> OfferedTypes() const override { return {UpgradeType::ArcadeCapacity, UpgradeType::ArcadeLevel}; }
  bool SlotType(size_t slot, UpgradeType& type) const override;

 protected:
  UpgradeType CapacityType() const override { return UpgradeType::ArcadeCapacity; }
  int32_t CapacityLevel() const override { return capacityLevel; }
  void AddSeat(Transform& seat) override;
  void ReserveSeats(size_t places) override;
  int32_t RoomSeatCount() const override;
};
