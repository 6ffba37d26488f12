/*
 * Tracks which customer holds which seat and turns a finished drink into payment. GetEmptySit or
 * FillSitPoint takes a seat; EmptySitPoint frees it and pays, while ReleaseSit frees it without
 * pay. In each seat the isEmpty flag and the customer reference change together, and seats are
 * addressed by their position in customerSits, so that order must hold while customers are seated.
 */
#include "customers/TableController.h"

#include "customers/CustomerController.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "levels/LevelController.h"
#include "levels/LevelManager.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Transform.h"
#include "production/CollectableProducer.h"
#include "rooms/RoomPayment.h"

NC_REGISTER(TableController, Component) {
  b.Field("producer", &TableController::producer);
  b.Field("customerSits", &TableController::customerSits);
  b.Validate([](const Component& c, const auto& error) {
    auto& t = static_cast<const TableController&>(c);
    if (t.producer.handle().IsNone()) error("/producer", "a table needs a money stack to pay onto");
    if (t.customerSits.empty()) error("/customerSits", "a table needs at least one seat");
    for (size_t i = 0; i < t.customerSits.size(); ++i)
      if (t.customerSits[i].sitPoint.handle().IsNone())
        error("/customerSits/" + std::to_string(i) + "/sitPoint", "a seat needs a sitPoint");
  });
}

void TableController::Awake() {
  // Clears both halves of the seat state, so no seat starts out held by an earlier customer.
  for (auto& s : customerSits) {
    s.isEmpty = true;
    s.customerController.Reset();
  }
}

void TableController::Activate() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  LevelController* lc = gc ? gc->levelController.Get() : nullptr;
  LevelManager* level = lc ? lc->activeLevel.Get() : nullptr;
  // Without a level the table is only logged and stays unregistered; nothing here tries again.
  if (!level) {
    Ctx().log().Error("TableController " + gameObject().Path() + ": no active level to register with");
    return;
  }
  level->AddTableController(*this);
}

CustomerSit* TableController::GetEmptySit(int& index, CustomerController& customer) {
  for (size_t i = 0; i < customerSits.size(); ++i) {
    if (!customerSits[i].isEmpty) continue;
    customerSits[i].isEmpty = false;
    customerSits[i].customerController = &customer;
    index = int(i);
    return &customerSits[i];
  }
  // Callers must test the index: the seat returned next belongs to someone else.
  index = -1;
  return customerSits.empty() ? nullptr : &customerSits.front();
}

void TableController::FillSitPoint(int index, CustomerController& customer) {
  if (index < 0 || size_t(index) >= customerSits.size()) return;
  // Takes the seat without looking at isEmpty, so an earlier holder is replaced.
  customerSits[size_t(index)].customerController = &customer;
  customerSits[size_t(index)].isEmpty = false;
}

void TableController::EmptySitPoint(int index, CollectableType kind) {
  if (index < 0 || size_t(index) >= customerSits.size()) {
    Ctx().log().Error("TableController " + gameObject().Path() + ": no seat " + std::to_string(index));
    return;
  }
  CustomerSit& s = customerSits[size_t(index)];
  // The seat is freed before paying, so it becomes available even when Pay finds no price. Who
  // held it is not checked, unlike in ReleaseSit.
  s.customerController.Reset();
  s.isEmpty = true;
  Pay(s.sitPoint, kind);
}

void TableController::ReleaseSit(int index, CustomerController& customer) {
  if (index < 0 || size_t(index) >= customerSits.size()) return;
  CustomerSit& s = customerSits[size_t(index)];
  // A release that comes late, after the seat has passed to another customer, must not evict the
  // new holder.
  if (s.customerController.Get() != &customer) return;
  s.customerController.Reset();
  s.isEmpty = true;
}

// One note every 0.1 s of real time, each from the seat point as it stands then.
void TableController::Pay(Ref<Transform> from, CollectableType kind) {
  GameManager* gm = GameManager::Instance();
  GameData* data = gm ? gm->gameData.Get() : nullptr;
  const int32_t* golds = data ? data->collectableGolds.Find(kind) : nullptr;
  // Only a missing entry stops here; a price of 0 is found and passed on.
  if (!golds) {
    Ctx().log().Error("TableController " + gameObject().Path() + ": GameData.collectableGolds has no price for " +
                      DescribeEnum(kind).NameOf(int32_t(kind)) + "; nothing paid");
    return;
  }
  RoomPayment::PayAt(*this, RoomPayment::Source::Tables, producer, *golds, from);
}

int TableController::TakenCount() const {
  int n = 0;
  // Counts by the flag, so a seat stays taken until it is freed, even if its customer reference no
  // longer resolves.
  for (const auto& s : customerSits) n += s.isEmpty ? 0 : 1;
  return n;
}
