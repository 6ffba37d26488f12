#include "staff/WaiterController.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "collectables/CollectPoint.h"
#include "collectables/TrashCan.h"
#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "customers/WorldDemandController.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "levels/LevelController.h"
#include "levels/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Scheduler.h"
#include "production/BarController.h"
#include "production/BartenderController.h"
#include "platform/core/Scene.h"
#include "staff/WaiterAnimationController.h"
#include "staff/WaiterCarry.h"
#include "staff/WaiterMoveController.h"

namespace {
LevelManager* ActiveLevel() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  LevelController* lc = gc ? gc->levelController.Get() : nullptr;
  return lc ? lc->activeLevel.Get() : nullptr;
}

std::string KindName(CollectableType kind) {
  const char* n = DescribeEnum(kind).NameOf(int32_t(kind));
  return n ? n : "?";
}

bool Wants(const CustomerController& c, CollectableType kind) {
  CustomerDemandController* d = c.customerDemandController.Get();
  if (!d) return false;
  for (const auto& r : *d->requestedItems)
    if (r.collectableType == kind) return true;
  return false;
}
}  // namespace

NC_ENUM_DEFINE(WaiterController::WaiterState, {"Waiting", 0}, {"GotoDrink", 1}, {"GoToCustomer", 2}, {"Serving", 3},
               {"GotoTrash", 4})

NC_REGISTER(WaiterController, Component) {
  b.Field("waiterMoveController", &WaiterController::waiterMoveController);
  b.Field("waiterCarry", &WaiterController::waiterCarry);
  b.Field("waiterAnimationController", &WaiterController::waiterAnimationController);
  b.Field("waiterState", &WaiterController::waiterState).NotSaved();
  b.Field("isInMission", &WaiterController::isInMission).NotSaved();
  b.Validate([](const Component& c, const auto& error) {
    auto& w = static_cast<const WaiterController&>(c);
    if (w.waiterMoveController.handle().IsNone()) error("/waiterMoveController", "is required");
    if (w.waiterCarry.handle().IsNone()) error("/waiterCarry", "is required");
    if (w.waiterAnimationController.handle().IsNone()) error("/waiterAnimationController", "is required");
    if (w.waiterType() != WaiterType::Drink) return;
    for (const std::string& drink : WaiterController::DrinksWithoutBar(c.gameObject()))
      error("", "the world demand controller's drinkBars has no bar for " + drink +
                    ", which customers order once its bar is built; this waiter would drop those customers");
  });
}

// While content is checked the whole club is still built under the hidden template root,
// beside the templates; once loaded it stands at the scene's top level.
std::vector<GameObject*> WaiterController::ClubRoots(Scene& scene) {
  std::vector<GameObject*> roots = scene.roots();
  for (Transform* t : scene.templatesRoot().children()) roots.push_back(&t->gameObject());
  return roots;
}

// A waiter template (the waiter is the root of its file) is checked where it is placed.
bool WaiterController::IsTemplateRoot(const GameObject& waiter) {
  return waiter.transform().parent() == &waiter.scene().templatesRoot();
}

