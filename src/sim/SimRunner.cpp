// nightclub sim: headless, deterministic runs of the club, one or many.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Context.h"
#include "platform/base/Log.h"
#include "platform/core/Scene.h"
#include "platform/base/Time.h"
#include "sim/AllocationCount.h"
#include "sim/RoomStats.h"
#include "sim/SimGame.h"
#include "sim/Replay.h"
#include "sim/SimOptions.h"
#include "sim/SimRun.h"
#include "sim/SimStats.h"
#include "sim/Sweep.h"
#include "sim/Trace.h"
#include "sim/TutorialLog.h"

using nlohmann::json;

namespace {

// Taken during static initialisation, as close to the process start as the program gets.
const auto gProcessStart = std::chrono::steady_clock::now();

std::string TempPath(const std::string& stem, uint64_t seed, const char* ext) {
  auto dir = std::filesystem::temp_directory_path();
  return (dir / ("nightclub-" + stem + "-" + std::to_string(seed) + "-" + std::to_string(::getpid()) + ext)).string();
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Percentile(std::vector<float> v, double p) {
  if (v.empty()) return 0;
  size_t k = size_t(p * double(v.size() - 1) + 0.5);
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

class Progress {
 public:
  explicit Progress(bool on) : _on(on && ::isatty(2)) {}
  void Show(double doneMin, double totalMin, double wall) {
    if (!_on) return;
    auto now = std::chrono::steady_clock::now();
    if (now - _last < std::chrono::milliseconds(200)) return;
    _last = now;
    double frac = totalMin > 0 ? doneMin / totalMin : 1;
    double speed = wall > 0 ? doneMin * 60 / wall : 0;
    double left = speed > 0 ? (totalMin - doneMin) * 60 / speed : 0;
    int filled = int(frac * 30);
    std::fprintf(stderr, "\r[%-30s] %5.1f/%.1f game min  %6.0fx  %4.0fs left ", std::string(size_t(filled), '#').c_str(),
                 doneMin, totalMin, speed, left);
  }
  void Done() {
    if (_on) std::fprintf(stderr, "\r%*s\r", 80, "");
  }

 private:
  bool _on;
  std::chrono::steady_clock::time_point _last{};
};

json StaffJson(const SimStaff& s) {
  json list = json::array();
  for (auto& w : s.waiters)
    list.push_back({{"name", w.name}, {"kind", w.kind}, {"hired_at", w.hiredAt}, {"delivered", w.delivered},
                    {"thrown_away", w.thrownAway}, {"busy_seconds", w.busySeconds}, {"idle_seconds", w.idleSeconds},
                    {"counter_wait_seconds", w.counterWaitSeconds}, {"distance", w.distance},
                    {"longest_idle_with_work_seconds", w.longestIdleWithWorkSeconds}});
  return list;
}

json ItemsServedJson(const SimStaff& s) {
  return {{"player", s.itemsByPlayer},
          {"waiters", s.itemsByWaiters},
          {"last_30_minutes", {{"player", s.lateItemsByPlayer}, {"waiters", s.lateItemsByWaiters}}},
          {"first_hire", {{"game_seconds", s.firstHireAt},
                          {"earned_per_minute_before", s.earnedPerMinuteBefore},
                          {"earned_per_minute_after", s.earnedPerMinuteAfter}}}};
}
}  // namespace

json ReportJson(const SimStats& s) {
  json unlocks = json::array();
  for (auto& u : s.unlocks)
    unlocks.push_back({{"index", u.index}, {"area", u.area}, {"game_seconds", u.gameSeconds}, {"restored", u.restored}});
  auto snap = [](const SimSnapshot& x) { return json{{"money", x.money}, {"playtime", x.playtime}, {"pads_built", x.padsBuilt}}; };
  json report = {{"seed", s.seed},
          {"content", s.content},
          {"bot", s.bot},
          {"game_seconds", s.gameSeconds},
          {"wall_seconds", s.wallSeconds},
          {"frames", s.frames},
          {"speed", s.wallSeconds > 0 ? s.gameSeconds / s.wallSeconds : 0.0},
          {"start", snap(s.start)},
          {"end", snap(s.end)},
          {"money", {{"earned", s.moneyEarned}, {"spent", s.moneySpent}}},
          {"customers", {{"spawned", s.customersSpawned}, {"served", s.customersServed}}},
          {"unlocks", unlocks},
          {"tutorial", TutorialJson(s.tutorial)},
          {"frame_ms",
           {{"p50", Percentile(s.frameMs, 0.5)},
            {"p95", Percentile(s.frameMs, 0.95)},
            {"p99", Percentile(s.frameMs, 0.99)},
            {"max", s.frameMs.empty() ? 0.0 : double(*std::max_element(s.frameMs.begin(), s.frameMs.end()))},
            {"max_at_frame", s.slowestFrame}}},
          {"frame_cpu_ms",
           {{"p50", Percentile(s.frameCpuMs, 0.5)},
            {"p99", Percentile(s.frameCpuMs, 0.99)},
            {"max", s.frameCpuMs.empty() ? 0.0 : double(*std::max_element(s.frameCpuMs.begin(), s.frameCpuMs.end()))}}},
          // null when the binary cannot count (a sanitizer build) or no frame was steady
          {"allocs_per_frame", s.allocationsCounted && s.steadyFrames > 0
                                   ? json(double(s.steadyAllocations) / double(s.steadyFrames))
                                   : json(nullptr)},
          {"allocations", {{"steady_frames", s.steadyFrames}, {"allocating_frames", s.allocatingFrames},
                           {"total", s.steadyAllocations}}},
          {"startup_ms", s.startupMs >= 0 ? json(s.startupMs) : json(nullptr)},
          {"invariants", {{"ok", s.violations.empty()}, {"violations", s.violations}}},
          {"staff", StaffJson(s.staff)},
          {"items_served", ItemsServedJson(s.staff)},
          {"exit_code", s.exitCode},
          {"pads_total", s.padsTotal},
          {"earned_by_minute", s.earnedByMinute},
          {"overrides", s.overrides}};
  RoomStats::AddToReport(s, report);
  return report;
}

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  return bool(f);
}

}  // namespace

