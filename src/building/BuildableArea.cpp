/*
 * Takes a price from the player's carrier and then reveals a building. TriggerEnter arms a
 * countdown in _time, Update runs it down, and PaymentStep takes items and re-arms it until the
 * list is empty, when CreateBuilding swaps the pad for the building. The list in BuildableAreaSave
 * is the state they share: PaymentStep and BulkStep change it in place, and SaveNow stores it on
 * exit, creation and destruction. Start goes straight to CreateBuilding when the list is already
 * empty.
 */
#include "building/BuildableArea.h"

#include <set>
#include <string>

#include "building/BuildableAreaSave.h"
#include "building/IActivation.h"
#include "building/ItemFlight.h"
#include "building/NavigationBaker.h"
#include "building/UnlockSystem.h"
#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectablePool.h"
#include "collectables/PlayerCarrier.h"
#include "platform/services/Analytics.h"
#include "platform/physics/Collider.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Scene.h"
#include "platform/base/Time.h"
#include "platform/schedule/Tween.h"
#include "player/PlayerReferenceHandler.h"
#include "ui/CurrencyController.h"
#include "ui/GenericInGameResourceUI.h"

const RecordInfo& BuildableArea::RequestedItem::StaticRecord() {
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const RecordInfo info = [] {
    RecordInfo r;
    r.name = "RequestedItem";
    RecordBuilder<RequestedItem> b(r);
    b.Field("collectableType", &RequestedItem::collectableType);
    b.Field("needed", &RequestedItem::needed);
    return r;
  }();
  return info;
}

namespace {
// A pad template leaves its building to each copy, which adds the building as a child.
bool InTemplate(const GameObject& o) {
  return o.transform().IsChildOf(o.scene().templatesRoot());
}

// Component order decides which one counts. The validator and CreateBuilding both ask here, so
// they agree on the answer.
IActivation* FirstActivation(const GameObject& o) {
  for (auto& c : o.components())
    if (auto* a = dynamic_cast<IActivation*>(c.get())) return a;
  return nullptr;
}
}  // namespace

NC_REGISTER(BuildableArea, Component) {
  b.Field("targetBuilding", &BuildableArea::targetBuilding);
  b.Field("quad", &BuildableArea::quad);
  b.Field("buildableAreaSave", &BuildableArea::buildableAreaSave);
  b.Field("inGameResourceUI", &BuildableArea::inGameResourceUI);
  b.Field("targetOpenScaleDuration", &BuildableArea::targetOpenScaleDuration);
  b.Field("collectYCurve", &BuildableArea::collectYCurve);
  b.Field("collectScaleCurve", &BuildableArea::collectScaleCurve);
  b.Field("targetOpenScaleCurve", &BuildableArea::targetOpenScaleCurve);
  b.Validate([](const Component& c, const auto& error) {
    auto& a = static_cast<const BuildableArea&>(c);
    GameObject* target = a.targetBuilding.Get();
    if (!target) {
      if (!InTemplate(a.gameObject())) error("targetBuilding", "the pad has no building to reveal");
    }
    else if (!FirstActivation(*target))
      error("targetBuilding", "the building " + target->Path() +
                                  " has no component that can be activated (add a DefaultActivator)");
    if (!a.quad) error("quad", "the pad has no surface for paid items to fly to");
    if (!a.buildableAreaSave) error("buildableAreaSave", "the pad has no BuildableAreaSave to hold its price");
    if (!a.inGameResourceUI) error("inGameResourceUI", "the pad has no price indicator");
    if (a.collectYCurve.length() < 2)
      error("collectYCurve", "the flight curve needs at least two keys (key 1 is the peak)");
  });
}

Event<>& BuildableArea::OnCreateBuilding() { return Ctx().Statics<Statics>().OnCreateBuilding; }

const std::vector<BuildableArea::RequestedItem>* BuildableArea::Price() const {
  BuildableAreaSave* s = buildableAreaSave.Get();
  return s ? &s->requestedItems : nullptr;
}

