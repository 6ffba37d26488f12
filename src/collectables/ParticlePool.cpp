/*
 * Recycles particle effects: Awake stocks stopped copies of the template, GetObjectFromPool
 * restarts the newest one or makes another, and SendToPool stops it and stores it again.
 * PlayParticle runs that whole cycle for a one-off effect at a world position.
 */
#include "collectables/ParticlePool.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/view/ParticleEffect.h"
#include "platform/core/Scene.h"
#include "platform/schedule/Tween.h"

NC_REGISTER(ParticlePool, Component) {
  b.Field("poolType", &ParticlePool::poolType);
  b.Field("poolSize", &ParticlePool::poolSize).Range(0, limits::kMaxPoolSize);
  b.Field("poolObject", &ParticlePool::poolObject);
  b.Field("poolParent", &ParticlePool::poolParent);
}

Transform* ParticlePool::Parent() const {
  Transform* p = poolParent.Get();
  return p ? p : &transform();
}

void ParticlePool::Awake() {
  if (ParticleEffect* t = poolObject.Get()) scale = t->transform().localScale;
  for (int32_t i = 0; i < poolSize; ++i) {
    ParticleEffect* e = Create();
    // Without a template each further try would fail and log the same error, so the loop ends at
    // the first.
    if (!e) break;
    e->Stop();
    _pool.push_back(e);
  }
}

ParticleEffect* ParticlePool::Create() {
  ParticleEffect* t = poolObject.Get();
  if (!t) {
    Ctx().log().Error("ParticlePool has no poolObject (" + gameObject().Path() + ")");
    return nullptr;
  }
  GameObject& copy = gameObject().scene().Instantiate(t->gameObject(), Parent());
  return copy.GetComponent<ParticleEffect>();
}

ParticleEffect* ParticlePool::GetObjectFromPool() {
  while (!_pool.empty()) {
    ParticleEffect* e = _pool.back().Get();
    _pool.pop_back();
    // The effect was destroyed while idle; its entry is already popped, so the next one is tried.
    if (!e) continue;
    e->transform().localScale = scale;
    e->Play();
    return e;
  }
  ParticleEffect* e = Create();
  if (e) e->Play();
  return e;
}

void ParticlePool::SendToPool(ParticleEffect& e, bool) {
  // A second return of an idle effect is ignored without a log line; storing it twice would let
  // two callers get the same effect.
  for (auto& r : _pool)
    if (r.Get() == &e) return;
  e.Stop();
  _pool.push_back(&e);
  e.transform().SetParent(Parent(), true);
}

void ParticlePool::PlayParticle(const Vec3& position) {
  ParticleEffect* e = GetObjectFromPool();
  if (!e) return;
  e->transform().SetPosition(position);
  Ref<ParticleEffect> ref = e;
  Ref<ParticlePool> self = this;
  // Unscaled time brings the effect back after 4 real seconds even while the game's time scale is
  // 0.
  tween::DelayedCall(
      4.f, [ref, self] { if (ref && self) self->SendToPool(*ref, false); }, tween::TimeBase::Unscaled);
}
