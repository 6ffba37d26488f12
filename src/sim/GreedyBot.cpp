#include "sim/GreedyBot.h"

#include <algorithm>
#include <cmath>

#include "collectables/CollectPoint.h"
#include "collectables/PlayerCarrier.h"
#include "game/GameManager.h"
#include "platform/core/Context.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/Navigation.h"
#include "platform/core/Scene.h"
#include "platform/base/Time.h"
#include "player/InputHandler.h"
#include "player/PlayerController.h"
#include "production/CollectableProducer.h"
#include "production/StarterPackage.h"
#include "sim/BotSpending.h"
#include "sim/BotWorld.h"
#include "ui/CurrencyController.h"

namespace {
float FlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

GreedyBot::GreedyBot(Context& ctx)
    : _ctx(ctx),
      _tap(ctx),
      _world(std::make_unique<BotWorld>(ctx)),
      _shopper(ctx, _world->index(), BotWorld::kStationKind, BotWorld::kPanelKind) {}

GreedyBot::~GreedyBot() = default;

void GreedyBot::BeforeFrame() {
  if (_tap.BeforeFrame()) {
    _activity = "menu";
    return;
  }
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->CurrentGameState() != GameState::Gameplay) return;
  _world->Refresh();
  PlayerController* player = _world->player();
  if (!player) return;
  _pos = player->transform().position();

  // Re-plan a few times a second, or at once when the current goal is done.
  _thinkIn -= _ctx.time().deltaTime;
  if (_thinkIn <= 0 || !_goal.valid()) {
    _thinkIn = 0.25f;
    Plan();
  }
  if (!_goal.valid()) {
    Stand();
    return;
  }
  // A customer takes drinks from a player who walks into its zone, not from one who was
  // already standing there when it started asking: step out and back in, as a person would.
  if (_backOff > 0) {
    _backOff -= _ctx.time().deltaTime;
    Steer(_backOffTo);
    return;
  }
  // Inside the goal's zone: stand still and let the zone work.
  if (FlatDistance(_pos, _goal.where) <= _goal.radius) {
    Stand();
    if (_goal.what == "buy upgrade") {
      UpgradeShopper::Step step = _shopper.Press(_pick);
      if (step != UpgradeShopper::Step::Busy) _thinkIn = 0;
      // Nothing to press: drop the row for a while and spend on the pad meanwhile.
      if (step == UpgradeShopper::Step::GaveUp) GiveUpShopping();
      return;
    }
    int carried = _world->carrier() ? _world->carrier()->CarriedCount() : 0;
    if (_goal.what == "serve customer") {
      if (carried != _carriedWhenArrived) {
        _carriedWhenArrived = carried;
        _waitedHere = 0;
      } else if ((_waitedHere += _ctx.time().deltaTime) > 0.8f) {
        Vec3 away = _pos - _goal.where;
        away.y = 0;
        float len = std::hypot(away.x, away.z);
        away = len > 1e-3f ? away / len : Vec3(1, 0, 0);
        _backOffTo = _goal.where + away * 2.6f;
        _backOff = 0.7f;
        _waitedHere = 0;
        _path.clear();
      }
    }
    return;
  }
  _waitedHere = 0;
  _carriedWhenArrived = _world->carrier() ? _world->carrier()->CarriedCount() : 0;
  // A station the bot cannot reach must not hold its money for good.
  if (_goal.what == "buy upgrade" && _saving && (_walkedToShop += _ctx.time().deltaTime) > kShopWalkLimit) {
    GiveUpShopping();
    _thinkIn = 0;
  }
  Steer(_goal.where);
}

