// The opening every headless run shares, a fresh run and a replay alike: the context on
// its profile, a store that can be written, the trace file, the club loaded. The run's
// seed, content, bot and overrides go into its stats first.
#pragma once
#include <memory>
#include <string>

class Context;
class SimGame;
class Trace;
struct ContextOptions;
struct SimOptions;
struct SimStats;

class OpenRun {
 public:
  // Says on stderr why, when the run cannot start (see ok()).
  OpenRun(const ContextOptions& context, const SimOptions& options, SimStats& stats);
  ~OpenRun();  // the game first, then the trace, then the context
  OpenRun(const OpenRun&) = delete;
  OpenRun& operator=(const OpenRun&) = delete;

  bool ok() const { return _game != nullptr; }
  // Only when ok(); the context also when the store or the trace refused.
  Context& ctx() { return *_ctx; }
  Trace& trace() { return *_trace; }
  SimGame& game() { return *_game; }

 private:
  std::unique_ptr<Context> _ctx;
  std::unique_ptr<Trace> _trace;
  std::unique_ptr<SimGame> _game;
};

// Removes a temporary profile and everything a run puts beside it (log, journal, lock...).
void RemoveProfileFiles(const std::string& path);
