// Idle particle effects, stopped rather than hidden; PlayParticle hands one back 4 s later.
#pragma once
#include <cstdint>
#include <vector>

#include "collectables/PoolType.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class ParticleEffect;

class ParticlePool : public Component {
  NC_CLASS(ParticlePool)
 public:
  using PoolType = ::PoolType;

  PoolType poolType = PoolType::Dynamic;
  int32_t poolSize = 0;
  Ref<ParticleEffect> poolObject;
  Ref<Transform> poolParent;
  Vec3 scale{1, 1, 1};

  void Awake() override;
  ParticleEffect* GetObjectFromPool();  // template scale, playing
  void SendToPool(ParticleEffect& effect, bool resetTransform);
  void PlayParticle(const Vec3& position);
  size_t idleCount() const { return _pool.size(); }

 private:
  ParticleEffect* Create();
  Transform* Parent() const;
  std::vector<Ref<ParticleEffect>> _pool;
};
