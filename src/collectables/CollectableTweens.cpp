#include "collectables/CollectableTweens.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "platform/core/GameObject.h"
#include "platform/schedule/Sequence.h"
#include "platform/core/Transform.h"

namespace collectable_tweens {

const AnimationCurve& ArcCurve(const AnimationCurve& profile, float y0, float slotY) {
  // One curve per thread, reused: its keys keep their capacity, so a flight allocates nothing.
  thread_local AnimationCurve arc;
  if (&profile != &arc) arc.keys.assign(profile.keys.begin(), profile.keys.end());
  if (arc.keys.size() < 3) arc.keys.assign({Keyframe{0, 0}, Keyframe{0.5f, 0}, Keyframe{1, 0}});
  arc.keys[0].value = y0;
  arc.keys[1].value = slotY + y0 + 0.5f;
  arc.keys[2].value = slotY;  // key times unchanged: already sorted
  return arc;
}

namespace {
// Local height along the arc at the eased tween value (its key times are content, normally
// 0..1). The usual three-key arc travels by value inside the tween's callback; a longer
// profile is copied whole.
void FlyHeight(Transform& t, float duration, const AnimationCurve& arc) {
  Ref<Transform> tr = t;
  if (arc.length() <= 3) {
    struct Keys {
      Keyframe k[3];
      uint8_t n;
    } keys{};
    keys.n = uint8_t(arc.length());
    std::copy(arc.keys.begin(), arc.keys.end(), keys.k);
    tween::Value(t, 0.f, 1.f, duration, [tr, keys](float v) {
      if (Transform* x = tr.Get()) {
        Vec3 p = x->localPosition;
        p.y = AnimationCurve::Evaluate(keys.k, keys.n, v);
        x->localPosition = p;  // whole, so the Transform hears of it
      }
    });
    return;
  }
  tween::Value(t, 0.f, 1.f, duration, [tr, arc](float v) {
    if (Transform* x = tr.Get()) {
      Vec3 p = x->localPosition;
      p.y = arc.Evaluate(v);
      x->localPosition = p;  // whole, so the Transform hears of it
    }
  });
}
}  // namespace

void FlyToLocal(Collectable& item, const Vec3& slot, const AnimationCurve& arc, float T) {
  Transform& t = item.transform();
  FlyHeight(t, T, arc);
  tween::LocalMoveX(t, slot.x, T);
  tween::LocalMoveZ(t, slot.z, T);
  tween::LocalRotate(t, Quat(1, 0, 0, 0), T);
}

void CarryTo(Collectable& item, const Vec3& slot, const AnimationCurve& profile, float T, bool atOnce) {
  item.KillTweens();
  Transform& t = item.transform();
  if (atOnce) {
    t.localPosition = slot;
    t.localRotation = Quat(1, 0, 0, 0);
    return;
  }
  FlyToLocal(item, slot, ArcCurve(profile, t.localPosition.y, slot.y), T);
}

Tween MoneyFlyIn(Collectable& item, float duration, Callback<void(float)> onUpdate,
                 Callback<void()> onComplete) {
  return tween::Value(item.gameObject(), 0.f, 1.f, duration, std::move(onUpdate)).OnComplete(std::move(onComplete));
}

void SlotMove(Collectable& item, const Vec3& slot, float duration, Ease e) {
  tween::LocalMove(item.transform(), slot, duration).SetEase(e);
}

void Throw(Collectable& item, const Vec3& worldTarget, float scaleDuration, float moveDuration) {
  Transform& t = item.transform();
  Ref<Collectable> ref = item;
  tween::Scale(t, Vec3(0), scaleDuration);
  tween::Move(t, worldTarget, moveDuration).OnComplete([ref] {
    if (Collectable* c = ref.Get()) c->DestroyItself();
  });
}

void ProducerFly(Collectable& item, const Vec3& slot, const AnimationCurve& arc, float duration,
                 const Vec3& startScale) {
  Transform& t = item.transform();
  FlyHeight(t, duration, arc);
  tween::LocalMoveX(t, slot.x, duration);
  tween::LocalMoveZ(t, slot.z, duration);
  t.localScale = startScale * 1.25f;
  tween::Scale(t, startScale, duration).SetEase(Ease::OutBack);
}

}  // namespace collectable_tweens
