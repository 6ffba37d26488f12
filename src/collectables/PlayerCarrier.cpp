/*
 * Moves items on and off the player's back and turns picked-up money into currency events.
 * Ordinary items are listed in PlayerCarrySave, whose order gives each one its slot; adding,
 * removing and restoring all lay items out through MoveCollectable. Money skips that list: a note
 * flies to the player, tracked by key in _moneyInFlight, and is counted when its flight ends.
 * Paying works the other way, raising the spend event and handing out a pooled note.
 */
#include "collectables/PlayerCarrier.h"

#include <algorithm>
#include <cmath>

#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectablePool.h"
#include "collectables/CollectableTweens.h"
#include "collectables/PlayerCarrySave.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Time.h"
#include "ui/CurrencyController.h"
#include "platform/core/Require.h"

namespace {
// Held by the context rather than by a carrier, so listeners can subscribe, and a note can be
// counted, when no carrier exists.
struct CarrierStatics {
  Event<int32_t> onMoneySpend;
  Event<int32_t> onMoneyCollected;
};
}  // namespace

NC_REGISTER(PlayerCarrier, Component) {
  b.Field("playerCarrySave", &PlayerCarrier::playerCarrySave).Required();
  b.Field("yCurve", &PlayerCarrier::yCurve);
  b.Field("duration", &PlayerCarrier::duration);
  b.Field("columnCount", &PlayerCarrier::columnCount).Range(0, limits::kMaxStackSide);
  b.Field("rowCount", &PlayerCarrier::rowCount).Range(0, limits::kMaxStackSide);
  b.Field("collectableOffset", &PlayerCarrier::collectableOffset);
  b.Field("columnDistance", &PlayerCarrier::columnDistance);
  b.Field("ease", &PlayerCarrier::ease);
  // The ranges above let 0 through; this check reports it for both sides of the stack.
  b.Validate([](const Component& c, const auto& error) {
    auto& p = static_cast<const PlayerCarrier&>(c);
    if (p.rowCount < 1) error("/rowCount", "must be at least 1");
    if (p.columnCount < 1) error("/columnCount", "must be at least 1");
  });
}

Event<int32_t>& PlayerCarrier::OnMoneySpend() { return Ctx().Statics<CarrierStatics>().onMoneySpend; }
Event<int32_t>& PlayerCarrier::OnMoneyCollected() { return Ctx().Statics<CarrierStatics>().onMoneyCollected; }

uint64_t PlayerCarrier::Key(const Collectable& c) {
  Handle h = c.handle();
  // Index in the high half, generation in the low: index 3, generation 2 gives 3 * 2^32 + 2. A
  // reused index with a new generation therefore doesn't match an old flight.
  return (uint64_t(h.index) << 32) | h.generation;
}

void PlayerCarrier::Awake() {
  _layout.Begin(columnCount, rowCount);
  // Room for 64 notes at once before the list has to grow; it is not a limit.
  _moneyInFlight.reserve(64);
  ReserveCapacity();
}

// The carried lists take the whole capacity when it changes, not by doubling as items come;
// carried items are children of the carrier, so its child list takes the room too.
void PlayerCarrier::ReserveCapacity() {
  // The larger of today's capacity and the capacity at the reserved level, never below 0.
  const int32_t room = std::max({_layout.capacity(), _layout.CapacityAt(_reservedLevels, columnCount), 0});
  PlayerCarrySave* s = playerCarrySave.Get();
  if (s) s->Reserve(size_t(room));
  const int carried = s ? s->Count() : 0;
  // Items already carried are among the children, so only the free places are added: room 20, 5
  // carried and 8 children reserve 8 + 15 = 23.
  transform().ReserveChildren(transform().childCount() + size_t(std::max(room - carried, 0)));
}

void PlayerCarrier::ReserveCarryLevels(int32_t levels) {
  // Reservations only go up; a smaller later request changes nothing.
  _reservedLevels = std::max(_reservedLevels, levels);
  if (IsCreated()) ReserveCapacity();  // otherwise its creation does, once the layout is set
}

void PlayerCarrier::Start() {
  // Restored items go to their slots with the content's column distance first; every
  // later placement uses the deepest box of all kinds.
  MoveCollectables();
  columnDistance = CollectableManager::DeepestBox();
}

int PlayerCarrier::CarriedCount() const {
  PlayerCarrySave* s = playerCarrySave.Get();
  return s ? s->Count() : 0;
}


// ---- capacity ----

