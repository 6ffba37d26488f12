// A summary or report as two runs of the same batch must agree on it: every wall-clock
// measurement (which differs between any two runs) left out, at any depth.
#pragma once
#include <nlohmann/json.hpp>

nlohmann::json WithoutWallClock(const nlohmann::json& j);
