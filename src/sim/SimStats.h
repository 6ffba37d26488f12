// What a simulator run observed, for its report and the multi-run summary.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimStaff.h"
#include "sim/UpgradeStats.h"
#include "sim/TutorialLog.h"

struct SimUnlock {
  int index = 0;
  std::string area;
  double gameSeconds = 0;
  bool restored = false;
};

struct SimSnapshot {
  int64_t money = 0;
  double playtime = 0;
  int padsBuilt = 0;
  int carried = 0;  // items in the player's stack
};

struct SimSample {
  double gameSeconds = 0;
  int64_t balance = 0;
  int64_t earned = 0;
};

// Frame costs in fixed memory, however long the run: log-spaced bins 1% wide from 1 µs to
// 10 s (a list of every frame grew by 0.9 MB an hour and showed as a leak in long soaks).
class FrameTimes {
 public:
  void Add(float ms) {
    ++_count;
    _max = std::max(_max, double(ms));
    _bins[Bin(ms)] += 1;
  }
  uint64_t count() const { return _count; }
  double max() const { return _max; }
  // The upper edge of the bin holding the p-th frame (within 1% of the exact value).
  double Percentile(double p) const {
    if (_count == 0) return 0;
    uint64_t rank = uint64_t(p * double(_count - 1) + 0.5), seen = 0;
    for (size_t i = 0; i < kBins; ++i)
      if ((seen += _bins[i]) > rank) return std::min(_max, kLow * std::pow(kStep, double(i) + 1));
    return _max;
  }

 private:
  static constexpr double kLow = 0.001, kStep = 1.01;
  static constexpr size_t kBins = 1621;  // log(10 s / 1 µs) / log(1.01)
  static size_t Bin(float ms) {
    if (!(ms > kLow)) return 0;
    double i = std::log(double(ms) / kLow) / std::log(kStep);
    return std::min(kBins - 1, size_t(i));
  }
  std::array<uint32_t, kBins> _bins{};
  uint64_t _count = 0;
  double _max = 0;
};

struct SimStats {
  uint64_t seed = 1;
  std::string content;
  std::string bot;
  double gameSeconds = 0;
  double wallSeconds = 0;
  uint64_t frames = 0;
  SimSnapshot start, end;
  int64_t moneyEarned = 0;
  int64_t moneySpent = 0;
  int64_t customersSpawned = 0;
  int64_t customersServed = 0;
  // Per paying source (tables, game room, foosball, blackjack, dance floor, pole dance):
  // notes that landed on its stacks, and services it was paid for.
  std::array<int64_t, 6> moneyBySource{};
  std::array<int64_t, 6> servedBySource{};
  // The same services counted per full game minute, one list per source: a source that
  // stops being paid shows as a run of zeros.
  std::array<std::vector<int32_t>, 6> servedBySourceByMinute;
  // The longest stretch each source went unpaid while its customers waited for their
  // tokens: the line (or table) waits for the player or a waiter, which is allowed.
  std::array<double, 6> longestTokenWaitBySource{};
  std::vector<SimUnlock> unlocks;
  std::vector<SimTutorialStep> tutorial;  // steps finished in this run
  std::vector<SimSample> series;   // sampled every few game seconds, for the plot
  FrameTimes frameMs;  // wall cost of each frame's game logic
  SimUpgradeStats upgrades;
  // The same frames in this thread's processor time: on a busy machine the wall figure
  // also holds the time the thread waited for a core, this one does not (nor disk waits).
  FrameTimes frameCpuMs;
  uint64_t slowestFrame = 0;   // frame number of the wall maximum
  // Heap allocations inside the game's frame, over the steady frames: after the first
  // game minute, leaving out frames that build a pad or rebuild the navigation mesh.
  bool allocationsCounted = false;
  uint64_t steadyFrames = 0;
  uint64_t steadyAllocations = 0;
  uint64_t allocatingFrames = 0;
  double startupMs = -1;       // process start to the end of the first frame in Menu
  SimStaff staff;
  std::vector<std::string> violations;
  std::vector<long> peakRssKbByHour;  // peak resident memory at the end of each game hour
  // What the profile really holds: false when a commit failed, and then `end` is the state
  // of the last frame that was written (at `storedSeconds` of game time).
  bool stored = true;
  std::string storeError;
  double storedSeconds = 0;
  // The run's frames' work on the profile: transactions, SQL statements and rows.
  uint64_t storeCommits = 0, storeStatements = 0;
  int64_t storeRows = 0;
  int exitCode = 0;
  int padsTotal = 0;                      // pads in the unlock order
  std::vector<int64_t> earnedByMinute;    // money collected in each full game minute
  std::vector<std::string> overrides;     // --set, as given
};
