/*
 * Runs the cycle of customer visits. Start finds the pool, prepares its idle customers and
 * launches SpawnRoutine, which calls CreateCustomer whenever the live count is below the limit.
 * CreateCustomer takes a customer from the pool, draws its missions, places it at a spawn point,
 * counts it and sets it going; its OnReturnPool event leads to UpdateCustomerCount, which takes
 * the counts back. _live, _currentCustomerCount and customerMissionCount describe the same set of
 * visits and have to change together, which CheckInvariants verifies along with the seats of the
 * active level.
 */
#include "customers/CustomerSpawnController.h"

#include <algorithm>
#include <map>

#include "building/UnlockSystem.h"
#include "customers/CustomerController.h"
#include "customers/CustomerMissionController.h"
#include "customers/CustomerMoveController.h"
#include "customers/CustomerPool.h"
#include "customers/MissionBundle.h"
#include "customers/TableController.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "levels/LevelController.h"
#include "levels/LevelManager.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/base/Random.h"
#include "platform/schedule/Scheduler.h"
#include "platform/core/Transform.h"

namespace {
// The fallback matters because callers build a std::string from the result, which must not be
// given a null pointer.
const char* NameOf(MissionType t) {
  const char* n = DescribeEnum(t).NameOf(int32_t(t));
  return n ? n : "?";
}
}  // namespace

NC_REGISTER(CustomerSpawnController, Component) {
  b.Field("missionBundle", &CustomerSpawnController::missionBundle);
  b.Field("spawnPoints", &CustomerSpawnController::spawnPoints);
  b.Field("maxCustomerCount", &CustomerSpawnController::maxCustomerCount).NotSaved();
  b.Field("customerSpawnDuration", &CustomerSpawnController::customerSpawnDuration);
  b.Field("missionMaxCount", &CustomerSpawnController::missionMaxCount);
  b.Field("customerMissionCount", &CustomerSpawnController::customerMissionCount).NotSaved();
  // Every category a bundle can have must be weighable: a cap above 0 and a live count of 0.
  b.Validate([](const Component& c, const auto& error) {
    auto& s = static_cast<const CustomerSpawnController&>(c);
    if (s.spawnPoints.empty()) error("/spawnPoints", "needs at least one spawn point");
    for (size_t i = 0; i < s.spawnPoints.size(); ++i)
      if (s.spawnPoints[i].handle().IsNone()) error("/spawnPoints/" + std::to_string(i), "is empty");
    if (s.customerSpawnDuration <= 0) error("/customerSpawnDuration", "must be above 0");
    if (s.maxCustomerCount < 0) error("/maxCustomerCount", "must be 0 or more");
    // Counts go up by one per spawn and down by one per return, so a category starting at 2 would
    // stay 2 too high and its sum would not match the live count.
    for (const auto& [k, v] : s.customerMissionCount)
      if (v != 0) error("/customerMissionCount", std::string("must start at 0 for ") + NameOf(k));
    const MissionBundle* bundle = s.missionBundle.Get();
    if (!bundle) {
      error("/missionBundle", "is required");
      return;
    }
    for (const auto& b : bundle->missionBundles) {
      // Inactive or empty bundles are skipped, so a category that appears only in them needs
      // neither a cap nor a count.
      if (!b.isActive || b.missionTypes.empty()) continue;
      MissionType category = b.Category();
      const int32_t* cap = s.missionMaxCount.Find(category);
      if (!cap || *cap <= 0)
        error("/missionMaxCount", std::string("needs a cap above 0 for ") + NameOf(category) + " (bundle \"" + b.missionName + "\")");
      if (!s.customerMissionCount.ContainsKey(category))
        error("/customerMissionCount", std::string("needs an entry for ") + NameOf(category) + " (bundle \"" + b.missionName + "\")");
    }
  });
}

