/*
 * Runs the loaded game for the simulator and records what happens in it. Load boots the content
 * and subscribes to the game's events, whose handlers add to the shared stats and write to the
 * trace. Around each frame, BeforeFrame gives the bot its turn and AfterFrame samples, checks and
 * traces the result; Finish takes the closing snapshot and checks once more. The money counters
 * kept by the handlers are what CheckInvariants holds the balance against, so Load has to succeed
 * before the first frame.
 */
#include "sim/SimGame.h"

#include <algorithm>
#include <cstdio>

#include "platform/content/ContentLoader.h"
#include "platform/core/Context.h"
#include "platform/core/Scene.h"
#include "platform/navigation/Navigation.h"
#include "platform/services/Analytics.h"
#include "platform/stores/Stores.h"
#include "platform/base/Time.h"
#include "building/BuildableArea.h"
#include "building/UnlockSystem.h"
#include "collectables/Collectable.h"
#include "customers/CustomerController.h"
#include "customers/CustomerSpawnController.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectablePool.h"
#include "collectables/PlayerCarrier.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "game/GameManager.h"
#include "platform/stores/Preferences.h"
#include "sim/Bot.h"
#include "ui/CurrencyController.h"
#include "sim/GameBoot.h"
#include "sim/SimOptions.h"
#include "sim/SimStats.h"
#include "sim/StaffStats.h"
#include "sim/Trace.h"
#include "sim/UpgradeLedger.h"
#include "sim/TutorialLog.h"

SimGame::SimGame(Context& ctx, const SimOptions& options, Trace& trace, SimStats& stats)
    : _ctx(ctx), _options(options), _trace(trace), _stats(stats) {}

// The owning pointers to UpgradeLedger and StaffStats need the complete types to delete them, and
// both are included here.
SimGame::~SimGame() = default;

// Only Locked and Failed are refused, with the store's own message on stderr; any other status
// passes.
bool SimGame::StoresUsable(Context& ctx) {
  Stores& s = ctx.stores();
  if (s.status() == Stores::Status::Locked || s.status() == Stores::Status::Failed) {
    std::fprintf(stderr, "%s\n", s.statusMessage().c_str());
    return false;
  }
  return true;
}

