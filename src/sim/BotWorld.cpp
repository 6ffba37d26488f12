/*
 * Turns a periodic look at the scene into answers about where the bot could walk next. Refresh
 * fills a set of handles, and the queries read them afterwards, so it has to run first and they
 * find nothing before a scan. Each query checks again that its objects still exist, since they can
 * vanish between two scans. Places come back through `at` with a bool for success, and the choices
 * among customers, counters and money stacks weigh gain against walking distance.
 */
#include "sim/BotWorld.h"

#include <array>
#include <cmath>

#include "collectables/CollectPoint.h"
#include "building/BuildableArea.h"
#include "building/UnlockSystem.h"
#include "collectables/PlayerCarrier.h"
#include "collectables/PlayerCarrySave.h"
#include "collectables/TrashCan.h"
#include "customers/CustomerController.h"
#include "customers/WorldDemandController.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/core/Context.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/base/Time.h"
#include "player/InputHandler.h"
#include "player/PlayerController.h"
#include "production/CollectableProducer.h"
#include "production/StarterPackage.h"
#include "collectables/Collectable.h"
#include "staff/WaiterController.h"
#include "production/Upgrader.h"
#include "game/DataManager.h"
#include "sim/SceneIndex.h"
#include "upgrades/UpgradeArea.h"
#include "upgrades/UpgradePanel.h"

