/*
 * Turns items that enter the trigger into a packed grid of slots. Awake measures the area's box,
 * Start fixes the grid and empties the slots, and OnTriggerEnter then gives an item the first free
 * index and has UpdateCollectables slide it into place. Two parallel lists carry the state:
 * _collectables says which item owns a slot, _positionsOccupied whether that item has already been
 * sent there. No event tells the area of a pickup; it finds out at the next UpdateCollectables, by
 * looking at the item's parent.
 */
#include "production/CollectingArea.h"

#include <cmath>

#include "collectables/BoundCalculator.h"
#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/schedule/Sequence.h"
#include "platform/schedule/Tween.h"
#include "production/Producer.h"

NC_REGISTER(CollectingArea, Component) {
  b.Field("autoSizeOn", &CollectingArea::autoSizeOn);
  b.Field("collectableType", &CollectingArea::collectableType);
  b.Field("sizeY", &CollectingArea::sizeY);
  b.Field("sizeX", &CollectingArea::sizeX);
  b.Field("sizeZ", &CollectingArea::sizeZ);
  b.Field("spaceInBetween", &CollectingArea::spaceInBetween);
  b.Field("itemMoveDuration", &CollectingArea::itemMoveDuration);
  b.Field("producer", &CollectingArea::producer);
  b.Validate([](const Component& c, const auto& error) {
    auto& a = static_cast<const CollectingArea&>(c);
    if (a.sizeY < 1) error("/sizeY", "a collecting area needs at least one layer");
    // With autoSizeOn, sizeX and sizeZ go unchecked because Start overwrites them; sizeY is a
    // setting in both modes.
    if (!a.autoSizeOn && (a.sizeX < 1 || a.sizeZ < 1)) error("/sizeX", "a collecting area needs at least one slot per layer");
  });
}

void CollectingArea::Awake() { _collectingAreaBounds = BoundCalculator::GetBounds(gameObject()); }

// For example, an area 2.1 long with items 0.3 high and a gap of 0.1 gives floor(2.1 / 0.4) = 5
// slots along x.
void CollectingArea::Start() {
  if (autoSizeOn) {
    Vec3 s(0);
    if (CollectableManager* m = CollectableManager::Instance()) s = m->GetPredefinedBounds(collectableType).size();
    Vec3 area = _collectingAreaBounds.size();
    // Items lie on their side, so their height runs along x and their width along z.
    sizeX = int32_t(std::floor(area.x / (s.y + spaceInBetween)));
    sizeZ = int32_t(std::floor(area.z / (s.x + spaceInBetween)));
  }
  ResetSlots();
}

void CollectingArea::ResetSlots() {
  // The clamp keeps a negative product from turning into a huge size_t.
  size_t n = size_t(std::max(0, GetMaxSize()));
  _collectables.assign(n, Ref<::Collectable>());
  _positionsOccupied.assign(n, false);
}

// x runs fastest, then z, then the layer y: with sizeX 3 and sizeZ 2, index 7 is x 1, y 1, z 0.
CollectingArea::Index3D CollectingArea::Get3DIndex(int32_t i) const {
  if (sizeX < 1 || sizeZ < 1) return Index3D(0, 0, 0);  // no slots: nothing to divide by
  return Index3D(i % sizeX, i / (sizeX * sizeZ), (i / sizeX) % sizeZ);
}

Vec3 CollectingArea::get3DIndexVector(int32_t i) const {
  Index3D g = Get3DIndex(i);
  return Vec3(float(g.x), float(g.y), float(g.z));
}

int32_t CollectingArea::FindFirstEmptyIndex() const {
  for (size_t i = 0; i < _positionsOccupied.size(); ++i)
    if (!_positionsOccupied[i]) return int32_t(i);
  return -1;
}

::Collectable* CollectingArea::At(int32_t i) const {
  if (i < 0 || size_t(i) >= _collectables.size()) return nullptr;
  return _collectables[size_t(i)].Get();
}

void CollectingArea::OnTriggerEnter(Collider& other) {
  // Inside this class the bare name Collectable is the tag string, so the item type has to be
  // written ::Collectable.
  if (!other.gameObject().CompareTag(Collectable)) return;
  ::Collectable* item = other.gameObject().GetComponent<::Collectable>();
  if (!item) return;
  // An item already lying here (a second collider, a re-entry) keeps its slot.
  for (auto& slot : _collectables)
    if (slot.Get() == item) return;
  // Frees the slots of items picked up since the last call, so that the search below can find
  // them.
  UpdateCollectables();
  int32_t i = FindFirstEmptyIndex();
  if (i < 0) return;
  _collectables[size_t(i)] = Ref<::Collectable>(item);
  // The parent has to be this transform before the next call, which would otherwise drop the new
  // entry again.
  item->PlaceCollectableOn(transform(), CollectableHolder::CollectingArea);
  UpdateCollectables();
}

void CollectingArea::UpdateCollectables() {
  for (size_t i = 0; i < _collectables.size(); ++i) {
    ::Collectable* c = _collectables[i].Get();
    if (c && c->transform().parent() == &transform()) continue;
    _collectables[i].Reset();
    _positionsOccupied[i] = false;
  }
  for (size_t i = 0; i < _collectables.size(); ++i) {
    ::Collectable* c = _collectables[i].Get();
    // An owner whose flag is still false is newly placed; items already lying here are not moved
    // again, and gaps are not closed up.
    if (!c || _positionsOccupied[i]) continue;
    MoveCollectable(*c, int32_t(i));
    _positionsOccupied[i] = true;
  }
}

void CollectingArea::MoveCollectable(::Collectable& collectable, int32_t i) {
  collectable.transform().localRotation = math::Euler(Vec3(0, 0, 90));
  // The bounds must be taken after the turn, since the slot steps use the size of the item lying
  // down.
  collectable.RecalculateBounds();
  Vec3 s = collectable.bounds.size();
  Vec3 e = collectable.bounds.extents;
  Vec3 E = _collectingAreaBounds.extents;
  float g = spaceInBetween;
  // Centre of slot 0, measured from the middle of the box: with E.x 1, e.x 0.2 and gap 0.1, x is
  // -0.7, and index 1 lies 0.5 further at -0.2.
  Vec3 slot(g + e.x - E.x, e.y - E.y, g + e.z - E.z);
  if (i > 0) {
    slot.x += (s.x + g) * float(i % sizeX);
    slot.y += (s.y + g) * float(i / (sizeX * sizeZ));
    slot.z += (s.z + g) * float((i / sizeX) % sizeZ);
  }
  collectable.localPosition = slot;
  float n = float(GetMaxSize());
  // The time grows with the grid's capacity, not with the index: 10 slots and 0.3 s give 0.3 * 2.5
  // = 0.75 s, a third of it per axis.
  MoveToLocalPosition(collectable, slot, itemMoveDuration * (1 + 0.15f * n));
}

void CollectingArea::MoveToLocalPosition(::Collectable& collectable, const Vec3& target, float t) {
  // A flight still running on this transform would pull against the new moves.
  tween::KillTweensOf(collectable.transform());
  Transform& tr = collectable.transform();
  Sequence s = tween::NewSequence();
  s.Append(tween::LocalMoveY(tr, target.y, t / 3));
  s.Append(tween::LocalMoveZ(tr, target.z, t / 3));
  s.Append(tween::LocalMoveX(tr, target.x, t / 3));
  collectable.placementSequence = s;
}
