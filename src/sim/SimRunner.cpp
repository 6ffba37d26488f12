// nightclub sim: headless, deterministic runs of the club, one or many.
#include <sys/resource.h>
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
#include "platform/stores/Stores.h"
#include "sim/AllocationCount.h"
#include "sim/OpenRun.h"
#include "sim/RoomStats.h"
#include "sim/SimGame.h"
#include "sim/Replay.h"
#include "sim/SimOptions.h"
#include "sim/SimRun.h"
#include "sim/SimStats.h"
#include "sim/Sweep.h"
#include "sim/Trace.h"
#include "sim/UpgradeLedger.h"
#include "sim/TutorialLog.h"

using nlohmann::json;

namespace {

// Taken during static initialisation, as close to the process start as the program gets.
const auto gProcessStart = std::chrono::steady_clock::now();

// The seed and the process id keep runs apart, so forked runs do not share a file. Seed 7 in
// process 4242 with stem "sim" gives nightclub-sim-7-4242.db in the system's temporary directory.
// Calls with the same stem, seed and extension in one process return the same path.
std::string TempPath(const std::string& stem, uint64_t seed, const char* ext) {
  auto dir = std::filesystem::temp_directory_path();
  return (dir / ("nightclub-" + stem + "-" + std::to_string(seed) + "-" + std::to_string(::getpid()) + ext)).string();
}

// CPU time of the calling thread alone: work done on other threads and time spent waiting are not
// in it. Only differences between two readings mean anything to the caller.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

class Progress {
 public:
  // Descriptor 2 is stderr. When it is redirected to a file or a pipe the bar stays off, so no
  // carriage returns end up there.
  explicit Progress(bool on) : _on(on && ::isatty(2)) {}
  void Show(double doneMin, double totalMin, double wall) {
    if (!_on) return;
    auto now = std::chrono::steady_clock::now();
    // At most five redraws a second of real time, however often the frame loop calls.
    if (now - _last < std::chrono::milliseconds(200)) return;
    _last = now;
    double frac = totalMin > 0 ? doneMin / totalMin : 1;
    // Speed is game seconds per wall second. With 5 of 10 game minutes done after 3 s it is 5 * 60
    // / 3 = 100x, which leaves 5 * 60 / 100 = 3 s, and 15 of the 30 cells are filled.
    double speed = wall > 0 ? doneMin * 60 / wall : 0;
    double left = speed > 0 ? (totalMin - doneMin) * 60 / speed : 0;
    int filled = int(frac * 30);
    std::fprintf(stderr, "\r[%-30s] %5.1f/%.1f game min  %6.0fx  %4.0fs left ", std::string(size_t(filled), '#').c_str(),
                 doneMin, totalMin, speed, left);
  }
  void Done() {
    // Blanks the line with 80 spaces and returns to its start, so the next message does not run
    // into what is left of the bar.
    if (_on) std::fprintf(stderr, "\r%*s\r", 80, "");
  }

 private:
  bool _on;
  std::chrono::steady_clock::time_point _last{};
};

json StaffJson(const SimStaff& s) {
  // Starts as an array so that a run without waiters reports [] and not null.
  json list = json::array();
  for (auto& w : s.waiters)
    list.push_back({{"name", w.name}, {"kind", w.kind}, {"hired_at", w.hiredAt}, {"delivered", w.delivered},
                    {"thrown_away", w.thrownAway}, {"busy_seconds", w.busySeconds}, {"idle_seconds", w.idleSeconds},
                    {"counter_wait_seconds", w.counterWaitSeconds}, {"distance", w.distance},
                    {"longest_idle_with_work_seconds", w.longestIdleWithWorkSeconds}});
  return list;
}

// Windows that did not fit in the run, and a run without a hire, keep their negative value here;
// they are not turned into null.
json ItemsServedJson(const SimStaff& s) {
  return {{"player", s.itemsByPlayer},
          {"waiters", s.itemsByWaiters},
          {"last_30_minutes", {{"player", s.lateItemsByPlayer}, {"waiters", s.lateItemsByWaiters}}},
          {"first_hire", {{"game_seconds", s.firstHireAt},
                          {"earned_per_minute_before", s.earnedPerMinuteBefore},
                          {"earned_per_minute_after", s.earnedPerMinuteAfter}}}};
}
}  // namespace

