// The pacing figures of a --runs summary: each unlock's gap and its ratio to the previous
// gap from the median times, the smallest and largest ratio, and the earnings rise.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/Summary.h"

using nlohmann::json;

namespace {

json RunReport(uint64_t seed, const std::vector<double>& unlocks, int padsTotal, const std::vector<double>& byMinute) {
  json u = json::array();
  for (size_t i = 0; i < unlocks.size(); ++i)
    u.push_back({{"index", i}, {"area", "Pad" + std::to_string(i)}, {"game_seconds", unlocks[i]}, {"restored", false}});
  return {{"seed", seed},
          {"game_seconds", 60.0 * double(byMinute.size())},
          {"unlocks", u},
          {"end", {{"pads_built", unlocks.size()}}},
          {"pads_total", padsTotal},
          {"money", {{"earned", 1000}}},
          {"customers", {{"served", 10}}},
          {"invariants", {{"violations", json::array()}}},
          {"earned_by_minute", byMinute}};
}

}  // namespace

TEST(PacingSummary, GapRatiosFromTheMediansAndTheEarningsRiseFromWholeRuns) {
  // The third and fifth pads at 90 and 150 s: half of minute 2 (10) and half of minute 3
  // (30), so 20 a minute; the 10 minutes before the last pad (1500 s) earn 60 a minute.
  std::vector<double> minutes(25, 10);
  minutes[2] = 30;
  for (size_t m = 15; m < 25; ++m) minutes[m] = 60;
  std::vector<double> times = {5, 10, 90, 120, 150, 1500};
  json s = {{"batch", {{"minutes", 25.0}, {"seed", 1}, {"runs", 2}, {"bot", "greedy"}, {"goal", "all-pads-minutes"}}},
            {"variants", json::array({{{"name", "base"}, {"content", "content"}, {"overrides", json::array()},
                                       {"runs", json::array({RunReport(1, times, 6, minutes),
                                                              RunReport(2, {5, 10, 90}, 6, minutes)})}}})}};
  summary::Compute(s);
  const json& st = s["variants"][0]["stats"];
  const json& u = st["unlocks"];
  ASSERT_EQ(u.size(), 6u);
  EXPECT_TRUE(u[0]["gap"].is_null());
  EXPECT_DOUBLE_EQ(u[1]["gap"].get<double>(), 5);
  EXPECT_TRUE(u[1]["gap_ratio"].is_null()) << "no gap before the first one";
  struct Case {
    size_t index;
    double gap, ratio;
  } cases[] = {{2, 80, 16}, {3, 30, 0.375}, {4, 30, 1.0}, {5, 1350, 45}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    EXPECT_DOUBLE_EQ(u[k.index]["gap"].get<double>(), k.gap);
    EXPECT_DOUBLE_EQ(u[k.index]["gap_ratio"].get<double>(), k.ratio);
  }
  EXPECT_DOUBLE_EQ(st["gap_ratio"]["min"].get<double>(), 0.375);
  EXPECT_EQ(st["gap_ratio"]["min_at"], 3);
  EXPECT_DOUBLE_EQ(st["gap_ratio"]["max"].get<double>(), 45);
  EXPECT_EQ(st["gap_ratio"]["max_at"], 5);
  EXPECT_DOUBLE_EQ(st["first_pad_seconds"]["median"].get<double>(), 5);
  // Only the run that built every pad has a rise.
  const json& rise = st["earnings_rise"];
  EXPECT_EQ(rise["runs"], 1);
  EXPECT_NEAR(rise["third_to_fifth_pad_per_minute"]["median"].get<double>(), 20, 1e-9);
  EXPECT_NEAR(rise["last_ten_minutes_per_minute"]["median"].get<double>(), 60, 1e-9);
  EXPECT_NEAR(rise["ratio"]["median"].get<double>(), 3, 1e-9);
}

TEST(PacingSummary, UpgradeMoneyCountsOnlyWhilePadsWereOpen) {
  std::vector<double> minutes(40, 10);
  json built = RunReport(1, {5, 10, 90, 120, 150, 1500}, 6, minutes);  // every pad, the last at 1500 s
  built["upgrades"] = json::array({{{"type", "ArcadeLevel"}, {"level", 1}, {"game_seconds", 100.0}, {"price", 40}},
                                   {{"type", "ArcadeLevel"}, {"level", 2}, {"game_seconds", 1600.0}, {"price", 200}}});
  json short_ = RunReport(2, {5, 10, 90}, 6, minutes);  // never built every pad: all of it counts
  short_["upgrades"] = json::array({{{"type", "PlayerSpeed"}, {"level", 1}, {"game_seconds", 50.0}, {"price", 30}},
                                    {{"type", "PlayerSpeed"}, {"level", 2}, {"game_seconds", 2000.0}, {"price", 70}}});
  auto batch = [&](json runs) {
    json s = {{"batch", {{"minutes", 40.0}, {"seed", 1}, {"runs", 2}, {"bot", "greedy"}, {"goal", "all-pads-minutes"}}},
              {"variants", json::array({{{"name", "base"}, {"content", "content"}, {"overrides", json::array()}, {"runs", runs}}})}};
    summary::Compute(s);
    return s["variants"][0]["stats"];
  };
  json st = batch(json::array({built, short_}));
  ASSERT_TRUE(st.contains("upgrades")) << st.dump();
  EXPECT_EQ(st["upgrades"]["runs"], 2);
  EXPECT_DOUBLE_EQ(st["upgrades"]["bought"]["p10"].get<double>(), 2);
  EXPECT_DOUBLE_EQ(st["upgrades"]["spent_before_last_pad"]["p10"].get<double>(), 40);
  EXPECT_DOUBLE_EQ(st["upgrades"]["spent_before_last_pad"]["p90"].get<double>(), 100);
  // Reports from before upgrades existed give no upgrade figures rather than zeros.
  EXPECT_FALSE(batch(json::array({RunReport(1, {5}, 6, minutes), RunReport(2, {5}, 6, minutes)})).contains("upgrades"));
}
