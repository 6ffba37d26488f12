// One simulator run in this process, and its JSON report: the pieces batches are made of.
#pragma once
#include <nlohmann/json_fwd.hpp>

struct SimOptions;
struct SimStats;

// Exit code: 0 ok, 1 could not start, 3 an invariant broke.
int RunOne(const SimOptions& options, SimStats& stats, bool progress);
nlohmann::json ReportJson(const SimStats& stats);