void PlayerCarrier::UpdateCarrySize(int32_t carrySizeLevel) {
  _layout.UpdateCarrySize(carrySizeLevel, columnCount, rowCount);
  ReserveCapacity();
}

void PlayerCarrier::IncreaseRows() {
  _layout.IncreaseRows(columnCount, rowCount);
  ReserveCapacity();
}

// ---- adding ----

bool PlayerCarrier::AddCollectable(Collectable& c) {
  c.SetColliderEnabled(false);
  // Money takes no place on the stack, so a full carrier still accepts it.
  if (c.collectableType == CollectableType::Money) {
    GetMoney(c);
    return true;
  }
  PlayerCarrySave* save = playerCarrySave.Get();
  if (!save || save->Contains(c)) return false;  // already on the stack: never twice
  if (save->Count() >= _layout.capacity()) return false;
  // Placed before it is added, so Count() is still the new item's index: with 4 carried it gets
  // index 4 and rests on the item at 3.
  MoveCollectable(c, save->Count(), false);
  save->Add(c);
  OnCarryCountChanged.Raise(save->Count());
  return true;
}

// ---- layout ----

void PlayerCarrier::MoveCollectables() {
  PlayerCarrySave* save = playerCarrySave.Get();
  NC_REQUIRE(save, "the carried stack is not laid out");
  // An entry whose item is gone is skipped but keeps its index, so the items above it do not close
  // the gap.
  for (int i = 0; i < save->Count(); ++i)
    if (Collectable* c = save->At(i)) MoveCollectable(*c, i, true);
}

void PlayerCarrier::MoveCollectable(Collectable& c, int index, bool isStaticMove) {
  PlayerCarrySave* save = playerCarrySave.Get();
  // Placing comes before the move because the flight starts from the item's local height, which
  // depends on its parent.
  c.PlaceCollectableOn(*this);
  c.SetColliderEnabled(false);
  // The bottom item has nothing below it, and neither has any item when there is no save.
  const Collectable* below = save && index > 0 ? save->At(index - 1) : nullptr;
  Vec3 slot = CarryLayout::Slot(index, rowCount, collectableOffset, columnDistance, below, c.collectableType);
  c.localPosition = slot;
  MoveToLocalPosition(c, slot, CarryLayout::FlightTime(duration, save ? save->Count() : 0, rowCount), isStaticMove);
}

void PlayerCarrier::MoveToLocalPosition(Collectable& c, const Vec3& target, float T, bool isStaticMove) {
  collectable_tweens::CarryTo(c, target, yCurve, T, isStaticMove);
}

// ---- taking ----

Collectable* PlayerCarrier::RemoveCollectable(CollectableType kind, bool& isNull) {
  // Set first, so every early return reports that nothing was taken; it turns false only with an
  // item in hand.
  isNull = true;
  if (kind == CollectableType::Money) return SendMoney(isNull);
  PlayerCarrySave* save = playerCarrySave.Get();
  if (!save) return nullptr;
  // Searches from the top down, so the most recently added item of the kind is taken.
  for (int i = save->Count() - 1; i >= 0; --i) {
    Collectable* c = save->At(i);
    if (!c || c->collectableType != kind) continue;
    save->Remove(*c);
    // The remaining items snap to the slots of their new indices without a flight, closing the
    // hole left in the middle.
    MoveCollectables();
    isNull = false;
    OnCarryCountChanged.Raise(save->Count());
    return c;
  }
  return nullptr;
}

Collectable* PlayerCarrier::RemoveCollectableLast(bool& isNull) {
  isNull = true;
  PlayerCarrySave* save = playerCarrySave.Get();
  Collectable* c = save ? save->At(save->Count() - 1) : nullptr;
  if (!c) return nullptr;
  // No new layout is needed, since nothing rested on the last item.
  save->Remove(*c);
  OnCarryCountChanged.Raise(save->Count());
  isNull = false;
  return c;
}

Collectable* PlayerCarrier::SendMoney(bool& isNull) {
  // Balance, pool and note are all checked before the spend event, so a failed attempt costs
  // nothing. One note stands for 1 unit.
  if (UI::CurrencyController::currencyAmount() <= 0) return nullptr;
  CollectableManager* m = CollectableManager::Instance();
  CollectablePool* pool = m ? m->PoolOf(CollectableType::Money) : nullptr;
  if (!pool) return nullptr;  // logged by the manager; nothing is spent
  Collectable* note = pool->GetObjectFromPool();
  if (!note) return nullptr;
  isNull = false;
  OnMoneySpend().Raise(1);
  note->SetColliderEnabled(false);
  note->transform().SetPosition(transform().position());
  return note;
}

