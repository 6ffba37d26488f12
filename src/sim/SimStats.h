// What a simulator run observed, for its report and the multi-run summary.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
  std::vector<SimUnlock> unlocks;
  std::vector<SimSample> series;   // sampled every few game seconds, for the plot
  std::vector<float> frameMs;  // wall cost of each frame's game logic
  std::vector<std::string> violations;
  std::vector<long> peakRssKbByHour;  // peak resident memory at the end of each game hour
  // What the profile really holds: false when a commit failed, and then `end` is the state
  // of the last frame that was written (at `storedSeconds` of game time).
  bool stored = true;
  std::string storeError;
  double storedSeconds = 0;
  int exitCode = 0;
};
