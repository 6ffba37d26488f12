// Options of `nightclub sim`, filled by the command line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SimOptions {
  // Bounds of the command line (a game day of play, runs and worker processes).
  static constexpr double kMinMinutes = 0.001, kMaxMinutes = 1440;
  static constexpr int kMaxRuns = 10000, kMaxJobs = 256;

  double minutes = 10;
  uint64_t seed = 1;
  std::string content = "content";
  std::string save;      // empty: a fresh temporary profile
  std::string trace;
  std::string report;
  std::string plot;
  std::string bot = "greedy";
  int runs = 1;
  int jobs = 0;          // 0: all cores
  bool checkDeterminism = false;
  bool quiet = false;
  std::vector<std::string> overrides;  // --set TARGET=VALUE, applied in order
  std::string shard;                   // "K/N" or "auto": this machine's part of --runs
  std::string replay;                  // a recorded game to play back instead of the bot
  bool checkEveryFrame = false;  // release builds otherwise check at the end of the run
  // Read the thread's CPU clock after every frame, for the report's frame_cpu_ms. It is a
  // system call (a few percent of a fast run), so a run that writes no report skips it.
  bool frameCpu = true;
};

int RunSim(const SimOptions& options);
// What of the profile `output` is ("the profile database", "the profile's -wal file"),
// however either is spelt; empty when it is another file.
std::string ProfileCompanionNamed(const std::string& output, const std::string& profile);
