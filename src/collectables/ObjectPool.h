// Idle plain scene objects (the counter's flying money icons), last in first out; grows on
// demand like CollectablePool.
#pragma once
#include <cstdint>
#include <vector>

#include "collectables/PoolType.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class ObjectPool : public Component {
  NC_CLASS(ObjectPool)
 public:
  using PoolType = ::PoolType;

  PoolType poolType = PoolType::Dynamic;
  int32_t poolSize = 0;
  Ref<GameObject> poolObject;
  Ref<Transform> poolParent;
  Vec3 scale{1, 1, 1};

  void Awake() override;

  GameObject* GetObjectFromPool();                  // shown, template scale
  GameObject* GetObjectFromPool(Transform& parent);  // then parented (world kept)
  GameObject* GetObjectFromPool(float resendTime);  // handed back by itself later
  // Hidden, idle under poolParent; `resetTransform` has no effect for plain objects.
  void SendToPool(GameObject& object, bool resetTransform);

  size_t idleCount() const { return _pool.size(); }
  size_t createdCount() const { return _created; }

 private:
  GameObject* Pop();
  GameObject* Create(bool active);
  Transform* Parent() const;
  std::vector<Ref<GameObject>> _pool;
  size_t _created = 0;
};