// The routine starts even when the pool was not found: CreateCustomer then returns nullptr at each
// turn, and the error is logged once here instead of at every attempt.
void CustomerSpawnController::Start() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  _customerPool = gc ? gc->customerPool.Get() : nullptr;
  if (!_customerPool) Ctx().log().Error("CustomerSpawnController " + gameObject().Path() + ": GameplayController.customerPool is not a CustomerPool; no customers will come");
  else PrewarmPool();
  // OnUnlock is reached through the class and can outlast this component, so the handler keeps a
  // Ref and does nothing once the component is gone.
  Ref<CustomerSpawnController> self = this;
  UnlockSystem::OnUnlock().Subscribe([self] {
    if (CustomerSpawnController* s = self.Get()) s->IncreaseMaxCustomer();
  });
  Ctx().scheduler().StartRoutine(*this, SpawnRoutine());
}

// An unlock lets three more customers in. A pool smaller than the new limit grows now, in
// the unlock's frame, rather than making a customer in the frame one is first missing.
void CustomerSpawnController::IncreaseMaxCustomer() {
  maxCustomerCount += 3;
  CustomerPool* pool = _customerPool.Get();
  // With a limit of 5 raised to 8 and 5 customers created, Grow adds 3 and PrewarmPool prepares
  // them; with 10 already created, neither runs. The max keeps a negative limit from turning into
  // a huge size_t.
  if (pool && pool->createdCount() < size_t(std::max(maxCustomerCount, 0)) && pool->Grow(size_t(maxCustomerCount)))
    PrewarmPool();
}

Routine CustomerSpawnController::SpawnRoutine() {
  // No draw is possible until a bundle is available, so the first customer comes as soon as one
  // is, without a spawn interval before it.
  co_await routine::WaitUntil([this] {
    MissionBundle* b = missionBundle.Get();
    return b && !b->availableMissionBundles.empty();
  });
  for (;;) {
    // The limit is tested again only after both waits. With a duration of 2, a place freed just
    // after the test stays open for about 2.1 seconds.
    if (_currentCustomerCount >= maxCustomerCount) {
      co_await routine::WaitSeconds(0.1f);
      co_await routine::WaitSeconds(customerSpawnDuration);
    } else {
      CreateCustomer();
      co_await routine::WaitSeconds(customerSpawnDuration);
    }
  }
}

CustomerPool* CustomerSpawnController::customerPool() const { return _customerPool.Get(); }

// Falls back to this object's own position when there are no spawn points or the drawn one no
// longer resolves.
Vec3 CustomerSpawnController::GetRandomSpawnPosition() {
  if (spawnPoints.empty()) return transform().position();
  Transform* t = spawnPoints[size_t(Ctx().random().Range(0, int(spawnPoints.size())))].Get();
  return t ? t->position() : transform().position();
}

CustomerController* CustomerSpawnController::CreateCustomer() {
  CustomerPool* pool = _customerPool.Get();
  MissionBundle* bundle = missionBundle.Get();
  // Tested before the pool is touched: a customer taken out and then abandoned would be neither
  // idle nor live, and the pool's totals would no longer add up.
  if (!pool || !bundle || bundle->availableMissionBundles.empty()) return nullptr;
  CustomerController* customer = pool->GetObjectFromPool();
  if (!customer) return nullptr;
  Vec3 at = GetRandomSpawnPosition();
  // The draw reads the live counts before this customer is added to them, so it weighs the
  // categories by the other customers only.
  const MissionBundle::MissionBundleData& copy = bundle->GetRandomMissionBundle(*customer, missionMaxCount, customerMissionCount);
  MissionType category = copy.Category();
  customerMissionCount[category] += 1;
  CustomerMoveController* move = customer->customerMoveController.Get();
  NavMeshAgent* agent = move ? move->navMeshAgent.Get() : nullptr;
  // Warp puts the agent itself on the navigation mesh; when it fails, the customer still appears
  // at the point by its transform alone, and the visit goes on.
  if (!agent || !agent->Warp(at)) {
    Ctx().log().Error("CustomerSpawnController: cannot place " + customer->gameObject().Path() +
                      " on the navigation mesh at its spawn point; the spawn point must stand on the floor");
    customer->transform().SetPosition(at);
  }
  customer->StartForNewMission();
  // Counted before the first mission starts: a visit with no mission goes back to the
  // pool inside GetMission, and must already be known to come back.
  // One subscription per customer for the whole game (a pooled customer comes back for
  // many visits); it counts only the end of a visit this spawner started.
  Follow(*customer);
  _live.push_back(customer);
  _currentCustomerCount += 1;
  // Listeners hear of the customer before GetMission, which may already end the visit. For the
  // same reason the customer returned to the caller can be back in the pool.
  CustomerController::NotifySpawned(*customer);
  customer->GetMission();
  return customer;
}

