/*
 * Keeps the bag panel in step with the carried counts. Start subscribes to the carry save's update
 * event, builds the opening rows and stocks a hidden row for the other kinds. After that each
 * update changes, adds or removes rows, and a row's reference moves between the shown table and
 * the spare table, so a kind has one row in one of them.
 */
#include "collectables/PlayerBagUI.h"

#include "collectables/PlayerCarrySave.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "ui/InGameResourceItem.h"

NC_REGISTER(PlayerBagUI, Component) {
  b.Field("layout", &PlayerBagUI::layout);
  b.Field("itemTemplate", &PlayerBagUI::itemTemplate);
  b.Field("inGameResourceItemCounts", &PlayerBagUI::inGameResourceItemCounts);
  b.Field("inGameResourceItems", &PlayerBagUI::inGameResourceItems);
  // AddItem and Start return without a message when either reference is empty, so a missing one is
  // reported here.
  b.Validate([](const Component& c, const auto& error) {
    auto& bag = static_cast<const PlayerBagUI&>(c);
    if (bag.layout.handle().IsNone()) error("/layout", "a bag panel needs the layout its rows line up in");
    if (bag.itemTemplate.handle().IsNone()) error("/itemTemplate", "a bag panel needs a row template");
  });
}

void PlayerBagUI::Start() {
  // The subscription holds a reference, so an update raised after the panel is destroyed does
  // nothing.
  Ref<PlayerBagUI> self(this);
  PlayerCarrySave::OnCollectablesUpdated().Subscribe([self](const ItemNeededDictionary& counts) {
    if (PlayerBagUI* b = self.Get()) b->UpdateItems(counts);
  });
  // Opening rows come first, so the loop below can tell which kinds already have one and skip
  // them.
  CreateList();
  // One idle row for every other kind with an icon, made now: a kind carried for the first
  // time later in the game shows a row without making one in play.
  InGameResourceItem* templ = itemTemplate.Get();
  RectTransform* parent = layout.Get();
  if (!templ || !parent) return;
  for (auto& [kind, sprite] : inGameResourceItems) {
    if (_items.Find(kind) || _spare.Find(kind)) continue;
    GameObject& row = Ctx().scene().Instantiate(templ->gameObject(), &parent->transform());
    InGameResourceItem* item = row.GetComponent<InGameResourceItem>();
    if (!item) return;
    row.SetActive(false);
    _spare[kind] = Ref<InGameResourceItem>(item);
  }
  // The shown rows' table gets room for every kind too: the idle kinds are not in it, so
  // their entries are made and dropped again.
  for (auto& entry : _spare) _items[entry.first];
  for (auto& entry : _spare) _items.Remove(entry.first);
}

void PlayerBagUI::CreateList() {
  // Zero counts are not filtered here as they are in UpdateItems: a kind listed with 0 gets a row
  // at start.
  for (auto& [kind, count] : inGameResourceItemCounts) AddItem(kind, count);
}

void PlayerBagUI::UpdateItems(const ItemNeededDictionary& carryList) {
  // Only listed kinds are touched, so a row goes away when its kind is listed with 0, not when it
  // is left out. With one kind at 3 and another at 0, the first is updated or added and the second
  // removed if shown.
  for (auto& [kind, value] : carryList) {
    Ref<InGameResourceItem>* row = _items.Find(kind);
    // A row whose object was destroyed counts as missing; AddItem then overwrites its dead entry.
    if (row && row->Get()) {
      if (value != 0) row->Get()->UpdateItemCount(value);
      else RemoveItem(kind);
    } else if (value != 0) {
      AddItem(kind, value);
    }
  }
}

void PlayerBagUI::AddItem(CollectableType carryKey, int32_t value) {
  InGameResourceItem* templ = itemTemplate.Get();
  RectTransform* parent = layout.Get();
  if (!templ || !parent) return;
  const std::string* sprite = inGameResourceItems.Find(carryKey);
  if (!sprite) {
    Ctx().log().Error("PlayerBagUI on " + gameObject().Path() + " has no icon for " +
                      DescribeEnum(carryKey).NameOf(int32_t(carryKey)) + "; the row is left out");
    return;
  }
  InGameResourceItem* item = nullptr;
  if (Ref<InGameResourceItem>* spare = _spare.Find(carryKey)) {
    item = spare->Get();
    // The entry leaves the spare table even if its row has been destroyed; item is then null and a
    // new row is made below.
    _spare.Remove(carryKey);
  }
  if (item) {
    Transform& t = item->transform();
    t.SetSiblingIndex(parent->transform().childCount());  // a new row goes to the end
    item->gameObject().SetActive(true);
  } else {
    GameObject& row = Ctx().scene().Instantiate(templ->gameObject(), &parent->transform());
    item = row.GetComponent<InGameResourceItem>();
  }
  if (!item) return;
  item->SetItem(*sprite, carryKey, value);
  _items[carryKey] = Ref<InGameResourceItem>(item);
}

void PlayerBagUI::RemoveItem(CollectableType carryKey) {
  Ref<InGameResourceItem>* row = _items.Find(carryKey);
  if (!row) return;
  InGameResourceItem* item = row->Get();
  // The pointer is taken out first, because row points into the table entry that this removes.
  _items.Remove(carryKey);
  if (!item) return;
  item->gameObject().SetActive(false);
  _spare[carryKey] = Ref<InGameResourceItem>(item);
}
