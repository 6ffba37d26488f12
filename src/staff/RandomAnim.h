// Attached to animation states: each time its state is entered it sets the float
// parameter `blendName` to a whole number drawn from 0 to animCount - 1, so a blend tree
// picks one of several variations (idle fidgets, carrying poses).
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/Random.h"
#include "platform/view/StateMachineBehaviour.h"

class RandomAnim : public StateMachineBehaviour {
  NC_CLASS(RandomAnim)
 public:
  std::string blendName;
  int32_t animCount = 1;

  void Awake() override;
  void OnStateEnter(Animator& animator, const AnimatorState& state) override;

 private:
  // Its own stream, seeded once from the run's: idle fidgets never shift the draws that
  // decide the game (customers' visits, drinks), so a run plays the same with or without them.
  Random _random;
};