void CustomerSpawnController::Follow(CustomerController& customer) {
  // The search by identity makes repeated calls harmless: PrewarmPool may run again over the same
  // idle customers, and CreateCustomer calls this at each spawn. A second subscription would run
  // UpdateCustomerCount twice for one return.
  bool subscribed = std::any_of(_subscriptions.begin(), _subscriptions.end(),
                                [&](const LiveEntry& e) { return e.customer.Get() == &customer; });
  if (subscribed) return;
  Ref<CustomerSpawnController> self = this;
  uint32_t id = customer.OnReturnPool.Subscribe([self](CustomerController& c) {
    if (CustomerSpawnController* s = self.Get()) s->UpdateCustomerCount(c);
  });
  _subscriptions.push_back({&customer, id});
}

// The pool's customers are made at load; what their visits need is made now too (their
// subscriptions, room for the level's exits, spare missions for the longest bundle twice
// over: the last visit's may still be held), so that a first visit makes nothing in play.
void CustomerSpawnController::PrewarmPool() {
  CustomerPool* pool = _customerPool.Get();
  if (!pool) return;
  // Finds the largest needs over all bundles, active or not. If the longest has 4 missions, each
  // idle customer is prepared with 8; items starts at 1, so room for at least one requested item
  // is asked for.
  size_t longest = 0, items = 1;
  if (const MissionBundle* bundle = missionBundle.Get())
    for (const auto& b : bundle->missionBundles) {
      longest = std::max(longest, b.missionTypes.size());
      for (const CustomerMission& m : b.missionTypes) items = std::max(items, m.requestedItems.size());
    }
  // Stays 0 when no level is active yet; Wire is then given no exits to make room for.
  size_t exits = 0;
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  LevelController* lc = gc ? gc->levelController.Get() : nullptr;
  if (LevelManager* level = lc ? lc->activeLevel.Get() : nullptr) exits = level->exitPoints.size();
  // Sized for customers on visits too, not just the idle ones: a pool with poolSize 5 that grew to
  // 8 reserves 8 entries in both lists.
  const size_t customers = std::max(pool->createdCount(), size_t(std::max(pool->poolSize, 0)));
  _live.reserve(customers);
  _subscriptions.reserve(customers);
  for (const Ref<CustomerController>& r : pool->idle())
    if (CustomerController* c = r.Get()) {
      c->PrewarmMissions(2 * longest, items);
      c->Wire();
      if (CustomerMissionController* mc = c->customerMissionController.Get()) mc->Wire(exits);
      Follow(*c);
    }
}

void CustomerSpawnController::UpdateCustomerCount(CustomerController& customer) {
  auto live = std::find_if(_live.begin(), _live.end(), [&](const Ref<CustomerController>& r) { return r.Get() == &customer; });
  // The subscription lasts between visits, so this test keeps a return that ends no counted visit
  // from lowering the counts.
  if (live == _live.end()) return;  // not on a visit of this spawner
  _currentCustomerCount -= 1;
  _live.erase(live);
  // This must name the category that CreateCustomer counted; if the front mission's type differed,
  // one category would stay too high and another would fall below 0.
  MissionType category = customer.missions.empty() ? MissionType::Move : customer.missions.front()->missionType;
  customerMissionCount[category] -= 1;
}