void GreedyBot::Plan() {
  Goal next;
  int balance = UI::CurrencyController::currencyAmount();
  PlayerCarrier* carrier = _world->carrier();
  int carried = carrier ? carrier->CarriedCount() : 0;
  bool full = carrier && !carrier->HasSpace();

  // 1. The starter pile: free money.
  if (Vec3 note; _world->NearestPileNote(_pos, note)) next = {"collect starter pile", note, 0.15f, 100};

  // 1b-2. Money: save for an upgrade that pays back before the open pad would (see
  // BotSpending), buy it once the balance covers it, otherwise pay into the pad.
  Vec3 padPos;
  int remaining = 0;
  if (!_world->OpenPad(padPos, remaining)) remaining = -1;
  _shopPause -= 0.25f;
  if (_saving && !_shopper.StillOffered(_pick)) _saving = false;  // bought, or gone
  if (!_saving && _shopPause <= 0 && _shopper.Best(remaining, _pick)) {
    _saving = true;
    _walkedToShop = 0;
  }
  BotSpending::Offer saving{_pick.type, _pick.price};
  switch (BotSpending::Next(balance, remaining, _saving ? &saving : nullptr, _stuckOnMoney > 20)) {
    case BotSpending::Do::BuyUpgrade:
      if (next.priority < 95) next = {"buy upgrade", _pick.station, 0.35f, 95};
      break;
    case BotSpending::Do::PayPad:
      if (next.priority < 90) next = {"pay pad", padPos, 0.5f, 90};
      break;
    case BotSpending::Do::Nothing: break;
  }

  // 3. Serve: a waiting customer whose drink we carry.
  if (next.priority < 80 && carried > 0) {
    Vec3 at;
    if (_world->NearestServable(*carrier, _pos, at)) next = {"serve customer", at, 0.9f, 80};
  }

  // 3a. A full stack that no waiting customer wants anything from (tokens picked up in
  // passing pile up): throw it away, or the bot could never fetch again.
  bool dumping = _goal.what == "throw items away" && carried > 0;  // until the stack is empty
  if (next.priority < 78 && (full || dumping)) {
    Vec3 at, trash;
    if (!_world->NearestServable(*carrier, _pos, at) && _world->TrashCanSpot(trash)) next = {"throw items away", trash, 0.6f, 78};
  }

  // 3b. A money stack about to overflow: every note past its top is lost for good.
  if (next.priority < 75) {
    Vec3 at;
    int notes = 0;
    if (_world->RichestMoneyStack(_pos, at, notes, 0.8f)) next = {"collect money", at, 0.6f, 75};
  }

  // 4. Fetch drinks that waiting customers want from a counter that has them.
  if (next.priority < 70 && !full) {
    Vec3 at;
    if (_world->NearestWantedCounter(_pos, at)) next = {"fetch drinks", at, 0.6f, 70};
  }

  // 4b. The upgrader sells for free: one purchase per visit, so step off between two.
  _upgradeCooldown -= 0.25f;
  if (next.priority < 65 && carried == 0) {
    Vec3 at;
    int sold = 0;
    if (_world->UpgraderToVisit(at, sold)) {
      if (_upgradesSeen >= 0 && sold != _upgradesSeen) _upgradeCooldown = 8;
      _upgradesSeen = sold;
      if (_upgradeCooldown <= 0) next = {"visit upgrader", at, 0.5f, 65};
    }
  }

  // 5. Money stacks with notes on them.
  if (next.priority < 60) {
    Vec3 at;
    int notes = 0;
    if (_world->RichestMoneyStack(_pos, at, notes) && notes > 0) next = {"collect money", at, 0.6f, 60};
  }

  // 6. Nothing to do: wait by the bars, so drinks are close when the next order comes.
  if (next.priority < 10) {
    Vec3 at;
    if (_world->WaitingSpot(at)) next = {"wait at bar", at, 1.0f, 10};
  }
  _stuckOnMoney = (next.priority <= 10 && balance > 0) ? _stuckOnMoney + 1 : 0;
  if (next.what != _goal.what || FlatDistance(next.where, _goal.where) > 0.5f) _path.clear();
  _goal = next;
  _activity = next.valid() ? next.what : "idle";
}

void GreedyBot::GiveUpShopping() {
  _saving = false;
  _shopPause = kShopPause;
  _walkedToShop = 0;
}

void GreedyBot::Stand() {
  if (FixedJoystick* j = _world->joystick()) j->SetAxes(Vec2(0, 0));
}

void GreedyBot::Steer(const Vec3& target) {
  FixedJoystick* j = _world->joystick();
  if (!j) return;
  _repathIn -= _ctx.time().deltaTime;
  if (_path.empty() || _repathIn <= 0 || FlatDistance(_pathTarget, target) > 0.25f) {
    _repathIn = 0.5f;
    _pathTarget = target;
    NavPath path;
    _path.clear();
    _corner = 0;
    Navigation& nav = _ctx.navigation();
    Vec3 from = _pos, to = target;
    // Counters and seats stand on the edge of the walkable floor: path between the nearest
    // walkable points, and walk the last bit straight.
    nav.SamplePosition(_pos, 2.f, from);
    nav.SamplePosition(target, 2.f, to);
    if (nav.CalculatePath(from, to, path) != NavPathStatus::Invalid && path.corners.size() >= 2) {
      path.corners.push_back(target);
      _path = path.corners;
      _corner = 1;
    } else {
      _path = {_pos, target};  // no mesh yet: walk straight
      _corner = 1;
    }
  }
  while (_corner + 1 < _path.size() && FlatDistance(_pos, _path[_corner]) < 0.35f) ++_corner;
  Vec3 next = _path[std::min(_corner, _path.size() - 1)];
  Vec2 d(next.x - _pos.x, next.z - _pos.z);
  float len = std::hypot(d.x, d.y);
  if (len < 1e-3f) {
    j->SetAxes(Vec2(0, 0));
    return;
  }
  // Slow down on the final approach so the player stops inside small zones.
  float remaining = FlatDistance(_pos, target);
  float speed = std::clamp(remaining / 0.8f, 0.35f, 1.f);
  j->SetAxes(d / len * speed);
}
