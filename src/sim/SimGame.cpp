#include "sim/SimGame.h"

#include <cstdio>

#include "platform/ContentLoader.h"
#include "platform/Context.h"
#include "platform/Scene.h"
#include "platform/Stores.h"
#include "sim/GameBoot.h"
#include "sim/SimOptions.h"
#include "sim/SimStats.h"
#include "sim/Trace.h"

SimGame::SimGame(Context& ctx, const SimOptions& options, Trace& trace, SimStats& stats)
    : _ctx(ctx), _options(options), _trace(trace), _stats(stats) {}

SimGame::~SimGame() = default;

bool SimGame::StoresUsable(Context& ctx) {
  Stores& s = ctx.stores();
  if (s.status() == Stores::Status::Locked || s.status() == Stores::Status::Failed) {
    std::fprintf(stderr, "%s\n", s.statusMessage().c_str());
    return false;
  }
  return true;
}

bool SimGame::Load() { return BootGame(_ctx, _options.content); }

void SimGame::BeforeFrame() {}

void SimGame::AfterFrame() {}

void SimGame::Finish() {}

std::string DefaultSavePath() { return Stores::DefaultPath(); }
