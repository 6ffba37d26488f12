/*
 * Listens to the class-wide completion event while shown, so whoever serves the customer, the step
 * finishes. There is no frame check: a demand completed before the step was shown does not count.
 */
#include "tutorials/ServeCustomerTutorial.h"

#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "customers/WorldDemandController.h"

NC_REGISTER(ServeCustomerTutorial, ArcadeTutorial) {
  b.Field("worldDemandController", &ServeCustomerTutorial::worldDemandController);
}

void ServeCustomerTutorial::OnShow() {
  ArcadeTutorial::OnShow();
  Ref<ServeCustomerTutorial> self(this);
  _subscription = CustomerDemandController::OnDemandCompleted().Subscribe([self](CustomerController&) {
    if (ServeCustomerTutorial* s = self.Get()) s->Finish();
  });
}

void ServeCustomerTutorial::StopWatching() {
  // The event is shared by all customers and outlives this step, so the subscription must be
  // released by id.
  CustomerDemandController::OnDemandCompleted().Unsubscribe(_subscription);
  _subscription = 0;
}

bool ServeCustomerTutorial::ArrowPosition(Vec3& out) const {
  if (WorldDemandController* world = worldDemandController.Get())
    for (const auto& d : world->OpenDemands())
      if (d.customer.Get()) {
        out = d.position + Vec3(0, arrowHeight, 0);
        return true;
      }
  return ArcadeTutorial::ArrowPosition(out);
}