bool PlayerCarrier::GetMoney(int32_t amount) {
  // All or nothing: a balance of 5 covers an amount of 5, while 4 returns false and raises no
  // event.
  if (UI::CurrencyController::currencyAmount() < amount) return false;
  OnMoneySpend().Raise(amount);
  return true;
}

// ---- money fly-in ----

void PlayerCarrier::GetMoney(Collectable& note) {
  Tween* flight = FlightOf(Key(note));
  if (flight && flight->IsActive()) return;  // already flying in: counted once
  // The player owns the note from now on: whatever was moving it (a stack's slot tween)
  // stops, so nothing else can hand it over or count it.
  note.TakeOver(CollectableHolder::PlayerCarrier);
  // The callbacks run on later frames, when the note or the carrier may be gone, so they hold
  // references and the key instead of pointers.
  Ref<Collectable> noteRef = note;
  Ref<PlayerCarrier> self = this;
  uint64_t key = Key(note);
  Tween fly = collectable_tweens::MoneyFlyIn(
      note, 0.7f,
      [noteRef, self, key](float t) {
        PlayerCarrier* carrier = self.Get();
        Collectable* n = noteRef.Get();
        if (!n) return;
        if (!carrier || !carrier->gameObject().activeInHierarchy()) {
          // The player is gone: the note still counts, it was already picked up.
          if (carrier) carrier->FinishMoney(*n);
          else {
            n->DestroyItself();
            PlayerCarrier::OnMoneyCollected().Raise(1);
          }
          return;
        }
        // No entry means this flight has already been finished and counted.
        if (!carrier->FlightOf(key)) return;
        // Without an ease curve the tween value itself is used.
        float e = carrier->ease.keys.empty() ? t : carrier->ease.Evaluate(t);
        Transform& nt = n->transform();
        Vec3 target = carrier->transform().position() + Vec3(0, 0.5f, 0);
        // Past 0.25 the note shrinks by the frame time on each axis, for example by 0.02 in a 0.02
        // s frame.
        if (e > 0.25f) {
          float dt = Ctx().time().deltaTime;
          nt.localScale -= Vec3(dt);
        }
        Vec3 pos = nt.position();
        Vec3 d = target - pos;
        // A negative e steps against d, which would push a note below the target further down. A
        // slightly negative d.y turns that into a small rise.
        if (pos.y < target.y && e < 0) d.y = -0.1f;
        float L = glm::length(d);
        // A note right on the target has no direction; zero avoids dividing by a length near 0.
        Vec3 u = L > 0.00001f ? d / L : Vec3(0);
        nt.SetPosition(pos + e * u);
        // L is the distance before this step, so the note has arrived once the step exceeds it: e
        // 0.6 finishes at L 0.5 but flies on at L 0.7.
        if (e > L) carrier->FinishMoney(*n);
      },
      [noteRef, self, key] {
        PlayerCarrier* carrier = self.Get();
        Collectable* n = noteRef.Get();
        // Ends a note that ran out its 0.7 s without reaching the player; one that arrived earlier
        // has no entry left and is not counted again.
        if (carrier && n && carrier->FlightOf(key)) carrier->FinishMoney(*n);
      });
  // An entry left by a tween that is no longer active is overwritten, keeping one entry per key.
  if (Tween* stale = FlightOf(key)) *stale = fly;
  else _moneyInFlight.emplace_back(key, fly);
}

// The pointer leads into the vector, so it must not be kept across an added or ended flight.
Tween* PlayerCarrier::FlightOf(uint64_t key) {
  for (auto& [k, t] : _moneyInFlight)
    if (k == key) return &t;
  return nullptr;
}

bool PlayerCarrier::EndFlight(uint64_t key) {
  for (size_t i = 0; i < _moneyInFlight.size(); ++i)
    if (_moneyInFlight[i].first == key) {
      // The last entry fills the hole, as the order of flights doesn't matter.
      _moneyInFlight[i] = _moneyInFlight.back();
      _moneyInFlight.pop_back();
      return true;
    }
  return false;
}

void PlayerCarrier::FinishMoney(Collectable& note) {
  // Removing the entry is what makes a note count once: a second call finds none and returns
  // before the event.
  if (!EndFlight(Key(note))) return;
  note.DestroyItself();
  OnMoneyCollected().Raise(1);
}