// Lines at or below zero are skipped, so they cannot offset what another line owes: needs of 5 and
// -2 give 5. Without a save the result is 0.
int32_t BuildableArea::RemainingPrice() const {
  int32_t n = 0;
  if (auto* list = Price())
    for (auto& e : *list)
      if (e.needed > 0) n += e.needed;
  return n;
}

void BuildableArea::Start() {
  // Hidden first, because CreateBuilding below may show it again at once.
  if (GameObject* t = targetBuilding.Get()) t->SetActive(false);
  BuildableAreaSave* save = buildableAreaSave.Get();
  if (!save) {
    Ctx().log().Error("BuildableArea on " + gameObject().Path() + " has no BuildableAreaSave; it cannot be paid");
    return;
  }
  GenericInGameResourceUI* ui = inGameResourceUI.Get();
  if (save->requestedItems.empty()) {
    if (ui) ui->TurnOff();
    _restored = true;
    CreateBuilding(true);
  }
  if (ui) ui->SetItems(save->requestedItems);
}

void BuildableArea::PrepareBoard() {
  GenericInGameResourceUI* ui = inGameResourceUI.Get();
  BuildableAreaSave* save = buildableAreaSave.Get();
  if (ui && save) ui->PrepareRows(save->requestedItems.size());
  // Paid items fly into the pad's surface as its children: room for the whole price, made
  // with the board rather than while the player pays.
  Transform* surface = quad.Get();
  // The same fallback as in FlyToPad, so the room is made on the transform the items will join.
  if (!surface) surface = &transform();
  // An upper bound, as BulkStep's chunks fly no item: 2 children and 40 units owed reserve 42.
  surface->ReserveChildren(surface->childCount() + size_t(std::max(RemainingPrice(), 0)));
}

void BuildableArea::TriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  _isActive = true;
  // The first payment waits 0.3 s, so a player who only crosses the pad faster than that pays
  // nothing.
  _time = 0.3f;
  if (GenericInGameResourceUI* ui = inGameResourceUI.Get()) ui->Show();
  auto* ref = other.gameObject().GetComponent<PlayerReferenceHandler>();
  // Without a handler the carrier is cleared, and PaymentStep then returns without taking anything
  // or re-arming the countdown.
  _playerCarrier = ref ? ref->playerCarrier : Ref<PlayerCarrier>();
}

void BuildableArea::TriggerExit(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  _isActive = false;
  if (GenericInGameResourceUI* ui = inGameResourceUI.Get()) ui->Hide(true);
  SaveNow();
}

void BuildableArea::Update() {
  if (!_isActive || _time <= 0) return;
  _time -= Ctx().time().deltaTime;
  if (_time <= 0) PaymentStep();
}

// Walks the list from the back, so erasing line i leaves the indices still to visit valid. A step
// normally ends after one item, but when that item completes a line it goes on to the next line at
// once. If nothing can be taken, _time stays at or below zero and Update idles until the next
// TriggerEnter.
void BuildableArea::PaymentStep() {
  BuildableAreaSave* save = buildableAreaSave.Get();
  PlayerCarrier* carrier = _playerCarrier.Get();
  if (!save || !carrier) return;
  GenericInGameResourceUI* ui = inGameResourceUI.Get();
  auto& list = save->requestedItems;
  for (int i = int(list.size()) - 1; i >= 0; --i) {
    if (list[size_t(i)].needed <= 0) {
      list.erase(list.begin() + i);
      continue;
    }
    bool isNull = true;
    Collectable* item = carrier->RemoveCollectable(list[size_t(i)].collectableType, isNull);
    if (isNull || !item) continue;
    OnMoneyCollected.Raise();
    // Counts the item just taken as well as the chunks, so needed must not be lowered here again.
    BulkStep(list[size_t(i)]);
    CollectableType delivered = item->collectableType;
    FlyToPad(*item);
    if (ui) ui->RemoveItem(delivered);
    _time = 0.03f;
    if (list[size_t(i)].needed > 0) return;
    list.erase(list.begin() + i);
    if (!list.empty()) continue;
    if (ui) ui->TurnOff();
    // The index is read before CreateBuilding raises OnCreateBuilding, so a listener that changes
    // it cannot alter the reported value.
    Ctx().analytics().DesignEvent("LevelReached:", UnlockSystem::unlockIndex());
    CreateBuilding(false);
    return;
  }
  // Reached when the lines left were all at zero and were erased above without an item being
  // taken.
  if (list.empty()) {
    if (ui) ui->TurnOff();
    CreateBuilding(false);
  }
}