bool SimGame::Load() {
  // A failed boot returns before anything is subscribed or counted.
  if (!BootGame(_ctx, _options.content, _options.overrides)) return false;
  Preferences& prefs = _ctx.stores().preferences();
  // The base of the later money check, so it is read before any handler can count a payment. A
  // missing key counts as 0.
  _stats.start.money = prefs.GetInt(UI::CurrencyController::kMoneyKey, 0);
  _stats.start.playtime = prefs.GetFloat("Playtime", 0);
  // The handlers capture this, so the events must not be raised once this object is gone.
  PlayerCarrier::OnMoneyCollected().Subscribe([this](int32_t n) {
    _stats.moneyEarned += n;
    Event("MoneyCollected", "\"amount\":" + std::to_string(n));
  });
  PlayerCarrier::OnMoneySpend().Subscribe([this](int32_t n) {
    _stats.moneySpent += n;
    Event("MoneySpent", "\"amount\":" + std::to_string(n));
  });
  if (GameManager* gm = GameManager::Instance())
    gm->OnGameStateChanged.Subscribe([this](GameState, GameState now) {
      if (now == GameState::Menu) _menuShown = true;
      Event(std::string("State:") + DescribeEnum(GameState{}).NameOf(int32_t(now)));
    });
  // Hidden objects are searched too. The lists are filled once, so pads and spawners created later
  // are not in them; if several roots hold a carrier, the last one is kept.
  for (GameObject* root : _ctx.scene().roots()) {
    if (auto* c = root->GetComponentInChildren<PlayerCarrier>(true)) _carrier = Ref<PlayerCarrier>(c);
    for (BuildableArea* pad : root->GetComponentsInChildren<BuildableArea>(true)) _pads.push_back({Ref<BuildableArea>(pad), false});
    for (auto* s : root->GetComponentsInChildren<CustomerSpawnController>(true)) _spawners.push_back(Ref<CustomerSpawnController>(s));
  }
  // The event does not say which pad was built, so RecordBuiltPads looks through all of them.
  BuildableArea::OnCreateBuilding().Subscribe([this] {
    _builtThisFrame = true;
    RecordBuiltPads();
  });
  // Taken after the boot, so navigation rebuilds made while loading do not mark the first frame as
  // one with a building.
  _navRebuilds = _ctx.navigation().rebuilds();
  UpgradeLedger::Note note;
  if (_trace.recording()) note = [this](const std::string& e, const std::string& f) { Event(e, f); };
  _upgrades = std::make_unique<UpgradeLedger>(_ctx, _stats.upgrades, std::move(note));
  // Upgrade spending goes into the same counter as the carrier's; left out, the balance would seem
  // short by each upgrade's price.
  _upgrades->Load([this](int n) {
    _stats.moneySpent += n;
    Event("MoneySpent", "\"amount\":" + std::to_string(n));
  });
  _staff = std::make_unique<StaffStats>(_ctx, _stats);
  _staff->Load(_carrier.Get());
  WatchTutorialSteps(_stats.tutorial, [this](const SimTutorialStep& s) { Event("TutorialStep", "\"step\":\"" + s.step + "\""); });
  _rooms.Attach(_stats);
  // A visit may hold several drink orders; the report counts customers served, once a visit.
  _servedThisVisit.reserve(1024);
  CustomerController::OnCustomerSpawned().Subscribe([this](CustomerController& c) {
    ++_stats.customersSpawned;
    // Forgetting the handle on spawn as well as on leaving lets a customer that comes back under
    // the same handle count as a new visit.
    std::erase(_servedThisVisit, c.handle());
    Event("CustomerSpawned");
  });
  CustomerController::OnCustomerServed().Subscribe([this](CustomerController& c) {
    // Three orders served in one visit add 1 to customersServed but still write three trace
    // events.
    if (std::find(_servedThisVisit.begin(), _servedThisVisit.end(), c.handle()) == _servedThisVisit.end()) {
      _servedThisVisit.push_back(c.handle());
      ++_stats.customersServed;
    }
    Event("CustomerServed");
  });
  CustomerController::OnCustomerLeft().Subscribe([this](CustomerController& c) {
    std::erase(_servedThisVisit, c.handle());
    Event("CustomerLeft");
  });
  // Headless, even without a playing bot, the runner taps to start so the game reaches
  // Gameplay; in the window ("none") the person taps.
  if (_options.bot != "none") _bot = Bot::Make(_options.bot == "greedy" ? "greedy" : "idle", _ctx);
  return true;
}

void SimGame::BeforeFrame() {
  // Cleared before the frame, so the flag tells only of buildings or navigation rebuilds since
  // this point.
  _builtThisFrame = false;
  if (_bot) _bot->BeforeFrame();
}

// `fields` is the inside of a JSON object without its braces, such as "amount":5. Nothing is
// escaped here, so callers pass it ready to write.
void SimGame::Event(const std::string& name, const std::string& fields) {
  const Time& t = _ctx.time();
  _trace.Event(t.time, t.frameCount, name, fields);
}

int64_t SimGame::Balance() const { return UI::CurrencyController::currencyAmount(); }

void SimGame::RecordBuiltPads() {
  UnlockSystem* unlocks = UnlockSystem::Current();
  for (auto& p : _pads) {
    BuildableArea* pad = p.pad.Get();
    // The recorded flag gives each pad one unlock entry, however often the scan runs.
    if (p.recorded || !pad || !pad->isCreated()) continue;
    p.recorded = true;
    // Stays -1 for a pad outside the unlock order, or when there is no UnlockSystem.
    int index = -1;
    if (unlocks)
      for (size_t i = 0; i < unlocks->unlockOrder.size(); ++i)
        if (unlocks->unlockOrder[i].Get() == pad) index = int(i);
    SimUnlock u{index, pad->gameObject().name, _ctx.time().time, pad->restoredAtStart()};
    _stats.unlocks.push_back(u);
    Event(u.restored ? "PadRestored" : "PadBuilt", "\"index\":" + std::to_string(index) + ",\"area\":\"" + u.area + "\"");
  }
}

