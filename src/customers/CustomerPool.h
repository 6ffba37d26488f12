// Customers waiting for their next visit. Customers are never destroyed during play: a
// finished one comes back here (hidden, reset, under poolParent) and is reused.
#pragma once
#include <cstdint>
#include <vector>

#include "collectables/PoolType.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class CustomerController;

class CustomerPool : public Component {
  NC_CLASS(CustomerPool)
 public:
  using PoolType = ::PoolType;

  PoolType poolType = PoolType::Dynamic;  // no effect
  int32_t poolSize = 0;                    // made in advance
  std::vector<Ref<CustomerController>> poolObjects;  // the templates (different looks)
  Ref<Transform> poolParent;
  Vec3 scale{1, 1, 1};

  void Awake() override;
  // Makes idle customers until `total` exist (the load's `poolSize`, or more for a club
  // that is to hold more at once); false when there is no template.
  bool Grow(size_t total);

  CustomerController* GetObjectFromPool();  // nullptr only when there is no template
  void GetBackToPool(CustomerController& customer) { SendToPool(customer, false); }
  void SendToPool(CustomerController& customer, bool resetTransform);

  size_t idleCount() const { return _pool.size(); }
  const std::vector<Ref<CustomerController>>& idle() const { return _pool; }
  size_t createdCount() const { return _created; }
  bool IsIdle(const CustomerController& customer) const;

 private:
  CustomerController* Create(CustomerController& original);
  CustomerController* RandomTemplate();
  std::vector<Ref<CustomerController>> _pool;  // a stack: the last one in goes out first
  size_t _created = 0;
};
