/*
 * Expands a batch into one list of (variant, seed) runs, forks a child process for each and
 * gathers the results into one summary. RunSweep only builds the variants and hands them to
 * RunBatch, which checks its options and content first, then keeps up to `jobs` children alive
 * until the list is used up. A child passes back just an exit code and a temporary JSON report,
 * whose path is fixed before the fork. The parent reads those reports in list order after the last
 * child ends, so the order in which children finish never shows in the summary.
 */
#include "sim/Sweep.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Context.h"
#include "sim/Overrides.h"
#include "sim/RoomStats.h"
#include "sim/StaffStats.h"
#include "sim/Shard.h"
#include "sim/SimRun.h"
#include "sim/SimStats.h"
#include "sim/Summary.h"

using nlohmann::json;

namespace {

// The check, the runs and the summary all take their overrides from here, so the three agree on
// the list and its order.
std::vector<std::string> AllOverrides(const Batch& b, const Variant& v) {
  std::vector<std::string> all = b.base.overrides;
  all.insert(all.end(), v.overrides.begin(), v.overrides.end());
  return all;
}

// Every variant's content and overrides checked once, here, before hundreds of runs
// would each print the same mistake. Prints the problems; false when any is an error.
bool CheckVariants(const Batch& b) {
  bool ok = true;
  ContextOptions co;
  // The errors are printed from the report below instead.
  co.logToStderr = false;
  for (const Variant& v : b.variants) {
    // A fresh context for each variant, so nothing loaded for one is there when the next is
    // checked.
    Context ctx(co);
    ContentReport report;
    Overrides changes(AllOverrides(b, v));
    // The overrides go in through the editor callback, so the check covers the content as changed,
    // not just the folder.
    bool clean = ContentLoader::Check(v.content, ctx.scene(), report, [&](ContentEditor& e) { changes.Apply(e); });
    for (const auto& p : report.problems())
      if (p.severity == ContentReport::Severity::Error) std::fprintf(stderr, "%s\n", p.Text().c_str());
    // No early exit: one attempt shows the errors of every variant.
    ok = ok && clean;
  }
  return ok;
}

// Called in the parent before any fork, so the pid is the parent's: both sides know the same path,
// and two batches running at once do not share files. `slot` is the run's place in the item list.
std::string RunReportPath(size_t slot) {
  return (std::filesystem::temp_directory_path() /
          ("nightclub-batch-" + std::to_string(::getpid()) + "-" + std::to_string(slot) + ".json"))
      .string();
}

}  // namespace

// One pass that cuts at commas while outside quotes and at bracket depth 0; everything else,
// quotes and brackets included, stays in the value. An empty list gives one empty value, and "1,"
// gives "1" and "".
std::vector<std::string> SplitValues(const std::string& list) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < list.size(); ++i) {
    char c = list[i];
    if (quoted) {
      // The backslash is added here and the character after it at the foot of the loop, so an
      // escaped quote does not end the string.
      if (c == '\\' && i + 1 < list.size()) cur += c, c = list[++i];
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closing bracket at depth 0 fails the test above and is kept as plain text, so the depth
      // never goes negative.
      --depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(cur);
      cur.clear();
      // Skips the append below, which drops the comma itself.
      continue;
    }
    cur += c;
  }
  out.push_back(cur);
  return out;
}

