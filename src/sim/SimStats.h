// What a simulator run observed, for its report and the multi-run summary.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimStaff.h"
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
};

struct SimSample {
  double gameSeconds = 0;
  int64_t balance = 0;
  int64_t earned = 0;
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
  std::vector<SimUnlock> unlocks;
  std::vector<SimTutorialStep> tutorial;  // steps finished in this run
  std::vector<SimSample> series;   // sampled every few game seconds, for the plot
  std::vector<float> frameMs;  // wall cost of each frame's game logic
  // The same frames in this thread's processor time: on a busy machine the wall figure
  // also holds the time the thread waited for a core, this one does not (nor disk waits).
  std::vector<float> frameCpuMs;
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
  int exitCode = 0;
  int padsTotal = 0;                      // pads in the unlock order
  std::vector<int64_t> earnedByMinute;    // money collected in each full game minute
  std::vector<std::string> overrides;     // --set, as given
};