// Drinks that some bar of the club makes but that no drinkBars entry sends a waiter to.
// Content checks run before anything starts, so the club is read from the hierarchy.
std::vector<std::string> WaiterController::DrinksWithoutBar(const GameObject& waiter) {
  std::vector<std::string> missing;
  if (IsTemplateRoot(waiter)) return missing;
  std::vector<const WorldDemandController*> worlds;
  std::vector<const BarController*> bars;
  for (GameObject* root : ClubRoots(waiter.scene())) {
    for (auto* wdc : root->GetComponentsInChildren<WorldDemandController>(true)) worlds.push_back(wdc);
    for (auto* bar : root->GetComponentsInChildren<BarController>(true)) bars.push_back(bar);
  }
  for (const BarController* bar : bars) {
    const BartenderController* bt = bar->bartenderController.Get();
    if (!bt) continue;
    CollectableType drink = bt->produceItem;
    bool served = false;
    for (const WorldDemandController* wdc : worlds) {
      const Ref<BarController>* entry = wdc->drinkBars.Find(drink);
      if (entry && !entry->handle().IsNone()) served = true;
    }
    std::string name = KindName(drink);
    if (!served && std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
  }
  return missing;
}


// ---- lifecycle ----

// Hired with its pad, it starts the frame after: its subscription's room is made now.
void WaiterController::Awake() {
  LevelManager* level = ActiveLevel();
  if (WorldDemandController* w = level ? level->worldDemandController.Get() : nullptr) w->playerCompletedRequest.Reserve(1);
}

void WaiterController::Start() {
  waiterState = WaiterState::Waiting;
  LevelManager* level = ActiveLevel();
  worldDemandController = level ? level->worldDemandController : Ref<WorldDemandController>();
  WorldDemandController* w = worldDemandController.Get();
  if (!w) {
    Ctx().log().Error("Waiter " + gameObject().Path() + ": the active level has no world demand controller; it stays idle");
    return;
  }
  Ref<WaiterController> self = this;
  w->playerCompletedRequest.Subscribe([self](CustomerController& c) {
    if (WaiterController* waiter = self.Get()) waiter->CheckRequest(c);
  });
  AdoptRestoredItem();
}

// A restart brings back the carried stack but no customer: the waiter delivers the item
// to whoever wants it, or throws it away as with any item nobody needs.
void WaiterController::AdoptRestoredItem() {
  WaiterCarry* carry = waiterCarry.Get();
  Collectable* top = carry ? carry->Top() : nullptr;
  if (!top) return;
  carried = top;
  _currentMission = top->collectableType;
  isInMission = true;
  ++_mission;
  waiterState = WaiterState::GoToCustomer;
  SearchNewCustomer();
}

void WaiterController::Update() {
  // The customer left the club (pool return, early exit) while we worked for it: as if
  // it had been served.
  if (controller && CustomerGone() &&
      (waiterState == WaiterState::GotoDrink || waiterState == WaiterState::GoToCustomer))
    if (CustomerController* c = controller.Get()) CheckRequest(*c);
  if (!isInMission) TakeNewCustomer();
}

bool WaiterController::CustomerGone() const {
  CustomerController* c = controller.Get();
  return !c || c->isFinished() || c->isLeaving() || c->life() != _customerLife || !c->gameObject().activeInHierarchy();
}

void WaiterController::SetCustomer(CustomerController* customer) {
  controller = customer;
  _customerLife = customer ? customer->life() : 0;
}

void WaiterController::TakeNewCustomer() {
  CustomerController* c = GetCustomer();
  if (!c) return;
  SetCustomer(c);
  ++_mission;
  _try = 0;
  CustomerDemandController* d = c->customerDemandController.Get();
  if (d && !d->requestedItems->empty()) {
    _currentMission = d->requestedItems->front().collectableType;
    MoveToDrink();
  } else {
    SearchNewCustomer();
  }
}

// ---- the drink waiter's steps ----

const std::vector<Ref<CustomerController>>* WaiterController::WaitingList() const {
  WorldDemandController* w = worldDemandController.Get();
  return w ? &w->drinkCustomers : nullptr;
}

CustomerController* WaiterController::GetCustomer() {
  WorldDemandController* w = worldDemandController.Get();
  if (!w || w->drinkCustomers.empty()) return nullptr;
  return w->GetDrinkCustomer();
}

BarController* WaiterController::GetTarget() const {
  WorldDemandController* w = worldDemandController.Get();
  const Ref<BarController>* bar = w ? w->drinkBars.Find(_currentMission) : nullptr;
  return bar ? bar->Get() : nullptr;
}

bool WaiterController::ItemAvailableFor(CollectableType kind) const {
  WorldDemandController* w = worldDemandController.Get();
  const Ref<BarController>* ref = w ? w->drinkBars.Find(kind) : nullptr;
  BarController* bar = ref ? ref->Get() : nullptr;
  CollectPoint* cp = bar ? bar->collectPoint.Get() : nullptr;
  return cp && cp->HasCollectable();
}

void WaiterController::Walking(bool on) {
  if (WaiterAnimationController* a = waiterAnimationController.Get()) on ? a->Move() : a->Stop();
}

void WaiterController::DropCustomer(const std::string& reason) {
  CustomerController* c = controller.Get();
  Ctx().log().Error("Waiter " + gameObject().Path() + ": " + reason + "; it drops customer " +
                    (c ? c->gameObject().Path() : std::string("(gone)")) + " and takes the next one");
  SetCustomer(nullptr);
  if (WaiterMoveController* m = waiterMoveController.Get()) m->StopMovement();
  Walking(false);
  _atSource = false;
  waiterState = WaiterState::Waiting;
  isInMission = false;
}

void WaiterController::MoveToDrink() {
  isInMission = true;
  Walking(true);
  waiterState = WaiterState::GotoDrink;
  BarController* bar = GetTarget();
  CollectPoint* counter = bar ? bar->collectPoint.Get() : nullptr;
  Transform* point = counter ? counter->stackPoint.Get() : nullptr;
  if (!point) {
    DropCustomer(bar ? "the bar of " + KindName(_currentMission) + " has no counter to stand at"
                     : "drinkBars has no bar for " + KindName(_currentMission));
    return;
  }
  Ref<BarController> barRef = bar;
  Ref<WaiterController> self = this;
  WalkToSource(*point, [self, barRef] {
    WaiterController* w = self.Get();
    if (!w) return;
    if (BarController* b = barRef.Get()) w->GetDrink(*b);
    w->Walking(false);
  });
}

void WaiterController::WalkToSource(Transform& point, std::function<void()> onArrival) {
  uint32_t visit = ++_visit;
  _atSource = false;
  Ref<WaiterController> self = this;
  if (WaiterMoveController* m = waiterMoveController.Get())
    m->StartMove(point, [self, visit, onArrival] {
      WaiterController* w = self.Get();
      if (!w || visit != w->_visit || w->waiterState != WaiterState::GotoDrink) return;
      w->_atSource = true;
      onArrival();
    });
}

void WaiterController::GetDrink(BarController& bar) {
  Ref<BarController> barRef = bar;
  Ref<WaiterController> self = this;
  TakeItem(bar.GetDrink(), [self, barRef] {
    WaiterController* w = self.Get();
    BarController* b = barRef.Get();
    if (w && b) w->GetDrink(*b);
  });
}

// Step 2 of fetching, shared by bars and machines: with an item, carry it and set off to
// the customer half a second later; without, try the source again in half a second.
void WaiterController::TakeItem(Collectable* item, std::function<void()> retry) {
  uint32_t visit = _visit, mission = _mission;
  Ref<WaiterController> self = this;
  if (item) {
    _atSource = false;
    item->SetColliderEnabled(false);
    WaiterCarry* carry = waiterCarry.Get();
    if (carry) carry->AddCollectable(*item);
    if (!carry || !carry->Holds(*item)) {
      // A full carry (content with too small a tray): the item must not be left lying
      // off every stack, so it goes back to its pool and the visit ends.
      item->DestroyItself();
      DropCustomer("its carry has no room for the item, which goes back to its pool");
      return;
    }
    carried = item;
    waiterState = WaiterState::GoToCustomer;
    Ctx().scheduler().DelayedCall(*this, kStepDelay, [self, mission] {
      WaiterController* w = self.Get();
      if (w && mission == w->_mission && w->waiterState == WaiterState::GoToCustomer) w->GotoCustomer();
    }, Scheduler::TimeBase::Unscaled);
    return;
  }
  Ctx().scheduler().DelayedCall(*this, kStepDelay, [self, visit, retry] {
    WaiterController* w = self.Get();
    // The visit ended meanwhile (another customer sent it back to the counter, or it gave
    // up): this loop stops, the newer one goes on.
    if (w && visit == w->_visit && w->waiterState == WaiterState::GotoDrink && w->_atSource) retry();
  }, Scheduler::TimeBase::Unscaled);
}

void WaiterController::GotoCustomer() {
  if (waiterState == WaiterState::GotoTrash) return;
  CustomerController* c = controller.Get();
  if (!c) return;  // it was served meanwhile; the pending search decides what comes next
  Ref<WaiterController> self = this;
  uint32_t mission = _mission;
  if (WaiterMoveController* m = waiterMoveController.Get())
    m->StartMove(c->transform(), [self, mission] {
      if (WaiterController* w = self.Get(); w && mission == w->_mission) w->SendToCustomer();
    });
  Walking(true);
}

void WaiterController::SendToCustomer() {
  if (waiterState == WaiterState::GotoTrash) return;
  CustomerController* c = controller.Get();
  bool gone = CustomerGone();
  SetCustomer(nullptr);
  Collectable* item = carried.Get();
  CustomerDemandController* d = c ? c->customerDemandController.Get() : nullptr;
  // A customer on its way out takes nothing: an item handed over now would complete a
  // demand that was already given up.
  if (!item || !d || gone || !d->GetDrink(*item)) {
    SearchNewCustomer();
    return;
  }
  if (WaiterCarry* carry = waiterCarry.Get()) carry->RemoveCollectable(*item);
  carried = nullptr;
  ++_delivered;
  Walking(false);
  waiterState = WaiterState::Serving;
  uint32_t mission = _mission;
  Ref<WaiterController> self = this;
  Ctx().scheduler().DelayedCall(*this, kStepDelay, [self, mission] {
    WaiterController* w = self.Get();
    if (!w || mission != w->_mission || w->waiterState == WaiterState::GotoTrash) return;
    w->waiterState = WaiterState::Waiting;
    Ctx().scheduler().DelayedCall(*w, kStepDelay, [self, mission] {
      WaiterController* w2 = self.Get();
      if (w2 && mission == w2->_mission && w2->waiterState != WaiterState::GotoTrash) w2->isInMission = false;
    }, Scheduler::TimeBase::Unscaled);
  }, Scheduler::TimeBase::Unscaled);
}

void WaiterController::CheckRequest(CustomerController& customer) {
  if (controller.Get() != &customer) return;
  // Served by someone else, or gone: forget it, so a late step never walks to it.
  SetCustomer(nullptr);
  SearchNewCustomer();
}

bool WaiterController::FindCustomer(const std::vector<Ref<CustomerController>>& list) {
  for (const auto& ref : list) {
    CustomerController* c = ref.Get();
    if (!c || !Wants(*c, _currentMission)) continue;
    SetCustomer(c);
    if (waiterState == WaiterState::GoToCustomer) GotoCustomer();
    else if (waiterState == WaiterState::GotoDrink) MoveToDrink();
    _try = 0;
    return true;
  }
  return false;
}

void WaiterController::SearchNewCustomer() {
  if (const auto* list = WaitingList(); list && FindCustomer(*list)) return;
  _try += 1;
  Walking(false);
  if (WaiterMoveController* m = waiterMoveController.Get()) m->StopMovement();
  _atSource = false;
  if (_try > 1) {
    GoToTrash();
    return;
  }
  uint32_t mission = _mission;
  Ref<WaiterController> self = this;
  Ctx().scheduler().DelayedCall(*this, kStepDelay, [self, mission] {
    WaiterController* w = self.Get();
    if (w && mission == w->_mission && w->waiterState != WaiterState::GotoTrash) w->SearchNewCustomer();
  });
}

void WaiterController::GoToTrash() {
  LevelManager* level = ActiveLevel();
  TrashCan* trash = level ? level->trashCan.Get() : nullptr;
  waiterState = WaiterState::GotoTrash;
  _atSource = false;
  uint32_t mission = _mission;
  Ref<WaiterController> self = this;
  auto throwAway = [self, mission, trashRef = Ref<TrashCan>(trash)] {
    WaiterController* w = self.Get();
    if (!w || mission != w->_mission || w->waiterState != WaiterState::GotoTrash) return;
    bool isNull = true;
    WaiterCarry* carry = w->waiterCarry.Get();
    Collectable* item = carry ? carry->RemoveCollectableLast(isNull) : nullptr;
    if (item) {
      // Without a trash can the item still goes back to its pool: it is never left behind.
      if (TrashCan* t = trashRef.Get()) t->GetItem(*item);
      else item->DestroyItself();
      ++w->_thrownAway;
    }
    w->carried = nullptr;
    w->isInMission = false;
    w->Walking(false);
  };
  if (!trash) {
    Ctx().log().Error("Waiter " + gameObject().Path() + ": the level has no trash can; the unwanted item goes straight back to its pool");
    throwAway();
    return;
  }
  Walking(true);
  Transform* kill = trash->killPoint.Get();
  Vec3 at = kill ? kill->position() : trash->transform().position();
  if (WaiterMoveController* m = waiterMoveController.Get()) m->StartMove(at, throwAway);
}
