#include "sim/SimGame.h"

#include <cstdio>

#include "platform/ContentLoader.h"
#include "platform/Context.h"
#include "platform/Scene.h"
#include "platform/Analytics.h"
#include "platform/Stores.h"
#include "platform/Time.h"
#include "sim/Bot.h"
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

bool SimGame::Load() {
  if (!BootGame(_ctx, _options.content)) return false;
  // Even without a playing bot, the runner taps to start so the game reaches Gameplay.
  _bot = Bot::Make(_options.bot == "greedy" ? "greedy" : "idle", _ctx);
  return true;
}

void SimGame::BeforeFrame() {
  if (_bot) _bot->BeforeFrame();
}

void SimGame::AfterFrame() {
  const Time& t = _ctx.time();
  if (_bot) {
    std::string a = _bot->activity();
    if (a != _lastActivity) {
      _trace.Event(t.time, t.frameCount, "Bot:" + a);
      _lastActivity = a;
    }
  }
  const auto& sent = _ctx.analytics().sent();
  for (; _analyticsSeen < sent.size(); ++_analyticsSeen) _trace.Event(t.time, t.frameCount, sent[_analyticsSeen].text);
}

void SimGame::Finish() {}

std::string DefaultSavePath() { return Stores::DefaultPath(); }
