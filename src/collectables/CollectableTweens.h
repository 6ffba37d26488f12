// The item motions of the stacks and carriers, in one place. Every motion is bound to the
// item, so it dies with the item and Collectable::KillTweens stops all of them.
#pragma once
#include <functional>

#include "platform/schedule/AnimationCurve.h"
#include "platform/schedule/Ease.h"
#include "platform/base/Math.h"
#include "platform/schedule/Tween.h"

class Collectable;

namespace collectable_tweens {

// A copy of `profile` with key values 0..2 set to y0, slotY + y0 + 0.5 and slotY: the
// arc of an item rising from its height and landing on its slot. A profile with fewer
// than three keys gets keys at 0, 0.5 and 1. The curve is reused: valid until the next call
// on this thread.
const AnimationCurve& ArcCurve(const AnimationCurve& profile, float y0, float slotY);

// Over T: local height follows `arc` at the eased tween value; local x and z go to the
// slot's; local rotation to identity. Default easing.
void FlyToLocal(Collectable& item, const Vec3& slot, const AnimationCurve& arc, float T);

// A carrier's move of an item onto its slot: earlier motions killed, then either placed at
// once (upright) or flown along `profile`'s arc over T. The player's and the waiters'
// stacks share it.
void CarryTo(Collectable& item, const Vec3& slot, const AnimationCurve& profile, float T, bool atOnce);

// A 0 -> 1 value tween of `duration` (default easing) calling `onUpdate` with the value,
// then `onComplete`, unless killed first.
Tween MoneyFlyIn(Collectable& item, float duration, Callback<void(float)> onUpdate,
                 Callback<void()> onComplete);

// Local move to a slot.
void SlotMove(Collectable& item, const Vec3& slot, float duration, Ease ease);

// Shrink to zero over `scaleDuration`, world move to `worldTarget` over `moveDuration`;
// at the end of the move the item goes back to its pool.
void Throw(Collectable& item, const Vec3& worldTarget, float scaleDuration, float moveDuration);

// A produced item: local height along `arc` and local x, z to the slot over `duration`;
// it pops from 1.25 x `startScale` back to `startScale` with OutBack.
void ProducerFly(Collectable& item, const Vec3& slot, const AnimationCurve& arc, float duration,
                 const Vec3& startScale);

}  // namespace collectable_tweens
