// The game as the simulator sees it: loads the club, drives the bot, observes events
// for the trace and the report, and checks the invariants.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Handle.h"
#include "sim/RoomStats.h"

class Bot;
class BuildableArea;
class CustomerSpawnController;
class PlayerCarrier;
class StaffStats;
class Context;
class Trace;
class UpgradeLedger;
struct SimOptions;
struct SimStats;
struct SimSnapshot;

class SimGame {
 public:
  SimGame(Context& ctx, const SimOptions& options, Trace& trace, SimStats& stats);
  ~SimGame();
  static bool StoresUsable(Context& ctx);  // prints why not
  bool Load();          // false: content invalid (problems printed)
  void BeforeFrame();   // the bot feeds input
  void AfterFrame();    // observation and invariant checks
  void Finish();        // end-of-run snapshot
  SimSnapshot Snapshot() const;  // money, playtime and pads as they stand
  // This frame built a pad or rebuilt the navigation mesh (not a steady frame).
  bool BuiltThisFrame() const { return _builtThisFrame; }
  bool menuShown() const { return _menuShown; }

 private:
  void Event(const std::string& name, const std::string& fields = "");
  int64_t Balance() const;
  void CheckInvariants();
  void RecordBuiltPads();
  int PadsBuilt() const;
  Context& _ctx;
  const SimOptions& _options;
  Trace& _trace;
  SimStats& _stats;
  std::unique_ptr<Bot> _bot;
  std::unique_ptr<StaffStats> _staff;
  std::string _lastActivity;
  size_t _analyticsSeen = 0;
  double _nextSample = 0;
  double _nextMinute = 60;
  int64_t _earnedAtMinute = 0;
  Ref<PlayerCarrier> _carrier;
  struct PadSeen {
    Ref<BuildableArea> pad;
    bool recorded = false;
  };
  std::vector<PadSeen> _pads;
  std::vector<Handle> _servedThisVisit;  // a list kept between frames: observing allocates nothing
  std::vector<Ref<CustomerSpawnController>> _spawners;
  RoomStats _rooms;
  std::unique_ptr<UpgradeLedger> _upgrades;
  bool _builtThisFrame = false;
  bool _menuShown = false;
  uint64_t _navRebuilds = 0;
};

// The player's profile database when no --save is given.
std::string DefaultSavePath();

bool WriteSvgPlot(const std::string& path, const SimStats& stats);
