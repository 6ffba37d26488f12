// A pole-dance stage: seats around a dancer. A customer sits (body raised to 0.4),
// watches for its mission's delay and pays `poleDanceMoney` + `dancerLevel` notes when it
// leaves the seat.
#pragma once
#include <cstdint>
#include <vector>

#include "building/IActivation.h"
#include "customers/CustomerSit.h"
#include "customers/ISit.h"
#include "platform/core/Component.h"
#include "rooms/RoomPlaces.h"

class CollectableProducer;
class PoleDancer;

class PoleDanceController : public Component, public IActivation, public ISit, public RoomPlaces {
  NC_CLASS(PoleDanceController)
 public:
  Ref<CollectableProducer> producer;
  std::vector<CustomerSit> customerSits;  // the watching seats
  Ref<PoleDancer> poleDancer;
  int32_t dancerLevel = 0;  // added to every payment; set by the stage's upgrade

  static constexpr float kSitHeight = 0.4f;

  void Awake() override;
  void Activate() override;

  CustomerSit* GetEmptySit(int& index, CustomerController& customer) override;
  void FillSitPoint(int index, CustomerController& customer);
  void EmptySitPoint(CustomerController& customer);
  void AddSitPoint(Transform& point);
  // Room for `places` places in all, made with the building: seats opened by purchases
  // later and the customers sitting in them take no new memory.
  void ReservePlaces(size_t places);

  void ReleasePlace(CustomerController& customer) override;
  void Places(std::vector<PlaceView>& out) const override;
  RoomPayment::Source source() const override { return RoomPayment::Source::PoleDance; }
};
