// Step: serve a waiting customer. Finishes when any customer's demand is completed (the
// class-wide completion event). The arrow points at the first customer still waiting.
#pragma once
#include "tutorials/ArcadeTutorial.h"

class WorldDemandController;

class ServeCustomerTutorial : public ArcadeTutorial {
  NC_CLASS(ServeCustomerTutorial)
 public:
  Ref<WorldDemandController> worldDemandController;

  void OnShow() override;
  bool ArrowPosition(Vec3& out) const override;

 protected:
  void StopWatching() override;

 private:
  uint32_t _subscription = 0;
};
