/*
 * Keeps a waiter's stack as an ordered list in PlayerCarrySave and places each item on this
 * transform at a slot computed by CarryLayout. Awake sets up the layout, which decides the
 * capacity, before Start puts restored items in their slots. Adding and removing raise
 * OnCarryCountChanged with the new count. AddCollectable returns nothing, so a caller learns of a
 * refused item by asking Holds.
 */
#include "staff/WaiterCarry.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectableTweens.h"
#include "collectables/PlayerCarrySave.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

NC_REGISTER(WaiterCarry, Component) {
  b.Field("yCurve", &WaiterCarry::yCurve);
  b.Field("playerCarrySave", &WaiterCarry::playerCarrySave);
  b.Field("duration", &WaiterCarry::duration);
  b.Field("columnCount", &WaiterCarry::columnCount);
  b.Field("rowCount", &WaiterCarry::rowCount);
  b.Field("collectableOffset", &WaiterCarry::collectableOffset);
  b.Field("columnDistance", &WaiterCarry::columnDistance);
  b.Validate([](const Component& c, const auto& error) {
    auto& w = static_cast<const WaiterCarry&>(c);
    if (w.rowCount < 1) error("/rowCount", "must be at least 1");
    if (w.columnCount < 1) error("/columnCount", "must be at least 1");
    if (w.playerCarrySave.handle().IsNone()) error("/playerCarrySave", "is required");
  });
}

void WaiterCarry::Awake() {
  _layout.Begin(columnCount, rowCount);
  ReserveCarry();
}

// The carried list and the carrier's children take room for a full carry when it is set,
// not item by item as a waiter picks them up.
void WaiterCarry::ReserveCarry() {
  // A negative capacity is clamped first, because converted to size_t it would become a huge
  // reservation.
  const size_t room = size_t(std::max(_layout.capacity(), 0));
  if (PlayerCarrySave* save = playerCarrySave.Get()) save->Reserve(room);
  // Room comes on top of the children already there: with 2 children and a capacity of 45 this
  // asks for 47.
  transform().ReserveChildren(transform().childCount() + room);
}

void WaiterCarry::Start() {
  // Restored items take their slots with the content's column distance; later placements
  // use the deepest box of all kinds, as the player's carrier does.
  MoveCollectables();
  columnDistance = CollectableManager::DeepestBox();
}

int WaiterCarry::CarriedCount() const {
  PlayerCarrySave* s = playerCarrySave.Get();
  return s ? s->Count() : 0;
}

Collectable* WaiterCarry::Top() const {
  PlayerCarrySave* s = playerCarrySave.Get();
  // On an empty stack this asks for index -1 and relies on At to answer null.
  return s ? s->At(s->Count() - 1) : nullptr;
}

bool WaiterCarry::Holds(const Collectable& c) const {
  PlayerCarrySave* s = playerCarrySave.Get();
  return s && s->Contains(c);
}

void WaiterCarry::UpdateCarrySize(int32_t carrySizeLevel) {
  // The layout changes first, because ReserveCarry reads the new capacity from it.
  _layout.UpdateCarrySize(carrySizeLevel, columnCount, rowCount);
  ReserveCarry();
}

void WaiterCarry::IncreaseRows() {
  _layout.IncreaseRows(columnCount, rowCount);
  ReserveCarry();
}

void WaiterCarry::AddCollectable(Collectable& c) {
  c.SetColliderEnabled(false);
  if (c.collectableType == CollectableType::Money) return;  // waiters never take money
  PlayerCarrySave* save = playerCarrySave.Get();
  // An item already carried is ignored, so it never takes a second slot, and a full stack turns
  // new items away.
  if (!save || save->Contains(c) || save->Count() >= _layout.capacity()) return;
  // Placed before it is added, so Count() is still the new item's own index: with 4 carried it
  // goes to index 4, and item 3 is the one below it.
  MoveCollectable(c, save->Count(), false);
  save->Add(c);
  OnCarryCountChanged.Raise(save->Count());
}

void WaiterCarry::RemoveCollectable(Collectable& c) {
  PlayerCarrySave* save = playerCarrySave.Get();
  if (!save || !save->Contains(c)) return;
  save->Remove(c);
  OnCarryCountChanged.Raise(save->Count());
}

Collectable* WaiterCarry::RemoveCollectableLast(bool& isNull) {
  // Starts true so the early return for an empty stack reports it; only a real removal sets it to
  // false.
  isNull = true;
  PlayerCarrySave* save = playerCarrySave.Get();
  Collectable* c = save ? save->At(save->Count() - 1) : nullptr;
  if (!c) return nullptr;
  save->Remove(*c);
  OnCarryCountChanged.Raise(save->Count());
  isNull = false;
  return c;
}

void WaiterCarry::MoveCollectables() {
  PlayerCarrySave* save = playerCarrySave.Get();
  if (!save) return;
  // Goes from the bottom up, so the item below is already placed when the next slot is computed.
  for (int i = 0; i < save->Count(); ++i)
    if (Collectable* c = save->At(i)) MoveCollectable(*c, i, true);
}

void WaiterCarry::MoveCollectable(Collectable& c, int index, bool isStaticMove) {
  PlayerCarrySave* save = playerCarrySave.Get();
  c.PlaceCollectableOn(transform(), CollectableHolder::Waiter);
  c.SetColliderEnabled(false);
  const Collectable* below = save && index > 0 ? save->At(index - 1) : nullptr;
  Vec3 slot = CarryLayout::Slot(index, rowCount, collectableOffset, columnDistance, below, c.collectableType);
  c.localPosition = slot;
  MoveToLocalPosition(c, slot, CarryLayout::FlightTime(duration, save ? save->Count() : 0, rowCount), isStaticMove);
}

void WaiterCarry::MoveToLocalPosition(Collectable& c, const Vec3& target, float T, bool isStaticMove) {
  collectable_tweens::CarryTo(c, target, yCurve, T, isStaticMove);
}