// Returns 2 for a bad shard or goal, 1 when a variant fails its check, and otherwise the highest
// code among the runs, raised to at least 1 if a fork or the report fails.
int RunBatch(const Batch& b) {
  const SimOptions& o = b.base;
  Shard shard;
  std::string error;
  if (!Shard::Parse(o.shard, shard, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!summary::FindGoal(b.goal)) {
    std::string names;
    for (auto& g : summary::Goals()) names += std::string(names.empty() ? "" : ", ") + g.name;
    std::fprintf(stderr, "unknown goal \"%s\" (one of: %s)\n", b.goal.c_str(), names.c_str());
    return 2;
  }
  if (!CheckVariants(b)) return 1;

  struct Item {
    size_t variant;
    uint64_t seed;
    std::string report;
    pid_t pid = 0;
    int code = 0;
  };
  // Runs are numbered over the whole batch before the shard picks its own: with 10 seeds, the
  // fifth seed of the second variant is 1 * 10 + 4 = 14. Shards given the same options therefore
  // agree on the numbers.
  std::vector<Item> items;
  for (size_t v = 0; v < b.variants.size(); ++v)
    for (int i = 0; i < o.runs; ++i)
      if (shard.Holds(v * size_t(o.runs) + size_t(i))) items.push_back({v, o.seed + uint64_t(i), RunReportPath(items.size())});

  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  int jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
  // No more jobs than runs, but still 1 when this shard holds none.
  jobs = std::max(1, std::min(jobs, int(items.size())));
  size_t next = 0, done = 0;
  int running = 0, worst = 0;
  bool counter = !b.runLines && ::isatty(2);
  auto wallStart = std::chrono::steady_clock::now();
  while (next < items.size() || running > 0) {
    while (running < jobs && next < items.size()) {
      Item& it = items[next++];
      std::fflush(nullptr);  // nothing buffered twice
      pid_t pid = ::fork();
      if (pid == 0) {
        auto forked = std::chrono::steady_clock::now();
        // The child works on its own copy of the options, cut down to one variant and one seed.
        SimOptions one = o;
        one.content = b.variants[it.variant].content;
        one.overrides = AllOverrides(b, b.variants[it.variant]);
        one.seed = it.seed;
        one.runs = 1;
        one.save.clear();  // each run its own fresh save
        one.trace.clear();
        one.plot.clear();
        // The batch's report path belongs to the parent, which writes the summary there at the
        // end.
        one.report.clear();
        one.shard.clear();
        one.quiet = true;
        SimStats s;
        int code = RunOne(one, s, false, forked);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // _exit, which runs no destructors.
        std::ofstream(it.report) << ReportJson(s).dump();
        // _exit does not flush stdio and skips the exit handlers inherited from the parent, so
        // output has to be flushed by hand.
        std::fflush(nullptr);
        ::_exit(code);
      }
      if (pid < 0) {
        std::fprintf(stderr, "cannot start a run: fork failed\n");
        // No report file will exist for this item, so it ends up in the summary as a failed run
        // with exit code 1.
        it.code = 1;
        worst = std::max(worst, 1);
        continue;
      }
      it.pid = pid;
      ++running;
    }
    // Reached when the last forks failed and no child is left to wait for.
    if (running == 0) break;
    int status = 0;
    pid_t pid = ::wait(&status);
    if (pid <= 0) break;
    --running;
    ++done;
    for (Item& it : items) {
      if (it.pid != pid) continue;
      // A child killed by a signal has no exit status and counts as 1.
      it.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
      worst = std::max(worst, it.code);
      if (!b.runLines) break;
      std::ifstream f(it.report);
      // With exceptions off, a missing or cut-short file yields a discarded value instead of
      // throwing.
      json r = json::parse(f, nullptr, false);
      std::string who = (b.variants.size() > 1 ? "variant " + std::to_string(it.variant + 1) + " " : "") + "seed " + std::to_string(it.seed);
      if (r.is_discarded())
        std::printf("%s: failed (exit %d)\n", who.c_str(), it.code);
      else
        std::printf("%s: %.0f game s in %.2f s (%.0fx), pads %d, earned %lld, served %lld\n", who.c_str(),
                    r["game_seconds"].get<double>(), r["wall_seconds"].get<double>(), r["speed"].get<double>(),
                    r["end"]["pads_built"].get<int>(), r["money"]["earned"].get<long long>(), r["customers"]["served"].get<long long>());
      std::fflush(stdout);
      break;
    }
    if (counter) std::fprintf(stderr, "\r%zu/%zu runs done ", done, items.size());
  }
  // Blanks the counter line with 40 spaces and returns to its start.
  if (counter) std::fprintf(stderr, "\r%*s\r", 40, "");
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  json s = {{"batch", {{"minutes", o.minutes}, {"seed", o.seed}, {"runs", o.runs}, {"bot", o.bot}, {"goal", b.goal}}},
            {"variants", json::array()}};
  for (const Variant& v : b.variants)
    s["variants"].push_back({{"name", v.name}, {"content", v.content}, {"overrides", AllOverrides(b, v)}, {"runs", json::array()}});
  double gameTotal = 0;
  std::vector<double> speeds;
  // Items were listed by variant, then seed, so appending in this order keeps each variant's runs
  // sorted by seed.
  for (const Item& it : items) {
    std::ifstream f(it.report);
    json r = json::parse(f, nullptr, false);
    f.close();
    std::error_code ec;
    std::filesystem::remove(it.report, ec);
    // A failed run keeps its seed and place in the list but adds nothing to the speed figures.
    if (r.is_discarded()) r = {{"seed", it.seed}, {"failed", true}, {"exit_code", it.code}};
    else {
      gameTotal += r["game_seconds"].get<double>();
      speeds.push_back(r["speed"].get<double>());
    }
    s["variants"][it.variant]["runs"].push_back(r);
  }
  if (!shard.whole()) s["shard"] = {{"index", shard.index}, {"count", shard.count}};
  summary::Compute(s);
  std::sort(speeds.begin(), speeds.end());
  // With an even count this is the upper of the two middle values: of 4 speeds, the third
  // smallest.
  double runSpeed = speeds.empty() ? 0 : speeds[speeds.size() / 2];
  // Game time of all runs over the batch's wall time: 8 runs of 600 game seconds in 60 s give 80x.
  // If the median run made 20x, the last line reports 4.0 x.
  double overall = wall > 0 ? gameTotal / wall : 0;
  s["wall"] = {{"seconds", wall}, {"jobs", jobs}, {"speed", overall}, {"median_run_speed", runSpeed}};
  summary::PrintTables(s, stdout);
  if (b.variants.size() == 1) RoomStats::PrintSummary(std::vector<json>(s["variants"][0]["runs"].begin(), s["variants"][0]["runs"].end()));
  if (b.variants.size() == 1) StaffStats::PrintSummary(std::vector<json>(s["variants"][0]["runs"].begin(), s["variants"][0]["runs"].end()));
  std::printf("\n%zu runs%s, %zu variant%s x seeds %llu..%llu, %d jobs, %.1f s wall: %.0fx real time overall, %.1f x the median run's speed\n",
              items.size(), shard.whole() ? "" : (" (shard " + std::to_string(shard.index + 1) + "/" + std::to_string(shard.count) + ")").c_str(),
              b.variants.size(), b.variants.size() == 1 ? "" : "s", (unsigned long long)o.seed,
              (unsigned long long)(o.seed + uint64_t(o.runs) - 1), jobs, wall, overall, runSpeed > 0 ? overall / runSpeed : 0);
  if (!o.report.empty()) {
    std::ofstream f(o.report, std::ios::binary);
    f << s.dump(1);
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", o.report.c_str());
      return std::max(worst, 1);
    }
  }
  return worst;
}

