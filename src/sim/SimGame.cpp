#include "sim/SimGame.h"

#include "platform/Context.h"
#include "sim/SimOptions.h"
#include "sim/SimStats.h"
#include "sim/Trace.h"

SimGame::SimGame(Context& ctx, const SimOptions& options, Trace& trace, SimStats& stats)
    : _ctx(ctx), _options(options), _trace(trace), _stats(stats) {}

SimGame::~SimGame() = default;

bool SimGame::StoresUsable(Context&) { return true; }

bool SimGame::Load() { return true; }

void SimGame::BeforeFrame() {}

void SimGame::AfterFrame() {}

void SimGame::Finish() {}
