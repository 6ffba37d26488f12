#include "collectables/CollectableTweens.h"

#include "collectables/Collectable.h"
#include "platform/core/GameObject.h"
#include "platform/schedule/Sequence.h"
#include "platform/core/Transform.h"

namespace collectable_tweens {

AnimationCurve ArcCurve(const AnimationCurve& profile, float y0, float slotY) {
  std::vector<Keyframe> keys = profile.keys;
  if (keys.size() < 3) keys = {Keyframe{0, 0}, Keyframe{0.5f, 0}, Keyframe{1, 0}};
  keys[0].value = y0;
  keys[1].value = slotY + y0 + 0.5f;
  keys[2].value = slotY;
  AnimationCurve arc;
  arc.keys = std::move(keys);  // key times unchanged: already sorted
  return arc;
}

namespace {
// The curve is read at the eased tween value (its key times are content, normally 0..1).
float CurveAt(const AnimationCurve& arc, float v) { return arc.Evaluate(v); }
}  // namespace

void FlyToLocal(Collectable& item, const Vec3& slot, const AnimationCurve& arc, float T) {
  Transform& t = item.transform();
  Ref<Transform> tr = t;
  tween::Value(t, 0.f, 1.f, T, [tr, arc](float v) {
    if (Transform* x = tr.Get()) x->localPosition.y = CurveAt(arc, v);
  });
  tween::LocalMoveX(t, slot.x, T);
  tween::LocalMoveZ(t, slot.z, T);
  tween::LocalRotate(t, Quat(1, 0, 0, 0), T);
}

Tween MoneyFlyIn(Collectable& item, float duration, std::function<void(float)> onUpdate,
                 std::function<void()> onComplete) {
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
  Ref<Transform> tr = t;
  tween::Value(t, 0.f, 1.f, duration, [tr, arc](float v) {
    if (Transform* x = tr.Get()) x->localPosition.y = CurveAt(arc, v);
  });
  tween::LocalMoveX(t, slot.x, duration);
  tween::LocalMoveZ(t, slot.z, duration);
  t.localScale = startScale * 1.25f;
  tween::Scale(t, startScale, duration).SetEase(Ease::OutBack);
}

}  // namespace collectable_tweens