int RunSweep(const SweepOptions& so) {
  Batch b;
  b.base = so.sim;
  b.goal = so.goal;
  b.runLines = false;
  if (!so.compare.empty()) {
    if (so.compare.size() != 2 || !so.vary.empty()) {
      std::fprintf(stderr, "sweep: --compare takes two content folders, and no --vary\n");
      return 2;
    }
    // The folder serves as both name and content; any --set in the base options still applies to
    // both sides.
    for (const std::string& dir : so.compare) b.variants.push_back({dir, dir, {}});
    return RunBatch(b);
  }
  if (so.vary.empty()) {
    std::fprintf(stderr, "sweep: give one or more --vary TARGET=V1,V2,... or --compare DIR_A DIR_B\n");
    return 2;
  }
  // The grid: every combination of one value per --vary, the first --vary slowest.
  std::vector<Variant> grid = {{"", so.sim.content, {}}};
  // Each pass replaces the grid with every old entry times every new value: a=1,2 and then b=3,4
  // gives "a=1 b=3", "a=1 b=4", "a=2 b=3", "a=2 b=4".
  for (const std::string& v : so.vary) {
    size_t eq = v.find('=');
    // Only the first '=' separates target from values, so a value may contain one; an empty target
    // or an empty list is refused.
    if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
      std::fprintf(stderr, "sweep: --vary takes TARGET=V1,V2,... (got \"%s\")\n", v.c_str());
      return 2;
    }
    std::vector<Variant> next;
    for (const Variant& g : grid)
      for (const std::string& value : SplitValues(v.substr(eq + 1))) {
        Variant n = g;
        std::string one = v.substr(0, eq) + "=" + value;
        n.name += (n.name.empty() ? "" : " ") + one;
        n.overrides.push_back(one);
        next.push_back(n);
      }
    grid = std::move(next);
  }
  b.variants = std::move(grid);
  return RunBatch(b);
}