// Large prices are paid in chunks drawn straight from the balance (whatever the entry's
// kind), so a big pad does not take minutes of standing.
void BuildableArea::BulkStep(RequestedItem& entry) {
  PlayerCarrier* carrier = _playerCarrier.Get();
  GenericInGameResourceUI* ui = inGameResourceUI.Get();
  // The 1 is the item PaymentStep has just removed. From 250 owed, n is 249, then 229 after the 20
  // and 219 after the 10. A chunk the balance cannot cover leaves n as it was.
  int32_t n = entry.needed - 1;
  auto chunk = [&](int32_t amount) {
    if (!carrier || !carrier->GetMoney(amount)) return;
    n -= amount;
    if (ui) ui->RemoveItem(entry.collectableType, amount);
  };
  if (n > 200) chunk(20);
  // Tested after the chunk of 20, so n above 200 tries both. The smallest n that pays a chunk here
  // is 11, which leaves 8, so chunks never push n below zero.
  if (n > 100) chunk(10);
  else if (n > 20 || (n > 10 && UI::CurrencyController::currencyAmount() > 50)) chunk(3);
  entry.needed = n;
}

void BuildableArea::FlyToPad(Collectable& item) {
  Transform* surface = quad.Get();
  if (!surface) surface = &transform();
  // The hop is shaped from the slot height the item last had on a stack.
  Tween shrink = item_flight::FlyInto(item, *surface, collectYCurve, collectScaleCurve, item.localPosition.y);
  // The item may be gone before the 0.5 s flight ends, so the callback looks it up again and
  // returns it only if both item and pool still exist.
  Ref<Collectable> ref = item;
  shrink.OnComplete([ref] {
    Collectable* c = ref.Get();
    CollectableManager* m = CollectableManager::Instance();
    CollectablePool* pool = c && m ? m->PoolOf(c->collectableType) : nullptr;
    if (pool) pool->SendToPool(*c, true);
  });
}

void BuildableArea::CreateBuilding(bool isRestore) {
  // Start, PaymentStep and its closing check can all lead here; the flag lets the building be
  // created once.
  if (_isCreated) return;
  _isCreated = true;
  GameObject* target = targetBuilding.Get();
  if (target) {
    target->SetActive(true);
    Transform& t = target->transform();
    // Moved out before the pad is switched off below, because a building that is still the pad's
    // child would be hidden with it.
    t.SetParent(transform().parent(), true);
    // Read after the re-parenting, which can change the local scale. A scale of 1 starts at 0.2
    // and grows back to 1.
    Vec3 s = t.localScale;
    t.localScale = s * 0.2f;
    Tween grow = tween::Scale(t, s, targetOpenScaleDuration);
    if (targetOpenScaleCurve.length() >= 2) grow.SetEase(targetOpenScaleCurve);
    // Waits for full size, so the mesh is not built round a shrunken building. A restored building
    // requests no rebuild; NavigationBaker runs its own 1 s after Awake.
    if (!isRestore) grow.OnComplete([] { NavigationBaker::Rebuild(); });
  }
  SaveNow();
  gameObject().SetActive(false);
  if (target)
    if (IActivation* a = FirstActivation(*target)) a->Activate();
  OnCreateBuilding().Raise();
}

void BuildableArea::SaveNow() {
  if (BuildableAreaSave* s = buildableAreaSave.Get()) s->Save();
}

void BuildableArea::OnDestroy() { SaveNow(); }
