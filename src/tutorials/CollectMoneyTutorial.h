// Step: take the starter money. Finishes when the starter pile reports the player's first
// stand in it, or at once when shown with the pile already gone or empty (an older
// profile that took the money before this step existed would otherwise wait forever).
#pragma once
#include "tutorials/ArcadeTutorial.h"

class StarterPackage;

class CollectMoneyTutorial : public ArcadeTutorial {
  NC_CLASS(CollectMoneyTutorial)
 public:
  Ref<StarterPackage> starterPackage;

  void OnShow() override;
  void Update() override;
  bool ArrowPosition(Vec3& out) const override;

 protected:
  void StopWatching() override;

 private:
  uint32_t _subscription = 0;
};
