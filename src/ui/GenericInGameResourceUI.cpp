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
}

void GenericInGameResourceUI::CreateList() {
  _items = ItemList();
  InGameResourceItem* templ = itemTemplate.Get();
  RectTransform* parent = layout.Get();
  if (!templ || !parent) {
    Ctx().log().Error("GenericInGameResourceUI on " + gameObject().Path() + " needs itemTemplate and layout to show rows");
    return;
  }
  for (auto& [kind, count] : inGameResourceItemCounts) {
    const std::string* sprite = inGameResourceItems.Find(kind);
    if (!sprite) {
      Ctx().log().Error("GenericInGameResourceUI on " + gameObject().Path() + " has no icon for " +
                        DescribeEnum(kind).NameOf(int32_t(kind)) + "; the row is left out");
      continue;
    }
    GameObject& row = Ctx().scene().Instantiate(templ->gameObject(), &parent->transform());
    InGameResourceItem* item = row.GetComponent<InGameResourceItem>();
    item->SetItem(*sprite, kind, count);
    _items[kind] = item;
  }
}

void GenericInGameResourceUI::RemoveItem(CollectableType collectableType, int32_t amount) {
  Ref<InGameResourceItem>* row = _items.Find(collectableType);
  if (!row) return;
  InGameResourceItem* item = row->Get();
  if (item && item->RemoveItem(amount)) return;
  _items.Remove(collectableType);
  if (item) Ctx().scene().Destroy(item->gameObject());
}

void GenericInGameResourceUI::Show() {
  _startScale = Vec3(1, 1, 1);
  tween::KillTweensOf(transform());
  auto t = tween::Scale(transform(), _startScale * 1.5f, 0.5f);
  if (!scaleCurve.keys.empty()) t.SetEase(scaleCurve);
}

void GenericInGameResourceUI::Hide(bool isStatic) {
  _startScale = Vec3(1, 1, 1);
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
