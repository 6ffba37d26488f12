/*
 * Opens a run step by step: context, store check, trace, game. A step that fails returns early and
 * leaves _game empty, which is what ok() tests; a game whose Load fails is dropped as well.
 */
#include "sim/OpenRun.h"

#include <cstdio>
#include <filesystem>

#include "platform/core/Context.h"
#include "sim/SimGame.h"
#include "sim/SimOptions.h"
#include "sim/SimStats.h"
#include "sim/Trace.h"

OpenRun::OpenRun(const ContextOptions& context, const SimOptions& o, SimStats& stats) {
  stats.seed = o.seed;
  stats.overrides = o.overrides;
  stats.content = o.content;
  stats.bot = o.bot;
  _ctx = std::make_unique<Context>(context);
  if (!SimGame::StoresUsable(*_ctx)) return;
  _trace = std::make_unique<Trace>(o.trace);
  if (!_trace->ok()) {
    std::fprintf(stderr, "sim: cannot write the trace file %s\n", o.trace.c_str());
    return;
  }
  auto game = std::make_unique<SimGame>(*_ctx, o, *_trace, stats);
  if (game->Load()) _game = std::move(game);
}

OpenRun::~OpenRun() {
  _game.reset();
  _trace.reset();
  _ctx.reset();
}

void RemoveProfileFiles(const std::string& path) {
  std::error_code ec;
  // The error code overload does not throw, so a file that is absent does not stop the others
  // being removed.
  for (const char* ext : {"", "-wal", "-shm", "-journal", ".log", ".analytics.jsonl", ".lock"})
    std::filesystem::remove(path + ext, ec);
}