int RunOne(const SimOptions& o, SimStats& stats, bool progress) { return RunOne(o, stats, progress, gProcessStart); }

// `started`: when this run's process began (a forked run: when it was forked).
int RunOne(const SimOptions& o, SimStats& stats, bool progress, std::chrono::steady_clock::time_point started) {
  stats.seed = o.seed;
  stats.overrides = o.overrides;
  stats.content = o.content;
  stats.bot = o.bot;
  ContextOptions co;
  co.seed = o.seed;
  co.savePath = o.save.empty() ? TempPath("sim", o.seed, ".db") : o.save;
  co.logPath = co.savePath + ".log";
  co.logToStderr = !o.quiet;
  bool tempSave = o.save.empty();
  int code = 0;
  {
    Context ctx(co);
    if (!SimGame::StoresUsable(ctx)) return 1;
    Trace trace(o.trace);
    if (!trace.ok()) {
      std::fprintf(stderr, "sim: cannot write the trace file %s\n", o.trace.c_str());
      return 1;
    }
    SimGame game(ctx, o, trace, stats);
    if (!game.Load()) return 1;
    const uint64_t frames = uint64_t(o.minutes * 60.0 * 60.0 + 0.5);
    stats.frameMs.reserve(frames);
    stats.frameCpuMs.reserve(frames);
    Progress bar(progress);
    auto wallStart = std::chrono::steady_clock::now();
    stats.allocationsCounted = allocations::Counted();
    const uint64_t warmUpFrames = 60 * 60;  // the first game minute fills pools and lists
    float slowest = -1;
    for (uint64_t i = 0; i < frames && !ctx.quitRequested; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      const double c0 = ThreadCpuMs();
      game.BeforeFrame();
      uint64_t a0 = allocations::ThisThread();
      ctx.RunFrame(1.f / 60.f);
      uint64_t made = allocations::ThisThread() - a0;
      game.AfterFrame();
      const double c1 = ThreadCpuMs();
      auto t1 = std::chrono::steady_clock::now();
      stats.frameMs.push_back(std::chrono::duration<float, std::milli>(t1 - t0).count());
      stats.frameCpuMs.push_back(float(c1 - c0));
      if (stats.frameMs.back() > slowest) {
        slowest = stats.frameMs.back();
        stats.slowestFrame = ctx.time().frameCount;
      }
      if (stats.startupMs < 0 && game.menuShown())
        stats.startupMs = std::chrono::duration<double, std::milli>(t1 - started).count();
      if (ctx.time().frameCount > warmUpFrames && !game.BuiltThisFrame()) {
        ++stats.steadyFrames;
        stats.steadyAllocations += made;
        if (made) ++stats.allocatingFrames;
      }
      if ((i & 255) == 0) bar.Show(ctx.time().time / 60.0, o.minutes, std::chrono::duration<double>(t1 - wallStart).count());
    }
    bar.Done();
    stats.frames = ctx.time().frameCount;
    stats.gameSeconds = ctx.time().time;
    game.Finish();
    ctx.Quit();
    stats.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    code = stats.violations.empty() ? 0 : 3;
  }
  if (tempSave) {
    std::error_code ec;
    for (const char* ext : {"", "-wal", "-shm", ".log", ".analytics.jsonl", ".lock"})
      std::filesystem::remove(co.savePath + ext, ec);
  }
  stats.exitCode = code;
  return code;
}

