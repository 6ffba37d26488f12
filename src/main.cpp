// nightclub: play, sim, sweep, report, check, schema. The command line lives here alone (CLI11 is heavy).
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sim/ContentCommands.h"
#include "sim/DesignerCommands.h"
#include "sim/SimGame.h"  // DefaultSavePath
#include "sim/SimOptions.h"
#include "sim/Sweep.h"
#ifdef NC_HAS_APP
#include "app/PlayOptions.h"
#endif

namespace {
// A number in [lo, hi]. CLI11's own range and positive checks let NaN through (every
// comparison with it is false), and NaN minutes would size the run's buffers.
std::string Num(double v) {
  char buf[32];
  // %g keeps bounds short in help and error texts, 240 rather than 240.000000. It prints six
  // significant digits, so 10000000 shows as 1e+07.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Builds a check that CLI11 runs on the option's raw text, where an empty answer accepts and any
// other text is the error shown. The bounds are captured by value because the validator outlives
// this call.
CLI::Validator Within(double lo, double hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        // strtod leaves end at the first character it did not use, so "5x" is refused for the
        // leftover x and "abc" because nothing was read. "nan", "inf" and an overflowing "1e999"
        // do parse, and are refused by isfinite.
        if (text.empty() || end == text.c_str() || *end != '\0' || !std::isfinite(v))
          return "\"" + text + "\" is not a finite number";
        // Both bounds are allowed: Within(1, 1000) takes 1 and 1000 and refuses 0.5.
        if (v < lo || v > hi) return text + " is out of range: " + Num(lo) + " to " + Num(hi);
        return {};
      },
      "[" + Num(lo) + ".." + Num(hi) + "]");
}
}  // namespace

