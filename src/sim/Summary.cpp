/*
 * Turns the JSON records of a batch of simulator runs, grouped by variant, into statistics per
 * variant, a ranking and printed tables. Compute derives a stats block from each variant's runs
 * and then ranks the variants by those blocks. PrintTables reads the stored stats and ranking and
 * works out nothing itself, so Compute has to come first. Merge joins the shards of one batch,
 * checks that together they hold the runs the batch asks for, and calls Compute on the result. All
 * data travels in the json value; the statics here are constant tables.
 */
#include "sim/Summary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>

using nlohmann::json;

namespace summary {

namespace {

// Nearest rank on a sorted copy; the same rule as the single-run frame percentiles.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Adding 0.5 before the cut rounds to the nearest index: of ten values the median is index 5
  // (0.5 * 9 + 0.5), the upper of the middle two, and p90 is index 8 (8.6 cut down).
  return v[size_t(p * double(v.size() - 1) + 0.5)];
}

// Empty input gives nulls, not zeros, so a figure that no run reached stays apart from a real 0:
// Fixed prints it as a dash, and Num puts a fallback in its place for the ranking.
json Spread(const std::vector<double>& v) {
  if (v.empty()) return {{"p10", nullptr}, {"median", nullptr}, {"p90", nullptr}};
  return {{"p10", Percentile(v, 0.1)}, {"median", Percentile(v, 0.5)}, {"p90", Percentile(v, 0.9)}};
}

bool Failed(const json& run) { return run.value("failed", false); }

// The goal's value for one run; nullopt when the run never got there.
std::optional<double> GoalValue(const std::string& goal, const json& r) {
  double minutes = r["game_seconds"].get<double>() / 60.0;
  if (goal == "first-pad-seconds") {
    // Starting the comparison at 1e300 lets the first real time win. Restored pads were not built
    // in this run and are skipped; if no other pad was built, the result stays empty.
    std::optional<double> first;
    for (auto& u : r["unlocks"])
      if (!u["restored"].get<bool>()) first = std::min(first.value_or(1e300), u["game_seconds"].get<double>());
    return first;
  }
  if (goal == "all-pads-minutes") {
    // A missing or zero pads_total counts as not reached. Otherwise all pads must stand at the end
    // of the run, and the value is the time of the last one built in it.
    int total = r.value("pads_total", 0);
    if (total <= 0 || r["end"]["pads_built"].get<int>() < total) return std::nullopt;
    double last = 0;
    for (auto& u : r["unlocks"])
      if (!u["restored"].get<bool>()) last = std::max(last, u["game_seconds"].get<double>());
    return last / 60.0;
  }
  // This goal and the next two have a value for any run, so each run that did not fail counts as
  // having reached them.
  if (goal == "earned-per-minute") return minutes > 0 ? r["money"]["earned"].get<double>() / minutes : 0.0;
  if (goal == "served") return r["customers"]["served"].get<double>();
  if (goal == "pads-built") return r["end"]["pads_built"].get<double>();
  return std::nullopt;
}

// Money collected per game minute between game seconds a and b, from the run's per-minute
// counts (a minute only partly inside counts by the part inside).
double EarnedPerMinute(const json& byMinute, double a, double b) {
  if (!(b > a) || !byMinute.is_array()) return 0;
  double money = 0;
  for (size_t m = 0; m < byMinute.size(); ++m) {
    double lo = 60.0 * double(m), hi = lo + 60;
    // The part of minute m inside the interval, negative when they do not touch. With a = 90, b =
    // 150, 40 collected in minute 1 and 60 in minute 2, each is half inside: 20 + 30 = 50 over one
    // minute.
    double inside = std::min(b, hi) - std::max(a, lo);
    if (inside > 0) money += byMinute[m].get<double>() * inside / 60;
  }
  return money / ((b - a) / 60);
}

// How earnings grow with the club: money per minute over the 10 minutes before the last
// pad against that between the third and the fifth pad. Nothing when the run did not
// build every pad.
std::optional<double> EarningsRise(const json& r, double& early, double& late) {
  std::map<int, double> at;
  for (auto& u : r["unlocks"])
    if (!u["restored"].get<bool>()) at[u["index"].get<int>()] = u["game_seconds"].get<double>();
  int total = r.value("pads_total", 0);
  // Indexes start at 0, so 2 and 4 are the third and fifth pad and total - 1 is the last. Asking
  // for six pads keeps the last one apart from the fifth. Restored pads are not in the map, so a
  // run that began with some of them drops out here.
  if (total < 6 || int(at.size()) < total || !at.count(2) || !at.count(4) || !at.count(total - 1)) return std::nullopt;
  const json& byMinute = r.value("earned_by_minute", json::array());
  double last = at[total - 1];
  early = EarnedPerMinute(byMinute, at[2], at[4]);
  // The window is cut at the start of the run: a last pad at 400 s is measured over 0 to 400 s.
  late = EarnedPerMinute(byMinute, std::max(0.0, last - 600), last);
  // A rate of 0 between the third and fifth pad leaves nothing to divide by. Callers should use
  // early and late just when a value comes back.
  if (early <= 0) return std::nullopt;
  return late / early;
}

// What a run spent on upgrades while pads were still open: the money the bot held back from
// building the club. The whole run counts when it never built every pad.
double UpgradeMoneyBeforeLastPad(const json& r) {
  // The caller must have checked that the run has an upgrades list: operator[] on a const json
  // with a missing key is undefined.
  std::optional<double> last;
  if (auto minutes = GoalValue("all-pads-minutes", r)) last = *minutes * 60;
  double money = 0;
  for (auto& u : r["upgrades"])
    if (!last || u["game_seconds"].get<double>() < *last) money += u["price"].get<double>();
  return money;
}

// Gathers a list of values per figure over the runs, then reduces each list to p10, median and
// p90. A run adds to a list only if it has that figure, so the lists can differ in length; that is
// why several blocks carry their own run count.
json VariantStats(const json& runs, const std::string& goal) {
  std::map<int, std::vector<double>> unlockTimes;
  std::map<int, std::string> areas;
  std::vector<double> perMinute, served, pads, goals, rises, earlyRates, lateRates, firstPad, upgradesBought, upgradeMoneyEarly;
  std::map<int, std::vector<double>> byMinute;
  int failed = 0, withViolations = 0;
  size_t violations = 0;
  for (const json& r : runs) {
    if (Failed(r)) {
      // Nothing more is read from a failed run, so it weighs on the counts but not on the spreads.
      ++failed;
      continue;
    }
    for (auto& u : r["unlocks"]) {
      if (u["restored"].get<bool>()) continue;
      int i = u["index"].get<int>();
      unlockTimes[i].push_back(u["game_seconds"].get<double>());
      areas[i] = u["area"].get<std::string>();
    }
    double minutes = r["game_seconds"].get<double>() / 60.0;
    perMinute.push_back(minutes > 0 ? r["money"]["earned"].get<double>() / minutes : 0);
    served.push_back(r["customers"]["served"].get<double>());
    pads.push_back(r["end"]["pads_built"].get<double>());
    size_t v = r["invariants"]["violations"].size();
    violations += v;
    withViolations += v > 0;
    if (auto g = GoalValue(goal, r)) goals.push_back(*g);
    if (auto f = GoalValue("first-pad-seconds", r)) firstPad.push_back(*f);
    double early = 0, late = 0;
    if (auto rise = EarningsRise(r, early, late)) {
      rises.push_back(*rise);
      earlyRates.push_back(early);
      lateRates.push_back(late);
    }
    // Keys start at 1 for the first game minute. A short run adds to the early minutes alone, so
    // the later spreads may rest on fewer runs.
    int m = 0;
    for (auto& e : r.value("earned_by_minute", json::array())) byMinute[++m].push_back(e.get<double>());
    if (r.contains("upgrades") && r["upgrades"].is_array()) {
      upgradesBought.push_back(double(r["upgrades"].size()));
      upgradeMoneyEarly.push_back(UpgradeMoneyBeforeLastPad(r));
    }
  }
  // Each unlock's gap to the one before and that gap against the previous gap, both from
  // the median times; the smallest and largest ratio say whether every next area takes a
  // little longer than the last.
  json unlocks = json::array();
  json ratios = {{"min", nullptr}, {"min_at", nullptr}, {"max", nullptr}, {"max_at", nullptr}};
  std::optional<double> previousMedian, previousGap;
  // The map walks in index order, so previousMedian belongs to the unlock before. Medians of 60,
  // 150 and 285 s give gaps of 90 and 135 s and, at the third unlock, a ratio of 1.5. The first
  // unlock has no gap and the first two have no ratio. Medians can come from different sets of
  // runs and need not rise, so a previous gap of zero or less gives no ratio either.
  for (auto& [i, t] : unlockTimes) {
    json u = Spread(t);
    u["index"] = i;
    u["area"] = areas[i];
    u["reached"] = t.size();
    double median = u["median"].get<double>();
    u["gap"] = nullptr;
    u["gap_ratio"] = nullptr;
    if (previousMedian) {
      double gap = median - *previousMedian;
      u["gap"] = gap;
      if (previousGap && *previousGap > 0) {
        double ratio = gap / *previousGap;
        u["gap_ratio"] = ratio;
        // The strict comparison keeps the earliest unlock when two ratios tie.
        if (ratios["min"].is_null() || ratio < ratios["min"].get<double>()) ratios["min"] = ratio, ratios["min_at"] = i;
        if (ratios["max"].is_null() || ratio > ratios["max"].get<double>()) ratios["max"] = ratio, ratios["max_at"] = i;
      }
      previousGap = gap;
    }
    previousMedian = median;
    unlocks.push_back(u);
  }
  json minutes = json::array();
  for (auto& [m, v] : byMinute) {
    json e = Spread(v);
    e["minute"] = m;
    minutes.push_back(e);
  }
  json g = Spread(goals);
  g["name"] = goal;
  g["reached"] = goals.size();
  json st = {{"runs", runs.size()},          {"failed_runs", failed},
          {"invariant_failures", violations}, {"runs_with_violations", withViolations},
          {"unlocks", unlocks},           {"earned_per_minute", Spread(perMinute)},
          {"served", Spread(served)},     {"pads_built", Spread(pads)},
          {"goal", g},                    {"earned_by_minute", minutes},
          {"first_pad_seconds", Spread(firstPad)},
          {"gap_ratio", ratios},
          {"earnings_rise", {{"ratio", Spread(rises)}, {"third_to_fifth_pad_per_minute", Spread(earlyRates)},
                             {"last_ten_minutes_per_minute", Spread(lateRates)}, {"runs", rises.size()}}}};
  if (!upgradesBought.empty())
    st["upgrades"] = {{"bought", Spread(upgradesBought)}, {"spent_before_last_pad", Spread(upgradeMoneyEarly)}, {"runs", upgradesBought.size()}};
  return st;
}

double Num(const json& v, double otherwise) { return v.is_number() ? v.get<double>() : otherwise; }

// A null becomes a dash, so missing medians and gaps still fill their table column. snprintf cuts
// text longer than 31 characters.
std::string Fixed(const json& v, int decimals) {
  if (!v.is_number()) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals, v.get<double>());
  return b;
}

}  // namespace

