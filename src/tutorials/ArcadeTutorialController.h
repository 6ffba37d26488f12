// Shows exactly one tutorial step at a time and moves on when the current one reports it
// is done. The position lives in the preferences store under "ArcadeTutorialIndex", so a
// finished step never comes back and a restart resumes at the step it stopped on.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

class ArcadeTutorial;

class ArcadeTutorialController : public Component {
  NC_CLASS(ArcadeTutorialController)
 public:
  static constexpr const char* kIndexKey = "ArcadeTutorialIndex";

  std::vector<Ref<ArcadeTutorial>> arcadeTutorials;

  void Awake() override;

  int32_t unlockIndex() const { return _unlockIndex; }
  // The step shown now; nullptr when every step is done.
  ArcadeTutorial* Current() const;
  // The controller created last in this program, for the screen and the simulator.
  static ArcadeTutorialController* Instance();

 private:
  void Advance();
  int32_t _unlockIndex = 0;
};
