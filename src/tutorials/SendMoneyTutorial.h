// Step: pay money into a pad. Finishes when the pad takes its first item from the player,
// or at once when shown with the pad already built (nothing would ever be paid into it).
#pragma once
#include "tutorials/ArcadeTutorial.h"

class BuildableArea;

class SendMoneyTutorial : public ArcadeTutorial {
  NC_CLASS(SendMoneyTutorial)
 public:
  Ref<BuildableArea> buildableArea;

  void OnShow() override;
  void Update() override;
  bool ArrowPosition(Vec3& out) const override;

 protected:
  void StopWatching() override;

 private:
  uint32_t _subscription = 0;
};