// Changes no state and adds nothing to the list when every rule holds. The checks of counts come
// first and need no level; the seat checks need an active one.
void CustomerSpawnController::CheckInvariants(std::vector<std::string>& violations) const {
  auto fail = [&](const std::string& s) { violations.push_back("customers: " + s); };
  if (_currentCustomerCount != int32_t(_live.size()))
    fail("live count " + std::to_string(_currentCustomerCount) + " but " + std::to_string(_live.size()) + " customers on a visit");
  if (_currentCustomerCount > maxCustomerCount)
    fail("live count " + std::to_string(_currentCustomerCount) + " above the limit " + std::to_string(maxCustomerCount));
  // A customer is either on a visit or idle, so 3 live and 5 pooled must make 8 created. A lost
  // customer lowers the sum, and one that is both live and pooled raises it.
  if (CustomerPool* pool = _customerPool.Get())
    if (pool->idleCount() + _live.size() != pool->createdCount())
      fail("live " + std::to_string(_live.size()) + " + pooled " + std::to_string(pool->idleCount()) + " != created " +
           std::to_string(pool->createdCount()));
  int32_t sum = 0;
  for (const auto& [k, v] : customerMissionCount) {
    if (v < 0) fail(std::string("category ") + NameOf(k) + " count below 0");
    sum += v;
  }
  if (sum != _currentCustomerCount) fail("category counts add up to " + std::to_string(sum) + ", live count is " + std::to_string(_currentCustomerCount));
  for (const auto& r : _live) {
    const CustomerController* c = r.Get();
    if (!c) {
      fail("a live customer was destroyed");
      continue;
    }
    // A finished or hidden customer should have left _live through its return event; one still
    // listed here takes up a place under the limit.
    if (c->isFinished() || !c->gameObject().activeInHierarchy()) fail(c->gameObject().Path() + " is counted live but finished or hidden");
  }
  // Seats: through the active level's registry.
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  LevelController* lc = gc ? gc->levelController.Get() : nullptr;
  LevelManager* level = lc ? lc->activeLevel.Get() : nullptr;
  if (!level) return;
  std::map<const CustomerController*, int> seatsHeld;
  std::vector<const TableController*> seen;
  for (const auto& tr : level->tableControllers) {
    const TableController* t = tr.Get();
    // The registry may list a table more than once; without this, its seated customers would be
    // reported as holding two seats.
    if (!t || std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
    seen.push_back(t);
    for (size_t i = 0; i < t->customerSits.size(); ++i) {
      const CustomerSit& s = t->customerSits[i];
      std::string where = t->gameObject().Path() + " seat " + std::to_string(i);
      const CustomerController* c = s.customerController.Get();
      if (s.isEmpty) {
        if (c) fail(where + " is empty but records " + c->gameObject().Path());
        continue;
      }
      if (!c) {
        fail(where + " is taken by nobody");
        continue;
      }
      bool live = std::any_of(_live.begin(), _live.end(), [&](const Ref<CustomerController>& r) { return r.Get() == c; });
      if (!live) fail(where + " is held by " + c->gameObject().Path() + ", which is not on a visit");
      const CustomerMissionController* mc = c->customerMissionController.Get();
      // Claims have to agree from both sides: the seat records the customer, and the customer's
      // mission controller names this table and this seat index. If only one side was released, it
      // shows up here.
      if (!mc || mc->claimedTable() != t || mc->claimedSeat() != int32_t(i))
        fail(where + " is taken by " + c->gameObject().Path() + ", which is not heading to or sitting in it");
      // Comparing with exactly 2 reports the customer once, even if it turns up in a third seat.
      if (++seatsHeld[c] == 2) fail(c->gameObject().Path() + " holds two seats");
    }
  }
}
