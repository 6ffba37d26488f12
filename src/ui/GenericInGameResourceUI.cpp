/*
 * Turns a table of item kinds and counts into visible rows under a layout and keeps the row
 * objects for reuse. CreateList walks the counts, takes one row per kind out of `_rows` through
 * Row, and notes it in `_items`, where RemoveItem later finds it by kind. A row whose count runs
 * out leaves `_items` but stays in `_rows`, switched off. Show and Hide only scale the board;
 * TurnOn and TurnOff switch `hiddenParent` and reset that scale.
 */
#include "ui/GenericInGameResourceUI.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Scene.h"
#include "platform/schedule/Scheduler.h"
#include "platform/schedule/Tween.h"
#include "ui/InGameResourceItem.h"

NC_REGISTER(GenericInGameResourceUI, Component) {
  b.Field("hiddenParent", &GenericInGameResourceUI::hiddenParent);
  b.Field("layout", &GenericInGameResourceUI::layout);
  b.Field("itemTemplate", &GenericInGameResourceUI::itemTemplate);
  b.Field("inGameResourceItemCounts", &GenericInGameResourceUI::inGameResourceItemCounts);
  b.Field("inGameResourceItems", &GenericInGameResourceUI::inGameResourceItems);
  b.Field("scaleCurve", &GenericInGameResourceUI::scaleCurve);
  b.Field("prewarmRows", &GenericInGameResourceUI::prewarmRows).Range(0, kCollectableTypeCount);
}

// Begins at the number of rows already made, so repeating a call adds nothing: with 2 rows made
// and `rows` 5, only indices 2, 3 and 4 are filled.
void GenericInGameResourceUI::PrepareRows(size_t rows) {
  InGameResourceItem* templ = itemTemplate.Get();
  RectTransform* parent = layout.Get();
  if (!templ || !parent) return;  // said when a list is shown
  for (size_t i = _rows.size(); i < rows; ++i)
    if (InGameResourceItem* row = Row(i, *templ, *parent)) row->gameObject().SetActive(false);
  // The row and count tables grow to a list's length once, now: filled with the kinds
  // this board has icons for and emptied again, they keep their room for the first list.
  if (_items.Count() == 0 && inGameResourceItemCounts.Count() == 0) {
    size_t n = 0;
    for (auto& [kind, sprite] : inGameResourceItems) {
      // Tested before the insert, so with `rows` 2 two kinds go in and the third breaks out.
      if (n++ == rows) break;
      _items[kind];
      inGameResourceItemCounts[kind];
    }
    _items.Clear();
    inGameResourceItemCounts.Clear();
  }
}

void GenericInGameResourceUI::CreateList() {
  // Emptied before the checks, so after a failed call RemoveItem finds no row and returns.
  _items.Clear();
  InGameResourceItem* templ = itemTemplate.Get();
  RectTransform* parent = layout.Get();
  if (!templ || !parent) {
    Ctx().log().Error("GenericInGameResourceUI on " + gameObject().Path() + " needs itemTemplate and layout to show rows");
    return;
  }
  // Counts the rows gained, not the kinds walked, so a kind left out makes no gap: with A, B and C
  // and no icon for B, A takes row 0 and C row 1.
  size_t used = 0;
  for (auto& [kind, count] : inGameResourceItemCounts) {
    const std::string* sprite = inGameResourceItems.Find(kind);
    if (!sprite) {
      Ctx().log().Error("GenericInGameResourceUI on " + gameObject().Path() + " has no icon for " +
                        DescribeEnum(kind).NameOf(int32_t(kind)) + "; the row is left out");
      continue;
    }
    InGameResourceItem* item = Row(used, *templ, *parent);
    if (!item) continue;
    ++used;
    item->SetItem(*sprite, kind, count);
    _items[kind] = item;
  }
  // Rows past this list showed an earlier one: a reused board shows only what is needed now.
  for (size_t i = used; i < _rows.size(); ++i)
    if (InGameResourceItem* r = _rows[i].Get()) r->gameObject().SetActive(false);
}

// Gives back the row at `index` switched on, or appends a new one; null if the template lacks the
// component. An appended row lands at `index` only when that equals the size, which CreateList
// keeps to by raising `used` once per row gained.
InGameResourceItem* GenericInGameResourceUI::Row(size_t index, InGameResourceItem& templ, RectTransform& parent) {
  // A row destroyed from outside leaves its slot; the ones after it move up.
  while (index < _rows.size() && !_rows[index]) _rows.erase(_rows.begin() + long(index));
  if (index < _rows.size()) {
    InGameResourceItem* item = _rows[index].Get();
    item->gameObject().SetActive(true);
    return item;
  }
  GameObject& row = Ctx().scene().Instantiate(templ.gameObject(), &parent.transform());
  InGameResourceItem* item = row.GetComponent<InGameResourceItem>();
  if (!item) {
    Ctx().log().Error("GenericInGameResourceUI on " + gameObject().Path() + ": itemTemplate has no InGameResourceItem");
    // Destroyed here so that failed tries don't pile up under the layout.
    Ctx().scene().Destroy(row);
    return nullptr;
  }
  _rows.push_back(item);
  return item;
}

// Takes `amount` off the row of this kind; a kind without a row is ignored. From 3, taking 2 keeps
// the row and taking 1 more retires it. `inGameResourceItemCounts` stays as it was, so another
// CreateList shows the full counts again.
void GenericInGameResourceUI::RemoveItem(CollectableType collectableType, int32_t amount) {
  Ref<InGameResourceItem>* row = _items.Find(collectableType);
  if (!row) return;
  InGameResourceItem* item = row->Get();
  if (item && item->RemoveItem(amount)) return;
  // `row` points into `_items`, so `item` was read out beforehand and `row` must not be used after
  // this.
  _items.Remove(collectableType);
  if (item) item->gameObject().SetActive(false);  // kept for the next list
}

// The target comes from a fixed scale of 1, not the present one, so repeated calls end at 1.5 and
// never at 2.25.
void GenericInGameResourceUI::Show() {
  _startScale = Vec3(1, 1, 1);
  tween::KillTweensOf(transform());
  auto t = tween::Scale(transform(), _startScale * 1.5f, 0.5f);
  if (!scaleCurve.keys.empty()) t.SetEase(scaleCurve);
}

void GenericInGameResourceUI::Hide(bool isStatic) {
  _startScale = Vec3(1, 1, 1);
  // A tween still growing the board would otherwise write over the scale set below.
  tween::KillTweensOf(transform());
  if (isStatic) transform().localScale = _startScale;
  else tween::Scale(transform(), _startScale, 0.5f);
}

void GenericInGameResourceUI::TurnOff() {
  Hide(true);
  if (GameObject* h = hiddenParent.Get()) h->SetActive(false);
}

void GenericInGameResourceUI::TurnOn() {
  if (GameObject* h = hiddenParent.Get()) h->SetActive(true);
  Hide(true);
}
