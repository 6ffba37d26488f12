// One step of a customer's visit, authored inside a mission bundle. A customer runs its
// own copies (see Copy), so a room may change a copy's delay without touching the bundle.
#pragma once
#include <vector>

#include "building/BuildableArea.h"
#include "game/MissionType.h"
#include "platform/base/Handle.h"

class Transform;

struct CustomerMission {
  using MissionType = ::MissionType;

  MissionType missionType = MissionType::Move;
  // Pause between this mission's end and the next one's start; -1: arriving does not end
  // it (a room ends it). Also the drinking time of a Demand and the watching time of a
  // pole-dance seat.
  float delay = 0;
  Ref<Transform> destination;  // Move: the authored target; seat missions: the claimed seat
  std::vector<BuildableArea::RequestedItem> requestedItems;

  // A customer's copy: type, delay and destination; the requested items start empty
  // (a Demand's drink is drawn when the customer is spawned).
  static CustomerMission Copy(const CustomerMission& source);
  static const RecordInfo& StaticRecord();
};
