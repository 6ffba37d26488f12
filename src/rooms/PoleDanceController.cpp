/*
 * Runs the seats of a stage from claim to payment, leaving the seat bookkeeping to WaitingLine and
 * the notes to RoomPayment. Awake marks the seats empty, a customer claims one through
 * GetEmptySit, and the visit ends in one of two ways: EmptySitPoint frees the seat and pays,
 * ReleasePlace frees it without paying. Whichever comes first wins, because the customer is then
 * no longer found in a seat.
 */
#include "rooms/PoleDanceController.h"

#include "customers/CustomerController.h"
#include "game/GameData.h"
#include "levels/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "production/CollectableProducer.h"
#include "rooms/PoleDancer.h"
#include "rooms/RoomLevel.h"
#include "rooms/RoomRules.h"
#include "rooms/WaitingLine.h"

NC_REGISTER(PoleDanceController, Component) {
  b.Field("producer", &PoleDanceController::producer);
  b.Field("customerSits", &PoleDanceController::customerSits);
  b.Field("poleDancer", &PoleDanceController::poleDancer);
  b.Field("dancerLevel", &PoleDanceController::dancerLevel).NotSaved();
  b.Validate([](const Component& c, const auto& error) {
    auto& p = static_cast<const PoleDanceController&>(c);
    RoomRules::MoneyStack(p.producer, error);
    RoomRules::Places(p.customerSits, "/customerSits", "the seat list", error);
  });
}

void PoleDanceController::Awake() { WaitingLine::MarkEmpty(customerSits); }

// Growing past the reserved capacity moves the seat records, which would invalidate pointers
// handed out by GetEmptySit and Places.
void PoleDanceController::ReservePlaces(size_t places) { customerSits.reserve(places); }

void PoleDanceController::Activate() {
  LevelManager* level = RoomLevel::Active();
  if (!level) {
    Ctx().log().Error("PoleDanceController " + gameObject().Path() + ": no active level to register with");
    return;
  }
  level->AddPoleDance(*this);
}

CustomerSit* PoleDanceController::GetEmptySit(int& index, CustomerController& customer) {
  return WaitingLine::Claim(customerSits, index, customer);
}

void PoleDanceController::FillSitPoint(int index, CustomerController& customer) {
  WaitingLine::Fill(customerSits, index, customer);
}

void PoleDanceController::EmptySitPoint(CustomerController& customer) {
  int i = WaitingLine::IndexOf(customerSits, customer);
  // A customer without a seat pays nothing, so a repeated call cannot pay twice.
  if (i < 0) return;
  CustomerSit& s = customerSits[size_t(i)];
  Ref<Transform> point = s.sitPoint;
  // The seat is free before the first note appears, so the next customer may claim it while the
  // payment is still running.
  WaitingLine::Free(s);
  GameData* data = RoomLevel::Data();
  // Without the tuning asset the base is 5; with dancerLevel 2 that makes 7 notes, the last one
  // due after 0.7 s.
  int32_t money = data ? data->poleDanceMoney : 5;
  RoomPayment::PayAt(*this, source(), producer, money + dancerLevel, point);
}

void PoleDanceController::AddSitPoint(Transform& point) { customerSits.emplace_back(point); }

void PoleDanceController::ReleasePlace(CustomerController& customer) {
  int i = WaitingLine::IndexOf(customerSits, customer);
  if (i >= 0) WaitingLine::Free(customerSits[size_t(i)]);
}

void PoleDanceController::Places(std::vector<PlaceView>& out) const {
  // Seats may fill in any order, so none is reported as part of a line.
  for (const CustomerSit& s : customerSits) out.push_back({&s, false, false});
}
