// nightclub: play, sim, check, schema. The command line lives here alone (CLI11 is heavy).
#include <CLI/CLI.hpp>
#include <cstdio>

#include "sim/ContentCommands.h"
#include "sim/SimOptions.h"
#ifdef NC_HAS_APP
#include "app/PlayOptions.h"
#endif

int main(int argc, char** argv) {
  CLI::App app{"nightclub: an idle-arcade nightclub game, its simulator and content tools"};
  app.require_subcommand(1);

  SimOptions sim;
  auto* simCmd = app.add_subcommand("sim", "play the club headless with a bot player");
  simCmd->add_option("--minutes", sim.minutes, "game minutes to play")->check(CLI::PositiveNumber);
  simCmd->add_option("--seed", sim.seed, "the run's random seed");
  simCmd->add_option("--content", sim.content, "content folder");
  simCmd->add_option("--save", sim.save, "profile database (continued if it exists)");
  simCmd->add_option("--trace", sim.trace, "JSON-lines trace of events");
  simCmd->add_option("--report", sim.report, "JSON report");
  simCmd->add_option("--plot", sim.plot, "SVG plot of money over time");
  simCmd->add_option("--bot", sim.bot, "player strategy: greedy or idle");
  simCmd->add_option("--runs", sim.runs, "independent runs with seeds S..S+N-1")->check(CLI::PositiveNumber);
  simCmd->add_option("--jobs", sim.jobs, "worker processes (default: all cores)");
  simCmd->add_flag("--check-determinism", sim.checkDeterminism, "run twice and compare traces");

#ifdef NC_HAS_APP
  PlayOptions play;
  std::string size;
  auto* playCmd = app.add_subcommand("play", "the game in a desktop window");
  playCmd->add_option("--content", play.content, "content folder");
  playCmd->add_option("--save", play.save, "profile database");
  playCmd->add_option("--bot", play.bot, "let the simulator's bot play (greedy)");
  playCmd->add_option("--speed", play.speed, "game frames per drawn frame")->check(CLI::PositiveNumber);
  playCmd->add_option("--frames", play.frames, "render N frames, then exit");
  playCmd->add_option("--screenshot", play.screenshot, "with --frames: write the last frame as PNG");
  playCmd->add_option("--shots", play.shots, "render the fixed set of scenes as PNGs into DIR, then exit");
  playCmd->add_option("--drag", play.drag, "scripted finger: X0,Y0,X1,Y1,START,END (window pixels, frames)");
  playCmd->add_option("--size", size, "window size WxH (default 720x1280)");
  playCmd->add_option("--seed", play.seed, "random seed");
  playCmd->add_flag("--fullscreen", play.fullscreen, "fill the screen");
#endif

  std::string checkDir;
  auto* checkCmd = app.add_subcommand("check", "validate a content folder, listing every problem");
  checkCmd->add_option("dir", checkDir, "content folder")->required();
  bool schemaJson = false;
  auto* schemaCmd = app.add_subcommand("schema", "every component class with its settings");
  schemaCmd->add_flag("--json", schemaJson, "JSON instead of Markdown");

  CLI11_PARSE(app, argc, argv);
  if (simCmd->parsed()) return RunSim(sim);
  if (checkCmd->parsed()) return RunCheck(checkDir);
  if (schemaCmd->parsed()) return RunSchema(schemaJson);
#ifdef NC_HAS_APP
  if (playCmd->parsed()) {
    if (!size.empty() && std::sscanf(size.c_str(), "%dx%d", &play.width, &play.height) != 2) {
      std::fprintf(stderr, "play: --size takes WxH, for example 720x1280\n");
      return 2;
    }
    return RunPlay(play);
  }
#endif
  return 2;
}
