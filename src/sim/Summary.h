// The summary of a batch of runs (sim --runs, sweep, report merge): the batch's settings,
// every variant with its runs' reports in (variant, seed) order and the statistics drawn
// from them, the ranking by the batch's goal, and the wall-clock figures kept apart under
// "wall". Statistics are computed from the runs alone, so a summary merged from shards is
// the one a single machine writes, wall-clock fields aside.
#pragma once
#include <cstdio>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace summary {

// Goals a sweep ranks by; each names its direction.
struct Goal {
  const char* name;
  const char* what;
  bool lowerIsBetter;
};
const std::vector<Goal>& Goals();
const Goal* FindGoal(const std::string& name);

// Per-run report fields that hold wall-clock measurements (they differ between machines).
bool IsWallClockKey(const std::string& key);

// Fills every variant's "stats" and the "ranking" from the runs and the "goal".
void Compute(nlohmann::json& summary);
// Merges shard parts into the whole batch; false with `error` when the parts do not fit
// together (different batches, a shard missing or given twice).
bool Merge(const std::vector<nlohmann::json>& parts, nlohmann::json& out, std::string& error);

// The terminal tables: one block per variant, best first, then a ranking.
void PrintTables(const nlohmann::json& summary, FILE* out);

// Pacing report: SVG (unlock boxes, earnings per minute) and Markdown with the same numbers.
std::string Svg(const nlohmann::json& summary);
std::string Markdown(const nlohmann::json& summary);

}  // namespace summary
