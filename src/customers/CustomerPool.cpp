/*
 * Keeps idle customers on a stack and makes new ones from random templates when the stack runs
 * dry. Awake fills it through Grow; GetObjectFromPool pops and activates a customer, and the
 * subscription made in Create brings it back through SendToPool when its OnReturnPool is raised.
 * _created counts customers out on visits as well as idle ones, so taking one out does not lower
 * it.
 */
#include "customers/CustomerPool.h"

#include <algorithm>

#include "customers/CustomerController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

NC_REGISTER(CustomerPool, Component) {
  b.Field("poolType", &CustomerPool::poolType);
  b.Field("poolSize", &CustomerPool::poolSize).Range(0, limits::kMaxPoolSize);
  b.Field("poolObjects", &CustomerPool::poolObjects);
  b.Field("poolParent", &CustomerPool::poolParent);
  b.Field("scale", &CustomerPool::scale).NotSaved();
  b.Validate([](const Component& c, const auto& error) {
    auto& p = static_cast<const CustomerPool&>(c);
    if (p.poolObjects.empty()) error("/poolObjects", "needs at least one customer template");
    for (size_t i = 0; i < p.poolObjects.size(); ++i)
      if (p.poolObjects[i].handle().IsNone()) error("/poolObjects/" + std::to_string(i), "is empty");
    if (p.poolSize < 0) error("/poolSize", "must be 0 or more");
  });
}

CustomerController* CustomerPool::RandomTemplate() {
  std::vector<CustomerController*> templates;
  for (const auto& r : poolObjects)
    if (CustomerController* c = r.Get()) templates.push_back(c);
  if (templates.empty()) return nullptr;
  return templates[size_t(Ctx().random().Range(0, int(templates.size())))];
}

CustomerController* CustomerPool::Create(CustomerController& original) {
  GameObject& copy = Ctx().scene().Instantiate(original.gameObject(), poolParent.Get());
  CustomerController* c = copy.GetComponent<CustomerController>();
  if (!c) return nullptr;
  ++_created;
  // The handler holds a Ref instead of this, so a customer that outlives the pool finds null and
  // does nothing.
  Ref<CustomerPool> self = this;
  c->OnReturnPool.Subscribe([self](CustomerController& customer) {
    if (CustomerPool* pool = self.Get()) pool->GetBackToPool(customer);
  });
  return c;
}

void CustomerPool::Awake() {
  _pool.clear();
  if (!Grow(size_t(std::max(poolSize, 0)))) {
    Ctx().log().Error("CustomerPool " + gameObject().Path() + ": no customer template in poolObjects");
    return;
  }
}

// The template is drawn once per call, so one batch shares one look. With 5 customers created,
// Grow(8) makes 3 more and Grow(4) makes none.
bool CustomerPool::Grow(size_t total) {
  CustomerController* original = RandomTemplate();
  if (!original) return false;
  // Set while no customer exists yet; GetObjectFromPool gives this one scale to a reused customer,
  // whichever template it came from.
  if (_created == 0) scale = original->transform().localScale;
  while (_created < total) {
    CustomerController* c = Create(*original);
    // A failed Create leaves _created unchanged, so without the break this loop would not end.
    if (!c) break;
    c->gameObject().SetActive(false);
    _pool.push_back(c);
  }
  return true;
}

CustomerController* CustomerPool::GetObjectFromPool() {
  while (!_pool.empty()) {
    CustomerController* c = _pool.back().Get();
    _pool.pop_back();
    if (!c) continue;  // destroyed while idle (only when the scene goes)
    c->transform().localScale = scale;
    c->gameObject().SetActive(true);
    return c;
  }
  CustomerController* original = RandomTemplate();
  if (!original) {
    Ctx().log().Error("CustomerPool " + gameObject().Path() + ": no customer template in poolObjects");
    return nullptr;
  }
  return Create(*original);
}

bool CustomerPool::IsIdle(const CustomerController& customer) const {
  return std::any_of(_pool.begin(), _pool.end(), [&](const Ref<CustomerController>& r) { return r.Get() == &customer; });
}

void CustomerPool::SendToPool(CustomerController& customer, bool) {
  // A second push would put the same customer on the stack twice and hand it to two visits.
  if (IsIdle(customer)) {
    Ctx().log().Error("CustomerPool: " + customer.gameObject().Path() + " is already in the pool");
    return;
  }
  customer.gameObject().SetActive(false);
  customer.ResetCustomer();
  _pool.push_back(&customer);
  customer.transform().SetParent(poolParent.Get(), true);
}
