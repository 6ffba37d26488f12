// The simulator's view of the rooms: money and services per source for the report, and
// the rooms' invariants (lines fill from the front, arrived counts, one customer per place
// and one place per customer, a head with its token starting within one frame).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Handle.h"

struct SimStats;

class RoomStats {
 public:
  static constexpr int kSources = 6;
  using Violation = std::function<void(const std::string&)>;

  // Counts every note and payment into `stats` from now on.
  void Attach(SimStats& stats);
  // Cheap, every frame: the one-frame start rule.
  void AfterFrame(const Violation& violation);
  // The place and count rules, as often as the game's other invariants.
  void Check(const Violation& violation) const;

  // The report's "by_source" objects.
  static void AddToReport(const SimStats& stats, nlohmann::json& report);
  // Medians per source over the runs of a --runs summary.
  static void PrintSummary(const std::vector<nlohmann::json>& runs);

 private:
  std::map<Handle, uint64_t> _readySince;  // room -> first frame its ready head was seen
  SimStats* _stats = nullptr;
  std::array<int32_t, kSources> _servedThisMinute{};
  double _nextMinute = 60;
};