// Reads only the collected statistics, never the game, so it can be called after RunOne has closed
// the context. A figure that was not measured becomes null where the statistics can tell: a
// negative start-up time, or allocations without a steady frame. Speed is 0 when no wall time was
// recorded.
json ReportJson(const SimStats& s) {
  json unlocks = json::array();
  for (auto& u : s.unlocks)
    unlocks.push_back({{"index", u.index}, {"area", u.area}, {"game_seconds", u.gameSeconds}, {"restored", u.restored}});
  auto snap = [](const SimSnapshot& x) { return json{{"money", x.money}, {"playtime", x.playtime}, {"pads_built", x.padsBuilt}, {"carried", x.carried}}; };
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
           {{"p50", s.frameMs.Percentile(0.5)},
            {"p95", s.frameMs.Percentile(0.95)},
            {"p99", s.frameMs.Percentile(0.99)},
            {"max", s.frameMs.max()},
            {"max_at_frame", s.slowestFrame}}},
          {"frame_cpu_ms",
           {{"p50", s.frameCpuMs.Percentile(0.5)},
            {"p99", s.frameCpuMs.Percentile(0.99)},
            {"max", s.frameCpuMs.max()}}},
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
          {"store",
           {{"ok", s.stored},
            {"error", s.storeError},
            {"stored_game_seconds", s.storedSeconds},
            {"commits", s.storeCommits},
            {"statements", s.storeStatements},
            {"rows_written", s.storeRows}}},
          {"peak_rss_kb_by_game_hour", s.peakRssKbByHour},
          {"exit_code", s.exitCode},
          {"pads_total", s.padsTotal},
          {"earned_by_minute", s.earnedByMinute},
          {"overrides", s.overrides}};
  // These two add to the object built above, so they have to come after it.
  RoomStats::AddToReport(s, report);
  UpgradeLedger::AddToReport(report, s.upgrades);
  return report;
}

namespace {

// Replaces what the file held. A path that cannot be opened needs no check of its own: the stream
// is then already failed, the write does nothing and the result is false.
bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  f.close();  // a full disk shows only once the buffer goes out
  return !f.fail();
}

// The kernel's high-water mark for the whole process: it does not fall when memory is released, so
// the hourly figures can only stay level or rise.
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Removes a temporary profile and what the run put beside it, however the run ends.
struct TempProfile {
  // Empty when the run plays on a profile the user named, which must survive the run.
  std::string path;
  ~TempProfile() {
    if (!path.empty()) RemoveProfileFiles(path);
  }
};

}  // namespace

int RunOne(const SimOptions& o, SimStats& stats, bool progress) { return RunOne(o, stats, progress, gProcessStart); }