namespace {

std::string RunLine(const SimStats& s) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "seed %llu: %.0f game s in %.2f s (%.0fx), pads %d, earned %lld, served %lld%s",
                (unsigned long long)s.seed, s.gameSeconds, s.wallSeconds, s.wallSeconds > 0 ? s.gameSeconds / s.wallSeconds : 0,
                s.end.padsBuilt, (long long)s.moneyEarned, (long long)s.customersServed,
                s.violations.empty() ? "" : ", INVARIANTS BROKEN");
  return buf;
}

int CheckDeterminism(const SimOptions& o) {
  std::string a = TempPath("det-a", o.seed, ".jsonl"), b = TempPath("det-b", o.seed, ".jsonl");
  for (const std::string* path : {&a, &b}) {
    SimOptions one = o;
    one.trace = *path;
    one.save.clear();
    one.report.clear();
    one.plot.clear();
    one.quiet = true;
    SimStats s;
    if (int code = RunOne(one, s, ::isatty(2)); code != 0) return code;
  }
  std::ifstream fa(a), fb(b);
  std::string la, lb;
  int line = 0, code = 0;
  for (;;) {
    bool ga = bool(std::getline(fa, la)), gb = bool(std::getline(fb, lb));
    ++line;
    if (!ga && !gb) {
      std::printf("deterministic: %d trace lines identical\n", line - 1);
      break;
    }
    if (!ga || !gb || la != lb) {
      std::printf("NOT deterministic: first difference at trace line %d\n  run 1: %s\n  run 2: %s\n", line,
                  ga ? la.c_str() : "(end)", gb ? lb.c_str() : "(end)");
      code = 4;
      break;
    }
  }
  std::error_code ec;
  std::filesystem::remove(a, ec);
  std::filesystem::remove(b, ec);
  return code;
}

}  // namespace

int RunSim(const SimOptions& o) {
  if (o.bot != "greedy" && o.bot != "idle") {
    std::fprintf(stderr, "sim: unknown bot \"%s\" (greedy or idle)\n", o.bot.c_str());
    return 2;
  }
  if (o.checkDeterminism) return CheckDeterminism(o);
  if (!o.replay.empty()) return RunReplay(o);
  if (o.runs > 1 || !o.shard.empty()) {
    Batch batch;
    batch.base = o;
    batch.variants = {{"base", o.content, {}}};
    return RunBatch(batch);
  }
  SimStats stats;
  int code = RunOne(o, stats, true);
  if (code == 1) return 1;
  std::printf("%s\n", RunLine(stats).c_str());
  if (!o.report.empty() && !WriteFile(o.report, ReportJson(stats).dump(1))) {
    std::fprintf(stderr, "sim: cannot write %s\n", o.report.c_str());
    return 1;
  }
  if (!o.plot.empty() && !WriteSvgPlot(o.plot, stats)) {
    std::fprintf(stderr, "sim: cannot write %s\n", o.plot.c_str());
    return 1;
  }
  return code;
}
