// One simulator run in this process, and its JSON report: the pieces batches are made of.
#pragma once
#include <chrono>
#include <nlohmann/json_fwd.hpp>

struct SimOptions;
struct SimStats;

// Exit code: 0 ok, 1 could not start, 3 an invariant broke. Start-up is timed from
// `started` (a forked run: when it was forked), by default from the process start.
int RunOne(const SimOptions& options, SimStats& stats, bool progress);
int RunOne(const SimOptions& options, SimStats& stats, bool progress, std::chrono::steady_clock::time_point started);
nlohmann::json ReportJson(const SimStats& stats);