// Asks the pads themselves, not the recorded flags, so the count holds even before RecordBuiltPads
// has seen them.
int SimGame::PadsBuilt() const {
  int n = 0;
  for (auto& p : _pads)
    if (BuildableArea* pad = p.pad.Get(); pad && pad->isCreated()) ++n;
  return n;
}

void SimGame::AfterFrame() {
  const Time& t = _ctx.time();
  if (t.frameCount == 1) {  // saved pads and the carried stack replay before play begins
    _stats.start.padsBuilt = PadsBuilt();
    if (PlayerCarrier* carrier = _carrier.Get()) _stats.start.carried = carrier->CarriedCount();
    _upgrades->FirstFrame();
  }
  // Compares with the last count seen, so several rebuilds within one frame are noticed once.
  if (uint64_t n = _ctx.navigation().rebuilds(); n != _navRebuilds) {
    _navRebuilds = n;
    _builtThisFrame = true;
  }
#ifndef NDEBUG
  CheckInvariants();  // every frame in debug builds; release checks at the end of the run
#else
  if (_options.checkEveryFrame) CheckInvariants();
#endif
  if (_staff) _staff->AfterFrame();
  // Shares the list and its limit of 50 with CheckInvariants.
  _rooms.AfterFrame([this](const std::string& v) {
    if (_stats.violations.size() < 50) _stats.violations.push_back("frame " + std::to_string(_ctx.time().frameCount) + ": " + v);
  });
  if (t.time >= _nextSample) {
    // Counted from now, not from the missed mark, so a long frame gives one sample and no burst of
    // late ones.
    _nextSample = t.time + 5.0;
    _stats.series.push_back({t.time, Balance(), _stats.moneyEarned});
  }
  // The slack takes up rounding in the summed frame times: 59.9999999 still closes the first
  // minute. The mark moves by exactly 60, so minutes do not drift as the samples above may.
  if (t.time >= _nextMinute - 1e-6) {
    _nextMinute += 60;
    // Earnings of this minute alone: totals of 300 and then 450 give entries of 300 and 150.
    _stats.earnedByMinute.push_back(_stats.moneyEarned - _earnedAtMinute);
    _earnedAtMinute = _stats.moneyEarned;
  }
  if (_bot) {
    const std::string& a = _bot->activity();
    // Only a change of activity is traced; an event every frame would drown the others.
    if (a != _lastActivity) {
      _trace.Event(t.time, t.frameCount, "Bot:" + a);
      _lastActivity = a;
    }
  }
  const auto& sent = _ctx.analytics().sent();
  // The index is kept between frames, so each message is traced once. This relies on the sent list
  // only growing.
  for (; _analyticsSeen < sent.size(); ++_analyticsSeen) _trace.Event(t.time, t.frameCount, sent[_analyticsSeen].text);
}

SimSnapshot SimGame::Snapshot() const {
  SimSnapshot s;
  s.money = Balance();
  s.playtime = _ctx.stores().preferences().GetFloat("Playtime", 0);
  s.padsBuilt = PadsBuilt();
  if (PlayerCarrier* carrier = _carrier.Get()) s.carried = carrier->CarriedCount();
  return s;
}

void SimGame::Finish() {
  _stats.end = Snapshot();
  _upgrades->Finish();
  if (UnlockSystem* unlocks = UnlockSystem::Current()) _stats.padsTotal = int(unlocks->unlockOrder.size());
  // Closes the series at the last moment of the run, which may fall between two samples.
  _stats.series.push_back({_ctx.time().time, Balance(), _stats.moneyEarned});
  // Without checkEveryFrame, this is the only full check a release build makes.
  CheckInvariants();
  // Gets the violation list itself, so what it adds does not pass through the limit of 50 used
  // here.
  if (_staff) _staff->Finish(_stats.violations);
}

