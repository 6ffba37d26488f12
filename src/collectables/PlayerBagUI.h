// The on-screen bag panel: one row (icon and count) per kind the player carries, added
// with the first item of a kind and removed with the last, in the order kinds first came.
// A removed row is hidden and kept for its kind's next first item rather than destroyed,
// so carrying and serving never allocate inside the frame.
#pragma once
#include "collectables/ItemNeededDictionary.h"
#include "platform/core/Component.h"
#include "ui/GenericInGameResourceUI.h"

class InGameResourceItem;
class RectTransform;

class PlayerBagUI : public Component {
  NC_CLASS(PlayerBagUI)
 public:
  Ref<RectTransform> layout;
  Ref<InGameResourceItem> itemTemplate;
  ItemNeededDictionary inGameResourceItemCounts;  // rows shown at start
  ItemDictionary inGameResourceItems;             // icon of each kind

  void Start() override;

  void UpdateItems(const ItemNeededDictionary& carryList);
  void AddItem(CollectableType carryKey, int32_t value);
  void RemoveItem(CollectableType carryKey);
  void CreateList();

  const ItemList& items() const { return _items; }

 private:
  ItemList _items;
  ItemList _spare;  // hidden rows, by kind, waiting to be shown again
};
