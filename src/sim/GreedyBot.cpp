#include "sim/GreedyBot.h"

#include <cmath>

#include "platform/Context.h"
#include "platform/GameObject.h"
#include "platform/Navigation.h"

GreedyBot::GreedyBot(Context& ctx) : _ctx(ctx), _tap(ctx) {}

void GreedyBot::BeforeFrame() {
  if (_tap.BeforeFrame()) {
    _activity = "menu";
    return;
  }
  _activity = "wait";
}

void GreedyBot::Stand() {}

void GreedyBot::Steer(const Vec3&, float) {}
