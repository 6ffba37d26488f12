/*
 * Lends out plain scene objects and takes them back through a vector used as a stack. Awake fills
 * it with hidden copies of the template, Pop reuses the newest live one or makes another, and
 * SendToPool hides an object and puts it back under the pool's parent.
 */
#include "collectables/ObjectPool.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Scene.h"
#include "platform/schedule/Scheduler.h"

NC_REGISTER(ObjectPool, Component) {
  b.Field("poolType", &ObjectPool::poolType);
  b.Field("poolSize", &ObjectPool::poolSize).Range(0, limits::kMaxPoolSize);
  b.Field("poolObject", &ObjectPool::poolObject);
  b.Field("poolParent", &ObjectPool::poolParent);
}

Transform* ObjectPool::Parent() const {
  Transform* p = poolParent.Get();
  return p ? p : &transform();
}

void ObjectPool::Awake() {
  _pool.clear();
  // Read once here and put back by Pop, so a borrower may rescale an object freely.
  if (GameObject* t = poolObject.Get()) scale = t->transform().localScale;
  for (int32_t i = 0; i < poolSize; ++i) {
    GameObject* o = Create(false);
    if (!o) break;
    _pool.push_back(o);
  }
}

GameObject* ObjectPool::Create(bool active) {
  GameObject* t = poolObject.Get();
  if (!t) {
    Ctx().log().Error("ObjectPool has no poolObject (" + gameObject().Path() + ")");
    return nullptr;
  }
  GameObject& copy = gameObject().scene().Instantiate(*t, Parent());
  copy.SetActive(active);
  ++_created;
  return &copy;
}

GameObject* ObjectPool::Pop() {
  while (!_pool.empty()) {
    GameObject* o = _pool.back().Get();
    _pool.pop_back();
    // An idle object can be destroyed with its scene or parent; its entry is dropped and the
    // search goes on.
    if (!o || o->IsDestroyed()) continue;
    o->transform().localScale = scale;
    o->SetActive(true);
    return o;
  }
  return Create(true);
}

GameObject* ObjectPool::GetObjectFromPool() { return Pop(); }

GameObject* ObjectPool::GetObjectFromPool(Transform& parent) {
  GameObject* o = Pop();
  if (o) o->transform().SetParent(&parent, true);
  return o;
}

GameObject* ObjectPool::GetObjectFromPool(float resendTime) {
  GameObject* o = Pop();
  if (!o) return nullptr;
  Ref<GameObject> item = o;
  Ref<ObjectPool> self = this;
  // The timer holds references, not pointers, because the object or the pool may be gone when it
  // fires. An object already hidden is left alone.
  Ctx().scheduler().DelayedCall(
      resendTime, [item, self] { if (item && self && item->activeSelf()) self->SendToPool(*item, false); },
      Scheduler::TimeBase::Unscaled);
  return o;
}

void ObjectPool::SendToPool(GameObject& object, bool) {
  for (auto& r : _pool)
    if (r.Get() == &object) {
      Ctx().log().Error("Object handed back twice to its pool: " + object.Path());
      return;
    }
  // Tweens stop before the object goes idle, or they would keep changing it while it waits or
  // under its next holder.
  Ctx().scheduler().KillTweensOf(object, false);
  object.SetActive(false);
  _pool.push_back(&object);
  object.transform().SetParent(Parent(), true);
}