// Declares the subcommands, parses once, then runs the one that was named. Options are bound by
// reference to the local structs, so these must stay alive until parsing is done, and an option
// not given leaves its struct's default in place. Refused command lines return 2; otherwise the
// exit code is the one the chosen Run function returns.
int main(int argc, char** argv) {
  CLI::App app{"nightclub: an idle-arcade nightclub game, its simulator and content tools"};
  // Exactly one subcommand is needed, so a bare call is already refused during parsing.
  app.require_subcommand(1);

  SimOptions sim;
  auto* simCmd = app.add_subcommand("sim", "play the club headless with a bot player");
  simCmd->add_option("--minutes", sim.minutes, "game minutes to play (up to a game day)")
      ->check(Within(SimOptions::kMinMinutes, SimOptions::kMaxMinutes));
  simCmd->add_option("--seed", sim.seed, "the run's random seed");
  simCmd->add_option("--content", sim.content, "content folder");
  simCmd->add_option("--save", sim.save, "profile database (continued if it exists)");
  simCmd->add_option("--trace", sim.trace, "JSON-lines trace of events");
  simCmd->add_option("--report", sim.report, "JSON report");
  simCmd->add_option("--plot", sim.plot, "SVG plot of money over time");
  simCmd->add_option("--bot", sim.bot, "player strategy: greedy or idle");
  simCmd->add_option("--runs", sim.runs, "independent runs with seeds S..S+N-1")->check(Within(1, SimOptions::kMaxRuns));
  simCmd->add_option("--jobs", sim.jobs, "worker processes (default: all cores)")->check(Within(1, SimOptions::kMaxJobs));
  simCmd->add_flag("--check-every-frame", sim.checkEveryFrame, "check every invariant after every frame (soaks)");
  simCmd->add_flag("--check-determinism", sim.checkDeterminism, "run twice and compare traces");
  // Options a batch of runs shares with sweep.
  auto batchOptions = [](CLI::App* cmd, SimOptions& o) {
    // expected(1) with TakeAll makes each --set take a single value while repeats add up: "--set
    // A=1 --set B=2" stores two overrides. Without expected(1) a vector option would also swallow
    // the arguments that follow it.
    cmd->add_option("--set", o.overrides, "override a content setting: Object/Path:Component.field=VALUE (repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cmd->add_option("--shard", o.shard, "with --runs: run part K of N of the (variant, seed) list (K/N or auto from Slurm)");
  };
  batchOptions(simCmd, sim);
  simCmd->add_option("--replay", sim.replay, "play a recording of play --record back headless");

  // Sweep has its own SimOptions inside, so its options and defaults stay apart from those of the
  // sim subcommand.
  SweepOptions sweep;
  auto* sweepCmd = app.add_subcommand("sweep", "every variant of a grid of content overrides, every seed, ranked by a goal");
  sweepCmd->add_option("--vary", sweep.vary, "TARGET=V1,V2,...: one axis of the grid (repeatable)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // One --compare takes both folders; a single folder is refused by the parser.
  sweepCmd->add_option("--compare", sweep.compare, "DIR_A DIR_B: two content folders side by side")->expected(2);
  sweepCmd->add_option("--goal", sweep.goal, "ranking: all-pads-minutes, first-pad-seconds, earned-per-minute, served, pads-built");
  sweepCmd->add_option("--minutes", sweep.sim.minutes, "game minutes per run")->check(CLI::PositiveNumber);
  sweepCmd->add_option("--seed", sweep.sim.seed, "first seed");
  sweepCmd->add_option("--runs", sweep.sim.runs, "seeds per variant")->check(CLI::PositiveNumber);
  sweepCmd->add_option("--jobs", sweep.sim.jobs, "worker processes (default: all cores)");
  sweepCmd->add_option("--content", sweep.sim.content, "content folder the overrides apply to");
  sweepCmd->add_option("--bot", sweep.sim.bot, "player strategy: greedy or idle");
  sweepCmd->add_option("--report", sweep.sim.report, "JSON summary (for report and report merge)");
  batchOptions(sweepCmd, sweep.sim);

  ReportOptions report;
  auto* reportCmd = app.add_subcommand("report", "pacing report of a summary (SVG and Markdown), or merge shard parts");
  // Not marked required, because "report merge" parses the report command as well and would then
  // demand a summary. Plain report is checked after parsing instead.
  reportCmd->add_option("summary", report.summary, "summary JSON");
  reportCmd->add_option("--svg", report.svg, "SVG: unlock timeline and earnings per minute");
  reportCmd->add_option("--md", report.md, "Markdown table of the same numbers");
  std::vector<std::string> parts;
  std::string mergeOut;
  auto* mergeCmd = reportCmd->add_subcommand("merge", "merge shard parts into the summary one machine would write");
  // Takes one or more files: "report merge a.json b.json --out all.json" stores two parts.
  mergeCmd->add_option("parts", parts, "part summaries")->required();
  mergeCmd->add_option("--out", mergeOut, "merged summary")->required();

#ifdef NC_HAS_APP
  PlayOptions play;
  // Kept as text because one option carries two numbers; it is split into width and height after
  // parsing.
  std::string size;
  // Exists only when NC_HAS_APP is defined; otherwise "play" is an unknown word and the parser
  // refuses it.
  auto* playCmd = app.add_subcommand("play", "the game in a desktop window");
  playCmd->add_option("--content", play.content, "content folder");
  playCmd->add_option("--save", play.save, "profile database");
  playCmd->add_option("--bot", play.bot, "let the simulator's bot play (greedy)");
  playCmd->add_option("--speed", play.speed, "game frames per drawn frame")->check(Within(1, 1000));
  playCmd->add_option("--frames", play.frames, "render N frames, then exit")->check(Within(1, 10000000));
  playCmd->add_option("--screenshot", play.screenshot, "with --frames: write the last frame as PNG");
  playCmd->add_option("--shots", play.shots, "render the fixed set of scenes as PNGs into DIR, then exit");
  playCmd->add_option("--drag", play.drag, "scripted finger: X0,Y0,X1,Y1,START,END (window pixels, frames)");
  playCmd->add_option("--size", size, "window size WxH (default 720x1280)");
  playCmd->add_option("--seed", play.seed, "random seed");
  playCmd->add_flag("--fullscreen", play.fullscreen, "fill the screen");
  playCmd->add_option("--record", play.record, "record the input frame by frame, for sim --replay");
  playCmd->add_option("--trace", play.trace, "JSON-lines trace, as sim --trace writes");
#endif

  std::string checkDir;
  auto* checkCmd = app.add_subcommand("check", "validate a content folder, listing every problem");
  checkCmd->add_option("dir", checkDir, "content folder")->required();
  bool schemaJson = false;
  auto* schemaCmd = app.add_subcommand("schema", "every component class with its settings");
  schemaCmd->add_flag("--json", schemaJson, "JSON instead of Markdown");

  try {
    // A request for help is thrown as a ParseError too: app.exit prints the help and returns 0, so
    // it counts as success.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11's own codes run past 100; a refused command line exits 2 like every other refusal.
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (simCmd->parsed()) return RunSim(sim);
  if (sweepCmd->parsed()) {
    // The default is checked as well as a typed value, so SimOptions must start with one of these
    // two names. The comparison is case-sensitive: "Greedy" is refused.
    if (sweep.sim.bot != "greedy" && sweep.sim.bot != "idle") {
      std::fprintf(stderr, "sweep: unknown bot \"%s\" (greedy or idle)\n", sweep.sim.bot.c_str());
      return 2;
    }
    return RunSweep(sweep);
  }
  // Tested before report, since "report merge" marks both commands as parsed; the other way round
  // it would be refused for lacking a summary.
  if (mergeCmd->parsed()) return RunMerge(parts, mergeOut);
  if (reportCmd->parsed()) {
    if (report.summary.empty()) {
      std::fprintf(stderr, "report: give a summary file (or report merge PARTS... --out FILE)\n");
      return 2;
    }
    return RunReport(report);
  }
  if (checkCmd->parsed()) return RunCheck(checkDir);
  if (schemaCmd->parsed()) return RunSchema(schemaJson);
#ifdef NC_HAS_APP
  if (playCmd->parsed()) {
    char rest = 0;
    // The trailing %c catches leftovers: "720x1280" converts two items and passes, "720x1280px"
    // converts three and "720" only one, so both are refused. A negative side still parses and is
    // left to the range check. Without --size the PlayOptions dimensions stand.
    if (!size.empty() && std::sscanf(size.c_str(), "%dx%d%c", &play.width, &play.height, &rest) != 2) {
      std::fprintf(stderr, "play: --size takes WxH, for example 720x1280\n");
      return 2;
    }
    // A window narrower than the UI's smallest layout would draw nothing readable.
    if (play.width < 240 || play.height < 240 || play.width > 8192 || play.height > 8192) {
      std::fprintf(stderr, "play: --size %s is out of range: each side 240 to 8192 pixels\n", size.c_str());
      return 2;
    }
    if (!play.screenshot.empty()) {
      // An empty --save stands for the default profile, so that path is put in before comparing.
      std::string profile = play.save.empty() ? DefaultSavePath() : play.save;
      // A non-empty answer says what the screenshot path already is to the profile; writing the
      // PNG there would overwrite it, so the game does not start.
      if (std::string what = ProfileCompanionNamed(play.screenshot, profile); !what.empty()) {
        std::fprintf(stderr, "play: --screenshot %s is %s (%s): choose another file\n", play.screenshot.c_str(), what.c_str(), profile.c_str());
        return 2;
      }
    }
    // --frames accepts nothing below 1, so a value of 0 or less here means that the option was not
    // given.
    if (!play.screenshot.empty() && play.frames <= 0) {
      std::fprintf(stderr, "play: --screenshot needs --frames N (the frame to write); without it the game never ends\n");
      return 2;
    }
    return RunPlay(play);
  }
#endif
  // Reached only if no branch above matched; it gives the same code as a refused command line.
  return 2;
}
