/*
 * Spawns copies of a template on a repeating timer and flies them to the delivery point, as long
 * as the counts leave room. StartProduction sets up the repeat, and each tick runs SpawnProduct,
 * which asks CheckIfShouldSpawn first. Each copy gets a reference back to its producer, and the
 * two notification methods keep the counts of items alive, carried and lying in the area. Those
 * counts are the only thing the room test knows about the items, so a missed or doubled
 * notification would shift it for good.
 */
#include "production/Producer.h"

#include "building/PlayerActivatedObject.h"
#include "collectables/Collectable.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Tween.h"
#include "production/CollectingArea.h"

NC_REGISTER(Producer, Component) {
  b.Field("product", &Producer::product);
  b.Field("creationPoint", &Producer::creationPoint);
  b.Field("deliveryPoint", &Producer::deliveryPoint);
  b.Field("collectingArea", &Producer::collectingArea);
  b.Field("isGenerationActive", &Producer::isGenerationActive);
  b.Field("baseProductionRate", &Producer::baseProductionRate);
  b.Field("productionRateMultiplier", &Producer::productionRateMultiplier);
  b.Field("isAutoStart", &Producer::isAutoStart);
  b.Field("productPlacementSpeedMultiplier", &Producer::productPlacementSpeedMultiplier);
  b.Field("productPlacementCurveXZ", &Producer::productPlacementCurveXZ);
  b.Field("productPlacementCurveY", &Producer::productPlacementCurveY);
  b.Field("rotationCurve", &Producer::rotationCurve);
  b.Field("playerActivatedObject", &Producer::playerActivatedObject);
  b.Validate([](const Component& c, const auto& error) {
    auto& p = static_cast<const Producer&>(c);
    if (p.product.handle().IsNone()) error("/product", "a producer needs a product template");
    if (p.creationPoint.handle().IsNone()) error("/creationPoint", "a producer needs a creation point");
    if (p.deliveryPoint.handle().IsNone()) error("/deliveryPoint", "a producer needs a delivery point");
    if (p.collectingArea.handle().IsNone()) error("/collectingArea", "a producer needs the area it delivers into");
    // Written as a negated comparison so that NaN is reported as well.
    if (!(p.baseProductionRate * p.productionRateMultiplier > 0))
      error("/baseProductionRate", "the production interval must be above 0");
    if (!(p.productPlacementSpeedMultiplier > 0))
      error("/productPlacementSpeedMultiplier", "the flight speed multiplier must be above 0");
  });
}

// Can be called repeatedly: SpawnProduct calls it too, so a spawn does not depend on Start having
// run.
void Producer::EnsureContainer() {
  if (_products.Get()) return;
  _products = Ref<GameObject>(Ctx().scene().CreateObject("Products", &transform()));
}

Transform* Producer::products() const {
  GameObject* g = _products.Get();
  return g ? &g->transform() : nullptr;
}

void Producer::Start() { EnsureContainer(); }

void Producer::OnEnable() {
  if (isAutoStart) StartProduction();
}

void Producer::StartProduction() {
  // OnEnable can come here again and again; without this test a second repeat would start and the
  // handle of the first would be lost.
  if (_isGenerating) return;
  // The interval is read once, so a changed multiplier counts only after StopProduction and a new
  // start. A larger multiplier means a longer wait: 2 * 1.5 is one product every 3 s.
  float interval = baseProductionRate * productionRateMultiplier;
  if (!(interval > 0)) {
    Ctx().log().Error("Producer on " + gameObject().Path() + " has a production interval of " +
                      std::to_string(interval) + "; it does not produce");
    return;
  }
  _isGenerating = true;
  _repeat = Ctx().scheduler().Repeat(*this, interval, interval, [this] { SpawnProduct(); });
}

void Producer::StopProduction() {
  if (!_isGenerating) return;
  Ctx().scheduler().Cancel(_repeat);
  _isGenerating = false;
}

bool Producer::CheckIfShouldSpawn() const {
  CollectingArea* area = collectingArea.Get();
  if (!area) return false;
  int32_t slots = area->GetMaxSize();
  // The second test also counts items still in flight. With 6 slots, 4 items lying, 2 flying and 3
  // carried, 9 are alive and 9 - 3 = 6 is not below 6, so nothing spawns although only 4 lie in
  // the area.
  return _placedOnAreaObjectCount < slots && (_aliveObjectCount - _placedOnBagObjectCount) < slots;
}

void Producer::SpawnProduct() {
  // A refused tick just passes; the repeat goes on and the next tick asks again.
  if (!isGenerationActive || !CheckIfShouldSpawn()) return;
  GameObject* templ = product.Get();
  Transform* from = creationPoint.Get();
  Transform* to = deliveryPoint.Get();
  if (!templ || !from || !to) return;
  EnsureContainer();
  GameObject& copy = Ctx().scene().Instantiate(*templ, products());
  copy.transform().SetPosition(from->position());
  copy.transform().SetRotation(from->rotation());
  Collectable* item = copy.GetComponent<Collectable>();
  if (!item) {
    Ctx().log().Error("Producer on " + gameObject().Path() + ": its product has no Collectable; the copy is removed");
    // The copy has not been counted yet, so _aliveObjectCount needs no correction here.
    Ctx().scene().Destroy(copy);
    return;
  }
  // Set before the item can change holder, because its notifications go through this reference.
  item->producer = Ref<Producer>(this);
  ++_aliveObjectCount;
  // Multiplier 2 gives a flight of 0.5 s.
  float duration = 1.f / productPlacementSpeedMultiplier;
  Vec3 target = to->position();
  Transform& t = copy.transform();
  auto ease = [](Tween tw, const AnimationCurve& c) {
    // An empty curve leaves the tween its own default ease.
    if (!c.keys.empty()) tw.SetEase(c);
  };
  // One tween per axis lets the height follow its own curve, which can bend the path into an arc.
  // The target is read at launch, so a delivery point that moves later does not redirect the
  // flight.
  ease(tween::MoveX(t, target.x, duration), productPlacementCurveXZ);
  ease(tween::MoveZ(t, target.z, duration), productPlacementCurveXZ);
  ease(tween::MoveY(t, target.y, duration), productPlacementCurveY);
  ease(tween::Rotate(t, to->rotation(), duration), rotationCurve);
}

// An item passing from the area to the carrier lowers the area count and raises the carried one,
// while the alive count stays. With 6 of 6 slots full, both room tests then see 5 and the next
// tick may spawn. Holders other than these two change no count.
void Producer::OnCollectablePlaced(CollectableHolder previous, CollectableHolder next) {
  if (previous == CollectableHolder::PlayerCarrier) --_placedOnBagObjectCount;
  else if (previous == CollectableHolder::CollectingArea) --_placedOnAreaObjectCount;
  if (next == CollectableHolder::PlayerCarrier) ++_placedOnBagObjectCount;
  else if (next == CollectableHolder::CollectingArea) ++_placedOnAreaObjectCount;
}

void Producer::OnCollectableDestroyed(CollectableHolder holder) {
  if (holder == CollectableHolder::PlayerCarrier) --_placedOnBagObjectCount;
  else if (holder == CollectableHolder::CollectingArea) --_placedOnAreaObjectCount;
  // The alive count drops together with the holder's count, so destroying a carried item leaves
  // alive minus carried as it was: 9 - 3 becomes 8 - 2.
  --_aliveObjectCount;
}
