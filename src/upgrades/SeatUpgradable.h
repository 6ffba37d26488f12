// The shared part of the members that add seats (game room, tables, dance floor line,
// pole-dance stage): `sitPoints` in unlock order, opened one per capacity level. At load
// the first min(level, seats) open in list order; a purchase opens the next one. Past the
// end of the list a purchase raises the level in memory only: nothing is shown or saved,
// so the panel keeps the old price (content checks keep price lists within the seats).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "upgrades/Upgradable.h"

class SeatUpgradable : public Upgradable {
  NC_CLASS(SeatUpgradable)
 public:
  std::vector<Ref<Transform>> sitPoints;

  int32_t SeatCount(UpgradeType type) const override;
  std::string SeatProblem() const override;
  int32_t seatsOpened() const { return _opened; }

  // The room takes the places of every seat it can open, with its building.
  void Awake() override;

 protected:
  virtual UpgradeType CapacityType() const = 0;
  virtual int32_t CapacityLevel() const = 0;
  virtual bool ShowsSeatParents() const { return true; }
  virtual void AddSeat(Transform& seat) = 0;  // the room's AddSitPoint
  virtual int32_t RoomSeatCount() const = 0;  // the places the room has now
  virtual void ReserveSeats(size_t places) = 0;  // the room's ReservePlaces

  // At load: opens the first min(level, seats) seats.
  void OpenSeats(int32_t level);
  // On purchase: raises `level` and opens seat `level - 1`; false (level raised in memory
  // only) when the list has no such seat. `at` receives the seat's position.
  bool OpenNextSeat(int32_t& level, Vec3& at);

 private:
  void Open(Transform& seat);
  int32_t _opened = 0;
  int32_t _contentSeats = -1;  // the room's places before any were opened here
};