// One run in this process. Returns the exit code (0 ok, 1 could not start or could not
// store its progress, 3 invariant broken).
// `started`: when this run's process began (a forked run: when it was forked).
int RunOne(const SimOptions& o, SimStats& stats, bool progress, std::chrono::steady_clock::time_point started) {
  ContextOptions co;
  co.seed = o.seed;
  co.savePath = o.save.empty() ? TempPath("sim", o.seed, ".db") : o.save;
  co.logPath = co.savePath + ".log";
  co.logToStderr = !o.quiet;
  TempProfile temp;  // declared before the context: removed after the context has closed it
  if (o.save.empty()) temp.path = co.savePath;
  int code = 0;
  {
    OpenRun run(co, o, stats);
    if (!run.ok()) return 1;
    Context& ctx = run.ctx();
    Trace& trace = run.trace();
    SimGame& game = run.game();
    // Sixty frames per game second; adding 0.5 rounds to the nearest frame because the cast
    // truncates. 10 minutes give 36000 frames, and 0.001 minutes give 3.6 + 0.5, cut to 4.
    const uint64_t frames = uint64_t(o.minutes * 60.0 * 60.0 + 0.5);
    Progress bar(progress);
    Stores& stores = ctx.stores();
    SimSnapshot stored = stats.start;  // the state of the last frame the profile holds
    // The baseline for spotting new commits: those made while the run was being opened do not
    // count as progress.
    uint64_t commits = stores.commits();
    double nextHour = 3600;
    auto wallStart = std::chrono::steady_clock::now();
    stats.allocationsCounted = allocations::Counted();
    const uint64_t warmUpFrames = 60 * 60;  // the first game minute fills pools and lists
    // Below any real duration, so the first counted frame becomes the slowest one so far.
    float slowest = -1;
    // One clock reading of each kind a frame: a frame's end is the next one's start (the
    // thread clock is a system call, and two a frame were a few percent of a fast run).
    auto t0 = std::chrono::steady_clock::now();
    const bool cpu = o.frameCpu;
    double c0 = cpu ? ThreadCpuMs() : 0;
    for (uint64_t i = 0; i < frames && !ctx.quitRequested; ++i) {
      // The frames up to the first menu frame start every component and belong to start-up
      // (`startup_ms`); the frame figures are of the game as it is played. A run whose menu
      // never shows counts from its second game second.
      const bool startingUp = stats.startupMs < 0 && i < 60;
      // The order matters: input goes in before the frame that reacts to it, and AfterFrame
      // observes the state that frame produced.
      game.BeforeFrame();
      // The two readings enclose RunFrame alone, so allocations by the bot, the trace and the
      // checks are not charged to the game. Those of other threads are not seen.
      uint64_t a0 = allocations::ThisThread();
      // A fixed step, whatever the frame really took: game time then does not depend on the speed
      // of the machine.
      ctx.RunFrame(1.f / 60.f);
      uint64_t made = allocations::ThisThread() - a0;
      game.AfterFrame();
      const double c1 = cpu ? ThreadCpuMs() : 0;
      auto t1 = std::chrono::steady_clock::now();
      const float ms = std::chrono::duration<float, std::milli>(t1 - t0).count();
      // The flag was set before the frame ran, so the frame that first shows the menu still
      // belongs to start-up. The time of a counted frame includes BeforeFrame and AfterFrame, and
      // also the bookkeeping at the end of the previous turn.
      if (!startingUp) {
        stats.frameMs.Add(ms);
        if (cpu) stats.frameCpuMs.Add(float(c1 - c0));
        if (ms > slowest) {
          slowest = ms;
          stats.slowestFrame = ctx.time().frameCount;
        }
      }
      // Set once: a negative value means the menu has not been seen yet, and if it never shows the
      // report gives null.
      if (stats.startupMs < 0 && game.menuShown())
        stats.startupMs = std::chrono::duration<double, std::milli>(t1 - started).count();
      // Frames that build a pad or the navigation mesh are left out because their allocations are
      // not those of ordinary play. Counting starts at frame 3601.
      if (ctx.time().frameCount > warmUpFrames && !game.BuiltThisFrame()) {
        ++stats.steadyFrames;
        stats.steadyAllocations += made;
        if (made) ++stats.allocatingFrames;
      }
      // Leaves before the snapshot below, so `stored` and storedSeconds stay at the last commit
      // that went through.
      if (stores.commitFailing()) break;
      // A changed counter means this frame's state reached the profile. The snapshot is taken at
      // once, since the game moves on with the next frame.
      if (stores.commits() != commits) {
        commits = stores.commits();
        stored = game.Snapshot();
        stats.storedSeconds = ctx.time().time;
      }
      // One test is enough, as a frame advances 1/60 s and cannot skip an hour. A run that ends
      // before 3600 game seconds adds no sample.
      if (ctx.time().time >= nextHour) {
        stats.peakRssKbByHour.push_back(PeakRssKb());
        nextHour += 3600;
      }
      // Every 256th frame, about 4.3 game seconds apart, so that most frames skip even the call;
      // Show then limits the redraws by real time.
      if ((i & 255) == 0) bar.Show(ctx.time().time / 60.0, o.minutes, std::chrono::duration<double>(t1 - wallStart).count());
      t0 = t1;
      c0 = c1;
    }
    bar.Done();
    stats.frames = ctx.time().frameCount;
    stats.gameSeconds = ctx.time().time;
    stats.storeCommits = stores.commits();
    stats.storeStatements = stores.sqlStatements();
    stats.storeRows = stores.rowsWritten();
    // Kept from before Quit, because its last attempt may succeed and the cause of the early stop
    // would be lost.
    bool failed = stores.commitFailing();
    std::string failure = stores.commitError();
    // Has to run before Quit, while the game can still be read. If the last commit fails, the end
    // state it recorded is replaced below by the last stored one.
    game.Finish();
    ctx.Quit();  // one more try: a commit that succeeds now writes every pending change
    if (stores.commitFailing()) {
      // The game went on in memory, but nothing since the last written frame is kept: the
      // report says what the profile holds.
      stats.stored = false;
      stats.storeError = stores.commitError();
      stats.end = stored;
    } else {
      stats.storedSeconds = ctx.time().time;
    }
    // A run cut short returns 1 even when the last commit went through, since the requested
    // minutes were not played. Broken invariants then show in the report, not in the exit code.
    if (failed) {
      std::fprintf(stderr, "sim: %s; the run stopped at %.1f game seconds and the profile holds the game as it was at %.1f s\n",
                   failure.c_str(), stats.gameSeconds, stats.storedSeconds);
      code = 1;
    } else {
      code = stats.violations.empty() ? 0 : 3;
    }
    stats.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!trace.Close()) {
      std::fprintf(stderr, "sim: could not write the trace file %s (disk full?)\n", o.trace.c_str());
      // Keeps a 3 for broken invariants and raises only a 0.
      code = std::max(code, 1);
    }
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

// Plays the same options twice, one run after the other, and compares the traces line by line.
// Returns 0 when they match, 4 at the first difference, or the code of a run that failed.
int CheckDeterminism(const SimOptions& o) {
  std::string a = TempPath("det-a", o.seed, ".jsonl"), b = TempPath("det-b", o.seed, ".jsonl");
  for (const std::string* path : {&a, &b}) {
    SimOptions one = o;
    one.trace = *path;
    // Without a save path each run gets a temporary profile. Both use the same path, but the first
    // run's is removed before RunOne returns, so the second does not continue from its progress.
    one.save.clear();
    one.report.clear();
    one.plot.clear();
    one.quiet = true;
    SimStats s;
    if (int code = RunOne(one, s, ::isatty(2)); code != 0) {
      std::error_code ec;
      std::filesystem::remove(a, ec);  // nothing of a failed check stays behind
      std::filesystem::remove(b, ec);
      return code;
    }
  }
  std::ifstream fa(a), fb(b);
  std::string la, lb;
  int line = 0, code = 0;
  for (;;) {
    // Both files are read on every turn, even when the first has ended: this keeps them in step
    // and shows which trace is shorter.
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

// The same file, however it is spelt: links and ".." followed, hard links compared by inode.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec1, ec2;
  if (fs::exists(a, ec1) && fs::exists(b, ec2) && fs::equivalent(a, b, ec1)) return true;
  // For files that do not exist yet, such as a report still to be written: the part of the path
  // that exists is resolved and the rest is tidied as text. A path that cannot be resolved counts
  // as a different file.
  fs::path ra = fs::weakly_canonical(fs::absolute(a, ec1), ec1), rb = fs::weakly_canonical(fs::absolute(b, ec2), ec2);
  return !ec1 && !ec2 && ra == rb;
}

std::string ProfileCompanionNamed(const std::string& output, const std::string& profile) {
  // The empty suffix is the database itself. With the profile p.db, the output ./p.db-wal is named
  // as "the profile's -wal file".
  for (const char* companion : {"", "-wal", "-shm", "-journal", ".lock", ".log", ".analytics.jsonl"})
    if (SameFile(output, profile + companion)) return companion[0] ? "the profile's " + std::string(companion) + " file" : "the profile database";
  return {};
}

namespace {
// Refuses options that would be ignored together or would write over the profile.
bool CheckOptions(const SimOptions& o) {
  auto refuse = [](const std::string& why) {
    std::fprintf(stderr, "sim: %s\n", why.c_str());
    return false;
  };
  if (o.bot != "greedy" && o.bot != "idle") return refuse("unknown bot \"" + o.bot + "\" (greedy or idle)");
  if (o.runs > 1 || o.checkDeterminism) {
    const char* what = o.runs > 1 ? "--runs" : "--check-determinism";
    if (!o.save.empty()) return refuse(std::string(what) + " plays each run on a fresh profile: it cannot take --save");
    if (!o.trace.empty()) return refuse(std::string(what) + " cannot take --trace: it writes one trace per run itself");
    if (!o.plot.empty()) return refuse(std::string(what) + " cannot take --plot: a plot shows one run");
  }
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--report", &o.report}, {"--trace", &o.trace}, {"--plot", &o.plot}};
  // Without --save the run plays on a temporary profile, but the player's own default profile is
  // still protected from being overwritten by an output.
  std::string profile = o.save.empty() ? DefaultSavePath() : o.save;
  for (size_t i = 0; i < std::size(outputs); ++i) {
    const auto& [name, path] = outputs[i];
    if (path->empty()) continue;
    if (std::string what = ProfileCompanionNamed(*path, profile); !what.empty())
      return refuse(std::string(name) + " " + *path + " is " + what + " (" + profile + "): choose another file");
    // Compares with the earlier outputs only, so each pair is tested once.
    for (size_t k = 0; k < i; ++k)
      if (!outputs[k].second->empty() && SameFile(*path, *outputs[k].second))
        return refuse(std::string(name) + " and " + outputs[k].first + " name the same file " + *path);
  }
  return true;
}
}  // namespace

// The modes are tried in a fixed order: a determinism check comes before a replay, and a replay
// before a batch. Refused options return 2, before any run starts.
int RunSim(const SimOptions& o) {
  if (!CheckOptions(o)) return 2;
  if (o.checkDeterminism) return CheckDeterminism(o);
  if (!o.replay.empty()) return RunReplay(o);
  // A shard goes through the batch code even when only one run was asked for.
  if (o.runs > 1 || !o.shard.empty()) {
    Batch batch;
    batch.base = o;
    batch.variants = {{"base", o.content, {}}};
    return RunBatch(batch);
  }
  SimStats stats;
  SimOptions one = o;
  one.frameCpu = !o.report.empty();  // only the report shows frame_cpu_ms
  int code = RunOne(one, stats, true);
  // RunOne fills in the frame count only after its loop, so zero frames with code 1 means there is
  // nothing to report.
  if (code == 1 && stats.frames == 0) return 1;  // it never started; a run that could not store reports what it stored
  std::printf("%s\n", RunLine(stats).c_str());
  // A report that cannot be written returns 1 in place of the run's own code, and the plot is not
  // attempted.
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