const std::vector<Goal>& Goals() {
  // The names must match the strings GoalValue tests, or no run would ever reach the goal. The
  // flag tells Compute which end of the scale ranks first.
  static const std::vector<Goal> goals = {
      {"all-pads-minutes", "game minutes until every pad is built (lower is better)", true},
      {"first-pad-seconds", "game seconds until the first pad is built (lower is better)", true},
      {"earned-per-minute", "money earned per game minute (higher is better)", false},
      {"served", "customers served (higher is better)", false},
      {"pads-built", "pads built by the end of the run (higher is better)", false},
  };
  return goals;
}

const Goal* FindGoal(const std::string& name) {
  for (const Goal& g : Goals())
    if (name == g.name) return &g;
  return nullptr;
}

// Picks out, by exact name, the figures that measure the host and not the game, and so can differ
// between two runs of the same seed. Processor time varies in the same way, hence frame_cpu_ms.
bool IsWallClockKey(const std::string& key) {
  static const std::set<std::string> keys = {"wall", "wall_seconds", "speed", "frame_ms", "frame_cpu_ms", "startup_ms"};
  return keys.count(key) > 0;
}

void Compute(json& s) {
  std::string goal = s["batch"].value("goal", "all-pads-minutes");
  const Goal* g = FindGoal(goal);
  // An unknown goal gets no values from GoalValue, so its median plays no part in the order and
  // the direction chosen here does not matter.
  bool lower = !g || g->lowerIsBetter;
  // Has to come before the sort, whose key reads these blocks. A block from an earlier call is
  // replaced.
  for (json& v : s["variants"]) v["stats"] = VariantStats(v["runs"], goal);
  // Broken or failed variants go last; then more runs that reached the goal; then the
  // goal's median; then more pads and more money as tie-breaks (short runs reach no goal).
  std::vector<size_t> order(s["variants"].size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](size_t i) {
    const json& st = s["variants"][i]["stats"];
    bool broken = st["failed_runs"].get<int>() > 0 || st["runs_with_violations"].get<int>() > 0;
    // A missing median becomes the worst value for its direction: 1e300, or -1e300, which the
    // negation below turns into the same.
    double median = Num(st["goal"]["median"], lower ? 1e300 : -1e300);
    // Tuples compare from left to right and the smaller goes first, so figures where more is
    // better are negated. With a lower-is-better goal, 5 runs that reached it with a median of 40
    // beat 4 runs with a median of 30. The index at the end keeps full ties in input order.
    return std::make_tuple(broken, -st["goal"]["reached"].get<double>(), lower ? median : -median,
                           -Num(st["pads_built"]["median"], 0), -Num(st["earned_per_minute"]["median"], 0), i);
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  json ranking = json::array();
  for (size_t i : order) ranking.push_back(s["variants"][i]["name"]);
  s["ranking"] = ranking;
}

// Stops at the first mismatch with a message in error. By then out may be partly filled, so use it
// only when the result is true.
bool Merge(const std::vector<json>& parts, json& out, std::string& error) {
  if (parts.empty()) {
    error = "nothing to merge";
    return false;
  }
  auto shardOf = [](const json& p) {
    // A part without shard data reads as shard 0 of 1, so an unsplit batch passes as a single
    // part.
    const json& sh = p.value("shard", json::object());
    return std::make_pair(sh.value("index", 0), sh.value("count", 1));
  };
  const json& first = parts[0];
  int count = shardOf(first).second;
  // The max keeps the size valid for a count of zero or less; the range test in the loop then
  // turns such a part down.
  std::vector<int> seen(size_t(std::max(1, count)), 0);
  out = {{"batch", first["batch"]}, {"variants", json::array()}};
  for (const json& v : first["variants"])
    out["variants"].push_back({{"name", v["name"]}, {"content", v["content"]}, {"overrides", v["overrides"]}, {"runs", json::array()}});
  double wall = 0;
  for (size_t p = 0; p < parts.size(); ++p) {
    const json& part = parts[p];
    std::string which = "part " + std::to_string(p + 1);
    if (part["batch"] != first["batch"]) {
      error = which + " is from another batch (minutes, seeds, runs, bot or goal differ): " + part["batch"].dump();
      return false;
    }
    auto [index, n] = shardOf(part);
    // Must come before seen is indexed, as it holds index within 0 to count - 1. The messages
    // number shards from 1.
    if (n != count || index < 0 || index >= count) {
      error = which + " is shard " + std::to_string(index + 1) + "/" + std::to_string(n) + ", the first part is one of " + std::to_string(count);
      return false;
    }
    if (seen[size_t(index)]++) {
      error = "shard " + std::to_string(index + 1) + "/" + std::to_string(count) + " is given twice";
      return false;
    }
    if (part["variants"].size() != out["variants"].size()) {
      error = which + " has other variants than the first part";
      return false;
    }
    for (size_t i = 0; i < part["variants"].size(); ++i) {
      const json& v = part["variants"][i];
      json& m = out["variants"][i];
      // Variants are matched by position, so all parts must list them in the same order.
      if (v["name"] != m["name"] || v["content"] != m["content"] || v["overrides"] != m["overrides"]) {
        error = which + " has other variants than the first part (" + v["name"].dump() + ")";
        return false;
      }
      for (const json& r : v["runs"]) m["runs"].push_back(r);
    }
    // The longest part, not the sum: parts of 300 s and 420 s give 420.
    if (part.contains("wall")) wall = std::max(wall, part["wall"].value("seconds", 0.0));
  }
  for (int k = 0; k < count; ++k)
    if (!seen[size_t(k)]) {
      error = "shard " + std::to_string(k + 1) + "/" + std::to_string(count) + " is missing";
      return false;
    }
  int runs = out["batch"].value("runs", 0);
  for (json& v : out["variants"]) {
    std::vector<json> rs(v["runs"].begin(), v["runs"].end());
    // Sorting by seed makes the result independent of the order of the parts and puts equal seeds
    // side by side for the check below.
    std::sort(rs.begin(), rs.end(), [](const json& a, const json& b) { return a["seed"].get<uint64_t>() < b["seed"].get<uint64_t>(); });
    for (size_t i = 1; i < rs.size(); ++i)
      if (rs[i]["seed"] == rs[i - 1]["seed"]) {
        error = "variant " + v["name"].dump() + " has seed " + rs[i]["seed"].dump() + " twice";
        return false;
      }
    // All shards can be present and still hold too few runs, so the number is compared with the
    // batch's own.
    if (int(rs.size()) != runs) {
      error = "variant " + v["name"].dump() + " has " + std::to_string(rs.size()) + " of its " + std::to_string(runs) + " runs";
      return false;
    }
    v["runs"] = rs;
  }
  // Worked out anew from the joined runs, because percentiles of separate parts cannot be
  // combined.
  Compute(out);
  out["wall"] = {{"seconds", wall}, {"parts", parts.size()}};
  return true;
}

void PrintTables(const json& s, FILE* f) {
  std::map<std::string, const json*> byName;
  // The map points into s, so s must stay unchanged while printing. A ranked name without a
  // variant would give a null pointer below.
  for (const json& v : s["variants"]) byName[v["name"].get<std::string>()] = &v;
  std::string goal = s["batch"].value("goal", "all-pads-minutes");
  const Goal* g = FindGoal(goal);
  size_t rank = 0, total = s["ranking"].size();
  for (const json& name : s["ranking"]) {
    const json& v = *byName[name.get<std::string>()];
    const json& st = v["stats"];
    ++rank;
    auto line0 = [&](const char* label, const json& x, int d) {
      std::fprintf(f, "  %-19s median %s (p10 %s, p90 %s)\n", label, Fixed(x["median"], d).c_str(), Fixed(x["p10"], d).c_str(),
                   Fixed(x["p90"], d).c_str());
    };
    std::fprintf(f, "\n#%zu of %zu: %s\n", rank, total, v["name"].get<std::string>().c_str());
    std::fprintf(f, "  %d runs%s; %s: ", st["runs"].get<int>(),
                 st["failed_runs"].get<int>() ? (", " + std::to_string(st["failed_runs"].get<int>()) + " FAILED").c_str() : "",
                 goal.c_str());
    if (st["goal"]["reached"].get<int>() == 0)
      std::fprintf(f, "not reached in any run\n");
    else
      std::fprintf(f, "median %s (p10 %s, p90 %s), reached in %d runs\n", Fixed(st["goal"]["median"], 2).c_str(),
                   Fixed(st["goal"]["p10"], 2).c_str(), Fixed(st["goal"]["p90"], 2).c_str(), st["goal"]["reached"].get<int>());
    std::fprintf(f, "  %-6s %-24s %6s %9s %9s %9s %9s %6s\n", "unlock", "area", "runs", "p10 (s)", "median", "p90 (s)", "gap (s)",
                 "ratio");
    for (const json& u : st["unlocks"])
      std::fprintf(f, "  %-6d %-24s %6d %9s %9s %9s %9s %6s\n", u["index"].get<int>(), u["area"].get<std::string>().c_str(),
                   u["reached"].get<int>(), Fixed(u["p10"], 1).c_str(), Fixed(u["median"], 1).c_str(), Fixed(u["p90"], 1).c_str(),
                   Fixed(u.value("gap", json()), 1).c_str(), Fixed(u.value("gap_ratio", json()), 2).c_str());
    // Blocks behind a contains test are optional, so a summary that lacks them still prints.
    if (st.contains("gap_ratio")) {
      const json& gr = st["gap_ratio"];
      std::fprintf(f, "  gap ratio (medians): min %s at unlock %s, max %s at unlock %s\n", Fixed(gr["min"], 2).c_str(),
                   Fixed(gr["min_at"], 0).c_str(), Fixed(gr["max"], 2).c_str(), Fixed(gr["max_at"], 0).c_str());
    }
    if (st.contains("first_pad_seconds")) line0("first pad (s):", st["first_pad_seconds"], 1);
    if (st.contains("earnings_rise")) {
      const json& er = st["earnings_rise"];
      std::fprintf(f, "  earnings rise:      median %s (p10 %s, p90 %s) in %d runs: %s/min in the 10 min before the last pad, %s/min "
                   "from the third to the fifth pad (medians)\n",
                   Fixed(er["ratio"]["median"], 2).c_str(), Fixed(er["ratio"]["p10"], 2).c_str(), Fixed(er["ratio"]["p90"], 2).c_str(),
                   er["runs"].get<int>(), Fixed(er["last_ten_minutes_per_minute"]["median"], 1).c_str(),
                   Fixed(er["third_to_fifth_pad_per_minute"]["median"], 1).c_str());
    }
    if (st.contains("upgrades")) {
      const json& up = st["upgrades"];
      std::fprintf(f, "  upgrades bought:    median %s (p10 %s, p90 %s); %s spent on them before the last pad (median; p10 %s, p90 %s)\n",
                   Fixed(up["bought"]["median"], 0).c_str(), Fixed(up["bought"]["p10"], 0).c_str(), Fixed(up["bought"]["p90"], 0).c_str(),
                   Fixed(up["spent_before_last_pad"]["median"], 0).c_str(), Fixed(up["spent_before_last_pad"]["p10"], 0).c_str(),
                   Fixed(up["spent_before_last_pad"]["p90"], 0).c_str());
    }
    line0("earned per minute:", st["earned_per_minute"], 1);
    line0("customers served:", st["served"], 0);
    line0("pads built:", st["pads_built"], 0);
    std::fprintf(f, "  invariant failures: %d (in %d runs)\n", st["invariant_failures"].get<int>(), st["runs_with_violations"].get<int>());
  }
  if (total < 2) return;
  std::fprintf(f, "\nranking by %s\n", g ? g->what : goal.c_str());
  std::fprintf(f, "%-4s %10s %8s %11s %8s %5s %5s  %s\n", "rank", "goal", "reached", "earned/min", "served", "pads", "inv", "variant");
  rank = 0;
  for (const json& name : s["ranking"]) {
    const json& st = (*byName[name.get<std::string>()])["stats"];
    // A goal column showing a dash still has a rank: no run got there, and the tie-breaks decided
    // the place.
    std::fprintf(f, "%-4zu %10s %8d %11s %8s %5s %5d  %s\n", ++rank, Fixed(st["goal"]["median"], 2).c_str(),
                 st["goal"]["reached"].get<int>(), Fixed(st["earned_per_minute"]["median"], 1).c_str(),
                 Fixed(st["served"]["median"], 0).c_str(), Fixed(st["pads_built"]["median"], 0).c_str(),
                 st["invariant_failures"].get<int>(), name.get<std::string>().c_str());
  }
}

}  // namespace summary
