/*
 * Rebuilds the JSON recursively, dropping an object's wall-clock keys with everything under them;
 * arrays keep their length and order.
 */
#include "support/WithoutWallClock.h"

#include "sim/Summary.h"

nlohmann::json WithoutWallClock(const nlohmann::json& j) {
  if (j.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [k, v] : j.items())
      if (!summary::IsWallClockKey(k)) out[k] = WithoutWallClock(v);
    return out;
  }
  if (j.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& v : j) out.push_back(WithoutWallClock(v));
    return out;
  }
  return j;
}
