/*
 * Opens a room's extra seats one after another and keeps count of them, so that the result can be
 * checked against the capacity level. Derived members supply the level and the calls into their
 * room. Loading and purchasing both go through Open, which keeps the count in step with the seats
 * handed over.
 */
#include "upgrades/SeatUpgradable.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

NC_REGISTER(SeatUpgradable, Upgradable) {
  b.Field("sitPoints", &SeatUpgradable::sitPoints);
  b.Validate([](const Component& c, const auto& error) {
    auto& u = static_cast<const SeatUpgradable&>(c);
    for (size_t i = 0; i < u.sitPoints.size(); ++i)
      if (!u.sitPoints[i]) error("sitPoints/" + std::to_string(i), "an empty seat would stop the seats there");
  });
}

int32_t SeatUpgradable::SeatCount(UpgradeType type) const {
  return type == CapacityType() ? int32_t(sitPoints.size()) : -1;
}

void SeatUpgradable::Awake() {
  Upgradable::Awake();
  // Room for the seats already there plus the whole list, whatever the saved level: 4 present and
  // 3 listed reserve 7.
  ReserveSeats(size_t(std::max(RoomSeatCount(), 0)) + sitPoints.size());
}

void SeatUpgradable::Open(Transform& seat) {
  // Must be read before AddSeat, or the first opened seat would be counted as one of the room's
  // own; -1 marks it as not yet taken.
  if (_contentSeats < 0) _contentSeats = RoomSeatCount();
  if (ShowsSeatParents())
    if (Transform* p = seat.parent()) p->gameObject().SetActive(true);
  AddSeat(seat);
  ++_opened;
}

void SeatUpgradable::OpenSeats(int32_t level) {
  // Taken here as well, so the starting count is known even when level 0 opens nothing.
  if (_contentSeats < 0) _contentSeats = RoomSeatCount();
  size_t n = std::min(sitPoints.size(), size_t(std::max(level, 0)));
  for (size_t i = 0; i < n; ++i)
    if (Transform* seat = sitPoints[i].Get()) Open(*seat);
}

bool SeatUpgradable::OpenNextSeat(int32_t& level, Vec3& at) {
  // The old level is the index of the next seat: level 2 opens sitPoints[2] and becomes 3.
  size_t i = size_t(std::max(level, 0));
  ++level;
  if (sitPoints.size() < i + 1) return false;
  Transform* seat = sitPoints[i].Get();
  if (!seat) return false;
  Open(*seat);
  at = seat->position();
  return true;
}

std::string SeatUpgradable::SeatProblem() const {
  // With 5 seats, level 3 expects 3 opened and level 7 expects 5, since levels past the list open
  // nothing.
  int32_t expected = std::min(int32_t(sitPoints.size()), std::max(CapacityLevel(), 0));
  if (_opened != expected)
    return std::to_string(_opened) + " seats opened for capacity level " + std::to_string(CapacityLevel()) + " (expected " +
           std::to_string(expected) + ")";
  if (_contentSeats >= 0 && RoomSeatCount() != _contentSeats + _opened)
    return "the room has " + std::to_string(RoomSeatCount()) + " places, not its " + std::to_string(_contentSeats) +
           " plus the " + std::to_string(_opened) + " opened";
  for (int32_t i = 0; ShowsSeatParents() && i < _opened; ++i)
    if (Transform* seat = sitPoints[size_t(i)].Get(); seat && seat->parent() && !seat->parent()->gameObject().activeSelf())
      return "opened seat " + std::to_string(i) + " is not shown";
  return {};
}
