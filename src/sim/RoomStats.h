// The simulator's view of the rooms: money and services per source for the report, and
// the rooms' invariants (lines fill from the front, arrived counts, one customer per place
// and one place per customer, a head with its token starting within one frame, no room
// that stops earning: a place held by a walk that never arrives, a finished customer's
// place kept, a source unpaid for minutes while a customer there holds its token).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Handle.h"
#include "rooms/RoomPlaces.h"

struct SimStats;

class RoomStats {
 public:
  static constexpr int kSources = 6;
  using Violation = std::function<void(const std::string&)>;

  // Counts every note and payment into `stats` from now on.
  void Attach(SimStats& stats);
  struct Room {  // a built room, as the level lists it
    const Component* component;
    const RoomPlaces* places;
  };
  struct Since {  // who has been in a state since when
    Handle who;
    double since = 0;
    bool reported = false;
  };

  // Every frame: the one-frame start rule and the stall watch.
  void AfterFrame(const Violation& violation);

  // A walk to a room's place longer than this never ends: the club is crossed in ~30 s,
  // and a crowd jam by the tables has been seen to hold a walker for 80 s.
  static constexpr double kWalkLimit = 180;
  // A finished customer's place is freed 1 s after its game or admission.
  static constexpr double kHandedOnLimit = 5;
  // A source where a customer holds its token (or sits watching) pays within seconds.
  static constexpr double kSilentLimit = 180;
  // The place and count rules, as often as the game's other invariants.
  void Check(const Violation& violation) const;

  // The report's "by_source" objects.
  static void AddToReport(const SimStats& stats, nlohmann::json& report);
  // Medians per source over the runs of a --runs summary.
  static void PrintSummary(const std::vector<nlohmann::json>& runs);

 private:
  std::map<Handle, uint64_t> _headReadySince;  // room -> first frame its ready head was seen
  void WatchStalls(const Violation& violation);

  SimStats* _stats = nullptr;
  // Kept between frames; each frame's view is rebuilt into the spare list.
  std::vector<RoomPlaces::PlaceView> _views;
  std::vector<Room> _rooms;  // this frame's rooms, listed once for both watches
  std::vector<Since> _walking, _walkingNext, _handedOn, _handedOnNext;
  std::array<double, kSources> _lastPaid{};
  std::array<double, kSources> _readySince{-1, -1, -1, -1, -1, -1};
  std::array<double, kSources> _tokenlessSince{-1, -1, -1, -1, -1, -1};
  std::array<bool, kSources> _silentReported{};
  std::array<int32_t, kSources> _servedThisMinute{};
  double _nextMinute = 60;
};
