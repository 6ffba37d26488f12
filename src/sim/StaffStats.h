// Watches the hired waiters during a simulator run: time busy, idle and waiting at a
// counter, distance walked, deliveries, and the longest stretch a waiter stood in Waiting
// while a customer of its kind waited and the item lay ready on its counter (the staff
// check: more than kMaxIdleWithWork seconds of game time breaks the run). Also counts the
// items handed to customers by the player and by the waiters.
#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/base/Handle.h"
#include "platform/base/Math.h"

class Collectable;
class Context;
class PlayerCarrier;
class WaiterController;
struct SimStats;

class StaffStats {
 public:
  static constexpr double kMaxIdleWithWork = 5.0;

  StaffStats(Context& ctx, SimStats& stats);
  ~StaffStats();
  void Load(PlayerCarrier* carrier);
  void AfterFrame();
  // Fills the report and adds a violation for each waiter that broke the staff check, and
  // for any waiter's item that is not held by that waiter.
  void Finish(std::vector<std::string>& violations);
  void CheckItems(std::vector<std::string>& violations) const;
  // The --runs summary's staff lines: the waiters' share of all items served, and earnings
  // per minute after the first hire against the five minutes before it.
  static void PrintSummary(const std::vector<nlohmann::json>& runs);

 private:
  struct Watched;
  void Scan();
  void CarrierChanged();
  bool WorkWaiting(const WaiterController& w) const;
  Context& _ctx;
  SimStats& _stats;
  std::vector<std::unique_ptr<Watched>> _waiters;
  Ref<PlayerCarrier> _carrier;
  std::vector<Ref<Collectable>> _carried;     // the player's stack as last seen
  std::vector<Ref<Collectable>> _leftPlayer;  // items that left it this frame
  std::vector<Ref<Collectable>> _now;         // the stack being read (kept for its room)
  bool _rescan = true;
  std::vector<double> _playerItemTimes, _waiterItemTimes;
};
