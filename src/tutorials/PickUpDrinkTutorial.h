// Step: pick up a drink. Finishes when the player's carried stack grows (the carrier's
// count event), or at once when shown while the player already carries something.
// The arrow points at the first bar counter that holds a drink, else at `arrowTarget`.
#pragma once
#include <vector>

#include "tutorials/ArcadeTutorial.h"

class CollectPoint;
class PlayerCarrier;

class PickUpDrinkTutorial : public ArcadeTutorial {
  NC_CLASS(PickUpDrinkTutorial)
 public:
  Ref<PlayerCarrier> playerCarrier;
  std::vector<Ref<CollectPoint>> counters;  // where drinks appear, in preference order

  void OnShow() override;
  void Update() override;
  bool ArrowPosition(Vec3& out) const override;

 protected:
  void StopWatching() override;

 private:
  uint32_t _subscription = 0;
  int _countAtShow = 0;
};
