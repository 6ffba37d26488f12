#include "production/CollectableProducer.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectablePool.h"
#include "collectables/CollectableTweens.h"
#include "collectables/StackUtilities.h"
#include "platform/core/Transform.h"
#include "platform/core/Context.h"
#include "platform/base/Time.h"

NC_REGISTER(CollectableProducer, Component) {
  b.Field("stackPoint", &CollectableProducer::stackPoint);
  b.Field("createPoint", &CollectableProducer::createPoint);
  b.Field("yCurve", &CollectableProducer::yCurve);
  b.Field("maxSize", &CollectableProducer::maxSize);
  b.Field("is3D", &CollectableProducer::is3D);
  b.Field("rowCount", &CollectableProducer::rowCount);
  b.Field("columnCount", &CollectableProducer::columnCount);
  b.Field("offset", &CollectableProducer::offset);
  b.Field("isCustomProduce", &CollectableProducer::isCustomProduce);
  b.Field("productionDuration", &CollectableProducer::productionDuration);
  b.Field("collectableType", &CollectableProducer::collectableType);
  b.Validate([](const Component& c, const auto& error) {
    auto& p = static_cast<const CollectableProducer&>(c);
    if (p.rowCount < 1) error("/rowCount", "must be at least 1");
    if (p.columnCount < 1) error("/columnCount", "must be at least 1");
    if (!p.isCustomProduce && p.productionDuration <= 0) error("/productionDuration", "must be above 0");
  });
}

Transform& CollectableProducer::StackPoint() const {
  Transform* p = stackPoint.Get();
  return p ? *p : transform();
}

// The stack list lives from creation: a request that comes before the first frame (a seat
// freed in the frame the producer was shown) must not be dropped by a late reset.
void CollectableProducer::Start() {}

void CollectableProducer::Awake() {
  _collectables.reserve(size_t(std::max(maxSize, 0)));
  ReserveStack();
}

// The stack point holds the stacked items as children: its list takes the room with ours.
// Notes picked up stay its children while they fly to the player, so a money stack keeps
// the room of a second stack: a whole stack in flight while the room pays again.
void CollectableProducer::ReserveStack() {
  Transform& point = StackPoint();
  const int32_t inFlight = collectableType == CollectableType::Money ? maxSize : 0;
  point.ReserveChildren(point.childCount() + size_t(std::max(maxSize - Count(), 0) + std::max(inFlight, 0)));
}

void CollectableProducer::Update() {
  if (isCustomProduce || productionDuration <= 0) return;
  float dt = Ctx().time().deltaTime;
  _time += dt;
  if (_time > productionDuration) {
    _time -= productionDuration;
    if (!ProduceCollectable(StackPoint().position())) _time -= dt;
  }
}

bool CollectableProducer::ProduceCollectable() {
  Transform* p = createPoint.Get();
  return ProduceCollectable(p ? p->position() : transform().position());
}

bool CollectableProducer::ProduceCollectable(const Vec3& createPosition) {
  if (Count() >= maxSize) return false;
  CollectableManager* m = CollectableManager::Instance();
  CollectablePool* pool = m ? m->PoolOf(collectableType) : nullptr;
  Collectable* c = pool ? pool->GetObjectFromPool() : nullptr;
  if (!c) return false;
  c->SetColliderEnabled(false);
  return AddCollectable(*c, createPosition);
}

bool CollectableProducer::AddCollectable(Collectable& c, const Vec3& createPosition) {
  if (Count() >= maxSize) return false;
  if (_collectables.capacity() < size_t(maxSize)) {
    _collectables.reserve(size_t(maxSize));
    ReserveStack();
  }
  c.KillTweens();
  c.transform().SetPosition(createPosition);
  Vec3 slot = StackUtilities::AddCollectable(c, !is3D, Count(), offset, StackPoint(), rowCount, columnCount);
  float y0 = c.transform().localPosition.y;
  const AnimationCurve& arc = collectable_tweens::ArcCurve(yCurve, y0, slot.y);
  c.transform().localRotation = Quat(1, 0, 0, 0);
  _startScale = c.transform().localScale;
  collectable_tweens::ProducerFly(c, slot, arc, 0.75f, _startScale);
  _collectables.push_back(&c);
  return true;
}

Collectable* CollectableProducer::GetCollectable() {
  while (!_collectables.empty()) {
    Collectable* c = _collectables.back().Get();
    _collectables.pop_back();
    if (c) return c;
  }
  return nullptr;
}
