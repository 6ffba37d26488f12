// nightclub: play, sim, check, schema. The command line lives here alone (CLI11 is heavy).
#include <CLI/CLI.hpp>
#include <cstdio>

#include "sim/SimOptions.h"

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

  CLI11_PARSE(app, argc, argv);
  if (simCmd->parsed()) return RunSim(sim);
  return 2;
}
