// Batch summaries: statistics and ranking drawn from the runs, shards that merge back into
// the whole batch (or are refused when they do not fit), and the pacing report's content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/Shard.h"
#include "sim/Summary.h"

using nlohmann::json;

namespace {

// A run report with what the summary reads: unlocks at the given game seconds (index
// order), all pads built when there are `padsTotal` of them.
json RunOf(uint64_t seed, std::vector<double> unlocks, int padsTotal, double earned, int served, int violations = 0) {
  json u = json::array();
  for (size_t i = 0; i < unlocks.size(); ++i)
    u.push_back({{"index", i}, {"area", "Pad" + std::to_string(i)}, {"game_seconds", unlocks[i]}, {"restored", false}});
  // The text of a violation does not matter to these tests, only how many there are.
  json v = json::array();
  for (int i = 0; i < violations; ++i) v.push_back("frame 9: money");
  // `pads_built` follows from the number of unlock times, so a run given fewer times than
  // `padsTotal` is one that did not finish. The game time is ten minutes: 600 earned is 60 a
  // minute, and the second entry by minute is the same 60.
  return {{"seed", seed},
          {"game_seconds", 600.0},
          {"wall_seconds", 0.5 + double(seed)},
          {"speed", 1000.0 / double(seed)},
          {"unlocks", u},
          {"end", {{"pads_built", unlocks.size()}}},
          {"pads_total", padsTotal},
          {"money", {{"earned", earned}}},
          {"customers", {{"served", served}}},
          {"invariants", {{"violations", v}}},
          {"earned_by_minute", {earned / 20, earned / 10}}};
}

json Batch(const std::string& goal, std::vector<std::pair<std::string, json>> variants) {
  // The batch states four runs a variant, so each variant that is to be merged must bring exactly
  // four, or its count would not add up.
  json s = {{"batch", {{"minutes", 10.0}, {"seed", 1}, {"runs", 4}, {"bot", "greedy"}, {"goal", goal}}}, {"variants", json::array()}};
  for (auto& [name, runs] : variants)
    s["variants"].push_back({{"name", name}, {"content", "content"}, {"overrides", {name}}, {"runs", runs}});
  // Adds the statistics and the ranking to the summary in place, from the runs put in above.
  summary::Compute(s);
  return s;
}

// Four runs; only the first three build both pads, at 300, 360 and 420 s.
json Steady() {
  return json::array({RunOf(1, {10, 300}, 2, 600, 20), RunOf(2, {20, 360}, 2, 700, 22), RunOf(3, {30, 420}, 2, 800, 24),
                      RunOf(4, {40}, 2, 900, 26)});
}

TEST(Summary, StatisticsComeFromTheRuns) {
  json s = Batch("all-pads-minutes", {{"a", Steady()}});
  const json& st = s["variants"][0]["stats"];
  EXPECT_EQ(st["runs"], 4);
  ASSERT_EQ(st["unlocks"].size(), 2u);
  // All four runs built the first pad, at 10, 20, 30 and 40 s, so the low and high percentiles
  // fall on the outermost values.
  EXPECT_EQ(st["unlocks"][0]["reached"], 4);
  EXPECT_EQ(st["unlocks"][0]["p10"], 10.0);
  EXPECT_EQ(st["unlocks"][0]["p90"], 40.0);
  EXPECT_EQ(st["unlocks"][1]["reached"], 3) << "the fourth run never built the second pad";
  EXPECT_EQ(st["unlocks"][1]["median"], 360.0);
  EXPECT_EQ(st["goal"]["reached"], 3);
  // The three finished runs took 300, 360 and 420 s, which is 5, 6 and 7 minutes.
  EXPECT_EQ(st["goal"]["median"], 6.0) << "minutes until the last pad of the runs that built them all";
  EXPECT_EQ(st["earned_per_minute"]["p10"], 60.0);
  EXPECT_EQ(st["earned_per_minute"]["p90"], 90.0);
  // Index 1 is the second minute, with 60, 70, 80 and 90 earned; of an even number of values the
  // median is the upper of the middle two, here 80.
  EXPECT_EQ(st["earned_by_minute"][1]["median"], 80.0);
  EXPECT_EQ(st["invariant_failures"], 0);
}

TEST(Summary, RankingFollowsTheGoalAndPutsBrokenVariantsLast) {
  // Only one of the four runs builds both pads, but it does so at 100 s, faster than any run of
  // `Steady`.
  json fastButFewer = json::array({RunOf(1, {10, 100}, 2, 900, 30), RunOf(2, {10}, 2, 900, 30), RunOf(3, {10}, 2, 900, 30), RunOf(4, {10}, 2, 900, 30)});
  // Best by every measure, with all pads at 50 s in all four runs, except that one run has a
  // violation. That alone must put it last.
  json broken = json::array({RunOf(1, {5, 50}, 2, 2000, 50, 1), RunOf(2, {5, 50}, 2, 2000, 50), RunOf(3, {5, 50}, 2, 2000, 50), RunOf(4, {5, 50}, 2, 2000, 50)});
  json s = Batch("all-pads-minutes", {{"fewer", fastButFewer}, {"broken", broken}, {"steady", Steady()}});
  EXPECT_EQ(s["ranking"], json::array({"steady", "fewer", "broken"})) << "more runs reaching the goal beat a faster few";
  EXPECT_EQ(s["variants"][1]["stats"]["invariant_failures"], 1);

  // `fewer` earns 900 in ten minutes, 90 a minute, against a median of 80 for `steady`. It is
  // given second here, so the order of input cannot explain the result.
  json e = Batch("earned-per-minute", {{"steady", Steady()}, {"fewer", fastButFewer}});
  EXPECT_EQ(e["ranking"], json::array({"fewer", "steady"})) << "higher earnings rank first";
  json f = Batch("first-pad-seconds", {{"fewer", fastButFewer}, {"steady", Steady()}});
  EXPECT_EQ(f["ranking"], json::array({"fewer", "steady"})) << "a first pad at 10 s beats 20 s";
}

// The whole batch cut into shards the way the runner cuts it.
std::vector<json> Parts(const json& whole, int count) {
  std::vector<json> parts;
  for (int k = 0; k < count; ++k) {
    json p = whole;
    // The copied ranking was drawn from all the runs, which a part does not have.
    p.erase("ranking");
    // Runs are numbered through the whole batch, four to a variant: run 1 of the second variant is
    // item 1 * 4 + 1 = 5. `Holds` decides on that number, so one shard can own runs of several
    // variants.
    for (size_t v = 0; v < p["variants"].size(); ++v) {
      json runs = json::array();
      for (size_t i = 0; i < whole["variants"][v]["runs"].size(); ++i)
        if (Shard{k, count}.Holds(v * 4 + i)) runs.push_back(whole["variants"][v]["runs"][i]);
      p["variants"][v]["runs"] = runs;
    }
    p["shard"] = {{"index", k}, {"count", count}};
    // Each part gets its own time, 3, 4 and 5 s for three parts, so a merge that added them up
    // would give 12.
    p["wall"] = {{"seconds", 3.0 + k}};
    summary::Compute(p);
    parts.push_back(p);
  }
  return parts;
}

TEST(Summary, ShardsMergeIntoTheWholeBatch) {
  json whole = Batch("all-pads-minutes", {{"a", Steady()}, {"b", Steady()}});
  std::vector<json> parts = Parts(whole, 3);
  std::swap(parts[0], parts[2]);  // any order
  json merged;
  std::string error;
  ASSERT_TRUE(summary::Merge(parts, merged, error)) << error;
  EXPECT_EQ(merged["wall"]["seconds"], 5.0) << "shards run side by side: the slowest one is the wall time";
  // The whole batch was never given a wall time, so it has to go before the comparison. The shard
  // entry is not removed here: the merge itself must leave it out.
  merged.erase("wall");
  EXPECT_EQ(merged, whole);
}

TEST(Summary, PartsThatDoNotMakeOneBatchAreRefused) {
  json whole = Batch("all-pads-minutes", {{"a", Steady()}});
  // Expects the merge to fail and its message to contain `want`, so each case also checks that it
  // was refused for the right reason.
  auto refused = [](std::vector<json> parts, const std::string& want) {
    json out;
    std::string error;
    EXPECT_FALSE(summary::Merge(parts, out, error)) << want;
    EXPECT_NE(error.find(want), std::string::npos) << error;
  };
  // Three parts that fit together; each case below spoils one thing about them.
  std::vector<json> p = Parts(whole, 3);
  // Messages count shards from 1 while the index starts at 0, so the absent `p[1]` is called 2/3.
  refused({p[0], p[2]}, "shard 2/3 is missing");
  refused({p[0], p[1], p[1]}, "shard 2/3 is given twice");
  json other = p[1];
  other["batch"]["minutes"] = 30.0;
  refused({p[0], other, p[2]}, "another batch");
  json renamed = p[2];
  renamed["variants"][0]["name"] = "b";
  refused({p[0], p[1], renamed}, "other variants");
  // Four runs over three shards leave this part with one. Without it three of the four remain,
  // although all three shards are present.
  json lost = p[1];
  lost["variants"][0]["runs"] = json::array();
  refused({p[0], lost, p[2]}, "has 3 of its 4 runs");
  // The second part of a two-way cut, mixed in with a three-way one.
  refused({p[0], Parts(whole, 2)[1]}, "is shard 2/2");
}

TEST(Summary, PacingReportDrawsAndTablesEveryUnlockOfEveryVariant) {
  json fewer = json::array({RunOf(1, {10}, 2, 900, 30), RunOf(2, {12}, 2, 900, 30), RunOf(3, {14}, 2, 900, 30), RunOf(4, {16}, 2, 900, 30)});
  // The name holds one character that is special in SVG and one that is special in a Markdown
  // table.
  json s = Batch("all-pads-minutes", {{"x<y|z", Steady()}, {"fewer", fewer}});
  std::string svg = summary::Svg(s);
  ASSERT_EQ(svg.rfind("<svg", 0), 0u);
  // Counts the boxes by the opacity they are drawn with, so a change of that value in the drawing
  // must be made here too.
  size_t boxes = 0;
  for (size_t at = svg.find("fill-opacity=\"0.35\""); at != std::string::npos; at = svg.find("fill-opacity=\"0.35\"", at + 1)) ++boxes;
  EXPECT_EQ(boxes, 3u) << "two unlocks of the first variant, one of the second";
  EXPECT_NE(svg.find("x&lt;y|z"), std::string::npos);
  EXPECT_EQ(svg.find("x<y"), std::string::npos);

  // Starts empty and is filled by hand, so `Compute` has to run once more below: the variants
  // pushed here have no statistics yet.
  json many = Batch("all-pads-minutes", {});
  for (int i = 0; i < 11; ++i)
    many["variants"].push_back({{"name", "v" + std::to_string(i)}, {"content", "content"}, {"overrides", json::array()}, {"runs", fewer}});
  summary::Compute(many);
  std::string big = summary::Svg(many);
  EXPECT_NE(big.find("the best 8 of 11 variants"), std::string::npos) << big.substr(0, 600);
  // Labels count from 1 in the order of the variants, so V8 is `v7`. All eleven have the same
  // runs, and the tie keeps them in that order.
  EXPECT_NE(big.find(">V8 (#8)"), std::string::npos);
  EXPECT_EQ(big.find(">V9 (#9)"), std::string::npos) << "one colour a variant: eight at most";
  EXPECT_NE(summary::Markdown(many).find("| V11 | v10 |"), std::string::npos) << "the tables keep every variant";

  std::string md = summary::Markdown(s);
  // An unescaped `|` would end the table cell early, while `<` may stay as it is in Markdown.
  EXPECT_NE(md.find("| V1 | x<y\\|z |"), std::string::npos) << md;
  // A cell reads low, median, high, and in brackets the number of runs that got there; each
  // variant has its column.
  EXPECT_NE(md.find("| 0 | Pad0 | 10.0 / 30.0 / 40.0 (4) | 10.0 / 14.0 / 16.0 (4) |"), std::string::npos) << md;
  // A pad that no run of a variant built gets a dash in place of numbers.
  EXPECT_NE(md.find("| 1 | Pad1 | 300.0 / 360.0 / 420.0 (3) | - |"), std::string::npos) << md;
  EXPECT_NE(md.find("| 2 | 60 / 80 / 90 | 90 / 90 / 90 |"), std::string::npos) << md;
}

// The text counts from 1 and the stored index from 0: `2/4` is index 1 of 4. Empty text means the
// whole batch, shard 0 of 1.
TEST(Shard, ParsesKOfNAndSlurmArrayTasks) {
  struct Case {
    const char* text;
    bool ok;
    int index, count;
  } cases[] = {{"", true, 0, 1},     {"1/1", true, 0, 1}, {"2/4", true, 1, 4}, {"4/4", true, 3, 4},
               {"0/4", false, 0, 0}, {"5/4", false, 0, 0}, {"2", false, 0, 0}, {"a/b", false, 0, 0}, {"1/0", false, 0, 0}};
  for (const Case& c : cases) {
    Shard s;
    std::string error;
    EXPECT_EQ(Shard::Parse(c.text, s, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::make_pair(s.index, s.count), std::make_pair(c.index, c.count)) << c.text;
    } else {
      // A refused text is judged by its message alone, which must name the option; the two numbers
      // in those table rows are not looked at.
      EXPECT_NE(error.find("--shard"), std::string::npos) << c.text;
    }
  }
  // The index is the task id less the array's lowest id, so task 5 of an array of 4 that starts at
  // 4 is index 1. An unset lowest id counts as 0. Task 4 of 4 starting at 0 would be index 4, past
  // the last one, and is refused.
  struct Env {
    const char *id, *count, *min;
    bool ok;
    int index;
  } envs[] = {{"0", "4", nullptr, true, 0}, {"3", "4", "0", true, 3}, {"5", "4", "4", true, 1},
              {"4", "4", "0", false, 0},    {nullptr, "4", nullptr, false, 0}, {"x", "4", nullptr, false, 0}};
  for (const Env& e : envs) {
    // Null removes the variable, so that no value from the case before is left to decide this one.
    auto set = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };
    set("SLURM_ARRAY_TASK_ID", e.id);
    set("SLURM_ARRAY_TASK_COUNT", e.count);
    set("SLURM_ARRAY_TASK_MIN", e.min);
    Shard s;
    std::string error;
    EXPECT_EQ(Shard::Parse("auto", s, error), e.ok) << (e.id ? e.id : "unset") << " " << error;
    if (e.ok) {
      EXPECT_EQ(std::make_pair(s.index, s.count), std::make_pair(e.index, 4));
    }
  }
  // The environment belongs to the whole process; left set, these would reach the tests and games
  // started later.
  for (const char* n : {"SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_COUNT", "SLURM_ARRAY_TASK_MIN"}) ::unsetenv(n);
}

// A run held by two shards would be counted twice after the merge, and one held by none would be
// lost.
TEST(Shard, EveryItemBelongsToExactlyOneShard) {
  for (int count = 1; count <= 5; ++count)
    for (size_t item = 0; item < 23; ++item) {
      int owners = 0;
      // `Holds` gives a bool that adds as 0 or 1, so the sum is the number of shards claiming the
      // item.
      for (int k = 0; k < count; ++k) owners += Shard{k, count}.Holds(item);
      EXPECT_EQ(owners, 1) << item << " of " << count << " shards";
    }
}

}  // namespace
