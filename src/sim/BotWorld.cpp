#include "sim/BotWorld.h"

#include <cmath>

#include "collectables/CollectPoint.h"
#include "collectables/PlayerCarrier.h"
#include "platform/Context.h"
#include "platform/FixedJoystick.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "player/InputHandler.h"
#include "player/PlayerController.h"
#include "production/CollectableProducer.h"
#include "production/StarterPackage.h"

namespace {
float FlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

template <class T>
void Collect(const std::vector<GameObject*>& roots, std::vector<Ref<T>>& out) {
  out.clear();
  for (GameObject* r : roots)
    for (T* t : r->GetComponentsInChildren<T>()) out.push_back(Ref<T>(t));
}
}  // namespace

BotWorld::BotWorld(Context& ctx) : _ctx(ctx) {}

void BotWorld::Refresh() {
  if (_ctx.time().time < _nextScan && _player) return;
  _nextScan = _ctx.time().time + 2.0;
  Scan();
}

void BotWorld::Scan() {
  const auto& roots = _ctx.scene().roots();
  std::vector<Ref<PlayerController>> players;
  Collect(roots, players);
  _player = players.empty() ? Ref<PlayerController>() : players.front();
  _carrier = _player ? Ref<PlayerCarrier>(_player->playerCarrier.Get()) : Ref<PlayerCarrier>();
  std::vector<Ref<StarterPackage>> piles;
  Collect(roots, piles);
  _pile = piles.empty() ? Ref<StarterPackage>() : piles.front();
  std::vector<Ref<CollectableProducer>> producers;
  Collect(roots, producers);
  _moneyStacks.clear();
  for (auto& p : producers)
    if (p->collectableType == CollectableType::Money) _moneyStacks.push_back(p);
  Collect(roots, _counters);
}

PlayerController* BotWorld::player() const { return _player.Get(); }
PlayerCarrier* BotWorld::carrier() const { return _carrier.Get(); }
StarterPackage* BotWorld::starterPile() const { return _pile.Get(); }

FixedJoystick* BotWorld::joystick() const {
  InputHandler* input = InputHandler::Instance();
  return input ? input->joystick.Get() : nullptr;
}

bool BotWorld::NearestPileNote(const Vec3& from, Vec3& at) const {
  StarterPackage* pile = _pile.Get();
  if (!pile || !pile->gameObject().activeInHierarchy()) return false;
  float best = 1e9f;
  for (Transform* note : pile->transform().children()) {
    GameObject& o = note->gameObject();
    if (!o.activeInHierarchy() || o.IsDestroyed()) continue;
    float d = FlatDistance(from, note->position());
    if (d < best) {
      best = d;
      at = note->position();
    }
  }
  return best < 1e9f;
}

bool BotWorld::OpenPad(Vec3&, int&) const { return false; }

bool BotWorld::NearestServable(const PlayerCarrier&, const Vec3&, Vec3&) const { return false; }

bool BotWorld::NearestWantedCounter(const Vec3&, Vec3&) const { return false; }

bool BotWorld::RichestMoneyStack(const Vec3& from, Vec3& at, int& notes) const {
  float best = 0;
  bool found = false;
  for (auto& ref : _moneyStacks) {
    CollectableProducer* s = ref.Get();
    if (!s || !s->gameObject().activeInHierarchy() || s->Count() == 0) continue;
    float score = float(s->Count()) / (2.f + FlatDistance(from, s->transform().position()));
    if (score > best) {
      best = score;
      at = s->transform().position();
      notes = s->Count();
      found = true;
    }
  }
  return found;
}

bool BotWorld::WaitingSpot(Vec3& at) const {
  for (auto& ref : _counters)
    if (CollectPoint* c = ref.Get(); c && c->gameObject().activeInHierarchy()) {
      at = c->transform().position();
      return true;
    }
  return false;
}
