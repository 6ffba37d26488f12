// The floating board over a pay pad or a customer: one row per item kind still needed;
// rows count down and vanish at zero; the board grows while the player is near. Rows are
// kept and reused by the next list (a customer's bubble shows a new demand every visit),
// so showing a demand makes no new objects once the board has shown as many rows before;
// `prewarmRows` idle rows can be made up front (PrepareRows) by the board's owner.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "collectables/ItemNeededDictionary.h"
#include "game/CollectableType.h"
#include "platform/schedule/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/core/SerializedDictionary.h"

class GameObject;
class InGameResourceItem;
class RectTransform;

class ItemDictionary : public SerializedDictionary<CollectableType, std::string> {};  // kind -> sprite id
class ItemList : public SerializedDictionary<CollectableType, Ref<InGameResourceItem>> {};

class GenericInGameResourceUI : public Component {
  NC_CLASS(GenericInGameResourceUI)
 public:
  Ref<GameObject> hiddenParent;
  Ref<RectTransform> layout;
  Ref<InGameResourceItem> itemTemplate;
  ItemNeededDictionary inGameResourceItemCounts;
  ItemDictionary inGameResourceItems;
  AnimationCurve scaleCurve;
  int32_t prewarmRows = 0;  // setting; rows PrepareRows makes ahead of the first list

  // Any list of price or demand lines with `collectableType` and `needed`.
  template <class Lines>
  void SetItems(const Lines& requestedItems) {
    inGameResourceItemCounts.Clear();
    for (const auto& line : requestedItems) inGameResourceItemCounts[line.collectableType] = line.needed;
    CreateList();
  }
  void CreateList();
  // Makes idle rows up to `prewarmRows`. For an owner that is created long before its board
  // is first shown (a pooled customer), so the first demand makes no objects in play.
  void PrepareRows() { PrepareRows(size_t(prewarmRows)); }
  // Makes idle rows up to `rows` (a pad hidden at load, for the lines of its price).
  void PrepareRows(size_t rows);
  void RemoveItem(CollectableType collectableType) { RemoveItem(collectableType, 1); }
  void RemoveItem(CollectableType collectableType, int32_t amount);
  void Show();
  void Hide(bool isStatic);
  void TurnOff();
  void TurnOn();

  const ItemList& items() const { return _items; }
  size_t rowObjectCount() const { return _rows.size(); }  // shown or idle

 private:
  InGameResourceItem* Row(size_t index, InGameResourceItem& templ, RectTransform& parent);
  ItemList _items;
  std::vector<Ref<InGameResourceItem>> _rows;  // every row made, in layout order
  Vec3 _startScale{1, 1, 1};
};