namespace {
// Height is left out, so only distance along the floor counts.
float FlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// The kinds the bot looks for, in the order Scan reads them from the index; the shopper's
// two follow.
enum Kind : size_t { kPlayer, kPile, kProducer, kCounter, kDemands, kTrash, kWaiter, kUpgrader };
// These values are positions in the type list given to the index in the constructor. The enum runs
// from 0 to 7, so the shopper's two take 8 and 9; a kind added in one place only would make later
// reads ask for the wrong type.
static_assert(BotWorld::kStationKind == kUpgrader + 1 && BotWorld::kPanelKind == kUpgrader + 2);

BotWorld::BotWorld(Context& ctx)
    : _ctx(ctx),
      _index(std::make_unique<SceneIndex>(ctx, SceneIndex::Kinds<PlayerController, StarterPackage, CollectableProducer, CollectPoint,
                                                                 WorldDemandController, TrashCan, WaiterController, Upgrader,
                                                                 UpgradeArea, UpgradePanel>())) {}

// Defined here because the header only forward-declares SceneIndex, and unique_ptr needs the
// complete type to delete it.
BotWorld::~BotWorld() = default;

void BotWorld::Refresh() {
  // After a scan at time 10 calls return early until 12, but while there is no player every call
  // scans, so a player who appears late is picked up at once.
  if (_ctx.time().time < _nextScan && _player) return;
  _nextScan = _ctx.time().time + 2.0;
  Scan();
}

// What a walk of the shown scene finds, each kind in walk order (the index keeps the walk
// between scans: a walk of every object was most of a bot frame).
void BotWorld::Scan() {
  SceneIndex& index = *_index;
  // Has to come before the reads below, which take their objects from the renewed index.
  index.Refresh();
  _player = index.First<PlayerController>(kPlayer);
  _carrier = _player ? Ref<PlayerCarrier>(_player->playerCarrier.Get()) : Ref<PlayerCarrier>();
  _pile = index.First<StarterPackage>(kPile);
  index.Collect(kProducer, _moneyStacks);
  // The index selects by class only, so producers of other goods are dropped here.
  std::erase_if(_moneyStacks, [](const Ref<CollectableProducer>& p) { return p->collectableType != CollectableType::Money; });
  index.Collect(kCounter, _counters);
  _demands = index.First<WorldDemandController>(kDemands);
  _trash = index.First<TrashCan>(kTrash);
  index.Collect(kWaiter, _waiters);
  index.Collect(kUpgrader, _upgraders);
}

bool BotWorld::TrashCanSpot(Vec3& at) const {
  TrashCan* t = _trash.Get();
  if (!t || !t->gameObject().activeInHierarchy()) return false;
  at = t->transform().position();
  return true;
}

// The waiter must be heading to this very customer, on a mission for this kind, with the item in
// hand; one still without it doesn't count. The customer serves only as an address to compare.
bool BotWorld::BeingServed(const void* customer, int kind) const {
  for (auto& ref : _waiters) {
    WaiterController* w = ref.Get();
    if (w && w->waiterState == WaiterController::WaiterState::GoToCustomer && w->controller.Get() == customer &&
        int(w->currentMission()) == kind && w->carried)
      return true;
  }
  return false;
}

bool BotWorld::UpgraderToVisit(Vec3& at, int& sold) const {
  DataManager* data = DataManager::Instance();
  if (!data) return false;
  for (const auto& ref : _upgraders) {
    Upgrader* u = ref.Get();
    // One shared index stands for progress at every upgrader: at index 3, one with three upgrades
    // is sold out and skipped. The first that passes is taken, not the nearest.
    if (!u || data->upgradeIndex >= int(u->upgrades.size())) continue;
    at = u->transform().position();
    sold = data->upgradeIndex;
    return true;
  }
  return false;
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

bool BotWorld::OpenPad(Vec3& at, int& remaining) const {
  UnlockSystem* unlocks = UnlockSystem::Current();
  BuildableArea* pad = unlocks ? unlocks->OpenPad() : nullptr;
  // `at` is filled by the last test, so it may be written even when the price check below returns
  // false.
  if (!pad || pad->isCreated() || !pad->gameObject().activeInHierarchy() || !unlocks->OpenPadPosition(at)) return false;
  remaining = pad->RemainingPrice();
  return remaining > 0;
}

namespace {
std::array<int, kCollectableTypeCount> CarriedKinds(const PlayerCarrier& carrier) {
  std::array<int, kCollectableTypeCount> n{};
  // Without a save component all counts stay zero, as if the hands were empty.
  if (PlayerCarrySave* save = carrier.playerCarrySave.Get())
    for (CollectableType k : save->_collectables) ++n[size_t(k)];
  return n;
}
}  // namespace

// What handing one item of `kind` over is worth: the notes it brings in.
float BotWorld::ValueOf(CollectableType kind) const {
  GameManager* gm = GameManager::Instance();
  GameData* data = gm ? gm->gameData.Get() : nullptr;
  const int32_t* golds = data ? data->collectableGolds.Find(kind) : nullptr;
  // The floor of 1 keeps every score above zero; a score of 0 could never beat the starting best
  // of 0 in the searches below.
  return golds ? float(std::max(1, *golds)) : 1.f;
}

// Money per second of walking: a walk of d metres at about 5 m/s, plus a second or so at
// the far end to hand over or pick up.
float BotWorld::PerSecond(float money, float distance) { return money / (1.f + distance / 5.f); }

bool BotWorld::NearestServable(const PlayerCarrier& carrier, const Vec3& from, Vec3& at) const {
  WorldDemandController* w = _demands.Get();
  if (!w) return false;
  auto carried = CarriedKinds(carrier);
  float best = 0;
  for (const auto& d : w->OpenDemands()) {
    if (d.kind == CollectableType::Money || carried[size_t(d.kind)] == 0 || !d.customer) continue;
    if (BeingServed(d.customer.Get(), int(d.kind))) continue;
    // Not simply the nearest: 10 notes at 20 m score 10 / 5 = 2, while 3 notes at 5 m score 3 / 2
    // = 1.5 and lose.
    float score = PerSecond(ValueOf(d.kind), FlatDistance(from, d.position));
    if (score > best) {
      best = score;
      at = d.position;
    }
  }
  return best > 0;
}

bool BotWorld::NearestWantedCounter(const Vec3& from, Vec3& at) const {
  WorldDemandController* w = _demands.Get();
  PlayerCarrier* carrier = _carrier.Get();
  if (!w || !carrier) return false;
  // What waiting customers want beyond what the stack already holds.
  std::array<int, kCollectableTypeCount> wanted{};
  for (const auto& d : w->OpenDemands())
    if (d.customer && !BeingServed(d.customer.Get(), int(d.kind))) ++wanted[size_t(d.kind)];
  auto carried = CarriedKinds(*carrier);
  int room = carrier->capacity() - carrier->CarriedCount();
  float best = 0;
  for (auto& ref : _counters) {
    CollectPoint* c = ref.Get();
    if (!c || !c->gameObject().activeInHierarchy() || c->Count() == 0) continue;
    size_t k = size_t(c->collectableType);
    // With 5 wanted, 2 carried, 10 on the counter and room for 2, this gives min(3, 10, 2) = 2.
    // Full hands still count as room for one, so a wanted counter stays in the running; a kind
    // already carried in sufficient number gives zero or less and is skipped.
    int useful = std::min({wanted[k] - carried[k], c->Count(), std::max(1, room)});
    if (useful <= 0) continue;
    float score = PerSecond(ValueOf(c->collectableType) * float(useful), FlatDistance(from, c->transform().position()));
    if (score > best) {
      best = score;
      at = c->transform().position();
    }
  }
  return best > 0;
}

bool BotWorld::RichestMoneyStack(const Vec3& from, Vec3& at, int& notes, float fill) const {
  float best = 0;
  bool found = false;
  for (auto& ref : _moneyStacks) {
    CollectableProducer* s = ref.Get();
    if (!s || !s->gameObject().activeInHierarchy() || s->Count() == 0) continue;
    // With `fill` 0.5 and a size of 40, a stack needs 20 notes; the default 0 lets through any
    // that isn't empty.
    if (float(s->Count()) < fill * float(s->maxSize)) continue;
    // 30 notes at 8 m score 30 / 10 = 3, less than 10 notes at 1 m with 10 / 3 = 3.3. The added 2
    // keeps the divisor above zero when standing on the stack.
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

// Takes the first active counter in scan order, whether or not it holds stock.
bool BotWorld::WaitingSpot(Vec3& at) const {
  for (auto& ref : _counters)
    if (CollectPoint* c = ref.Get(); c && c->gameObject().activeInHierarchy()) {
      at = c->transform().position();
      return true;
    }
  return false;
}