// Goes through all the rules without stopping at the first broken one, and only records what it
// finds. The same violation is added again on each later check until the list is full.
void SimGame::CheckInvariants() {
  const Time& t = _ctx.time();
  auto violation = [&](const std::string& what) {
    // A broken invariant tends to stay broken: keep the first few, they name the frame it began.
    if (_stats.violations.size() < 50) _stats.violations.push_back("frame " + std::to_string(t.frameCount) + ": " + what);
  };
  // Starting with 100, earning 50 and spending 30 must leave 120. A difference means money moved
  // without its event, or an event came without the money.
  int64_t expected = _stats.start.money + _stats.moneyEarned - _stats.moneySpent;
  if (Balance() != expected)
    violation("money: balance " + std::to_string(Balance()) + " but start + earned - spent = " + std::to_string(expected));

  // Pools: an idle item is hidden, the pool's idle list matches the scene, no pool item vanished.
  CollectableManager* cm = CollectableManager::Instance();
  // Gathered once, hidden items included, since idle ones are hidden; each pool below then picks
  // out its own type.
  std::vector<Collectable*> items;
  for (GameObject* root : _ctx.scene().roots())
    for (Collectable* c : root->GetComponentsInChildren<Collectable>(true)) items.push_back(c);
  // Without a manager the pool checks are skipped as a whole.
  for (int k = 0; k < kCollectableTypeCount && cm; ++k) {
    CollectablePool* pool = cm->PoolOf(CollectableType(k));
    if (!pool) continue;
    size_t idle = 0, all = 0;
    for (Collectable* c : items) {
      if (c->collectableType != CollectableType(k)) continue;
      ++all;
      if (!pool->IsIdle(*c)) continue;
      ++idle;
      if (c->gameObject().activeSelf()) violation("pool " + std::to_string(k) + ": idle item " + c->gameObject().Path() + " is shown");
    }
    if (idle != pool->idleCount())
      violation("pool " + std::to_string(k) + ": " + std::to_string(pool->idleCount()) + " idle in the pool, " + std::to_string(idle) + " in the scene");
    // More items than the pool created are allowed, but fewer mean that one was destroyed: with 20
    // created, 19 in the scene is a violation.
    if (all < pool->createdCount())
      violation("pool " + std::to_string(k) + ": created " + std::to_string(pool->createdCount()) + ", only " + std::to_string(all) + " exist");
  }
  // Seats and customers, as the spawner states them.
  std::vector<std::string> customerProblems;
  for (auto& ref : _spawners)
    if (CustomerSpawnController* s = ref.Get()) s->CheckInvariants(customerProblems);
  // Collected first and passed on here, so they get the frame number and the limit like the
  // others.
  for (auto& p : customerProblems) violation(p);
  _rooms.Check(violation);
  // Every built pad's building stands in the club.
  for (auto& p : _pads) {
    BuildableArea* pad = p.pad.Get();
    if (!pad || !pad->isCreated()) continue;
    GameObject* building = pad->targetBuilding.Get();
    // Shown means active with all its parents, so a building under a hidden parent fails as well.
    if (!building || !building->activeInHierarchy()) violation("pad " + pad->gameObject().name + " is built but its building is not shown");
  }
  if (_upgrades) _upgrades->Check(violation);
  // A full stack is fine; only going over the capacity is reported.
  if (PlayerCarrier* carrier = _carrier.Get(); carrier && carrier->CarriedCount() > carrier->capacity())
    violation("carrier holds " + std::to_string(carrier->CarriedCount()) + " over its capacity " + std::to_string(carrier->capacity()));
  if (_staff) {
    std::vector<std::string> staffProblems;
    _staff->CheckItems(staffProblems);
    for (auto& p : staffProblems) violation(p);
  }
}

std::string DefaultSavePath() { return Stores::DefaultPath(); }
