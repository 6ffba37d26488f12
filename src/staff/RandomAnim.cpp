/*
 * Picks an animation variation on state entry, drawing from a private random stream that Awake
 * seeds with one number from the shared generator.
 */
#include "staff/RandomAnim.h"

#include "platform/base/Random.h"
#include "platform/core/Context.h"
#include "platform/view/Animator.h"

NC_REGISTER(RandomAnim, StateMachineBehaviour) {
  b.Field("blendName", &RandomAnim::blendName);
  b.Field("animCount", &RandomAnim::animCount);
  b.Validate([](const Component& c, const auto& error) {
    auto& r = static_cast<const RandomAnim&>(c);
    if (r.blendName.empty()) error("/blendName", "names no float parameter");
    // Below 1 the range starting at 0 would hold no number to draw.
    if (r.animCount < 1) error("/animCount", "must be at least 1");
  });
}

void RandomAnim::Awake() { _random.Seed(Ctx().random().NextU32()); }

void RandomAnim::OnStateEnter(Animator& animator, const AnimatorState&) {
  animator.SetFloat(blendName, float(_random.Range(0, animCount)));
}
