#include "upgrades/UpgradePanelCreator.h"

#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "upgrades/LayoutItem.h"
#include "upgrades/UpgradeArea.h"
#include "upgrades/UpgradeData.h"
#include "upgrades/UpgradeItem.h"

NC_REGISTER(UpgradePanelCreator, Component) {
  b.Field("rowTemplate", &UpgradePanelCreator::rowTemplate);
  b.Field("pageTemplate", &UpgradePanelCreator::pageTemplate);
  b.Field("upgradeData", &UpgradePanelCreator::upgradeData);
  b.Field("parent", &UpgradePanelCreator::parent);
  b.Validate([](const Component& c, const auto& error) {
    auto& p = static_cast<const UpgradePanelCreator&>(c);
    if (!p.rowTemplate) error("rowTemplate", "no row template: pages would stay empty");
    if (!p.pageTemplate) error("pageTemplate", "no page template: no station's page can be made");
    if (!p.upgradeData) error("upgradeData", "no UpgradeData: rows cannot be priced");
    if (!p.parent) error("parent", "no place for the pages");
  });
}

void UpgradePanelCreator::Awake() {
  Ref<UpgradePanelCreator> self = this;
  UpgradeArea::OnAreaCreated().Subscribe([self](const std::vector<UpgradeType>& types, int32_t id) {
    if (UpgradePanelCreator* c = self.Get()) c->CreateUpgradeList(types, id);
  });
}

void UpgradePanelCreator::CreateUpgradeList(const std::vector<UpgradeType>& types, int32_t layoutID) {
  LayoutItem* pageTemplateItem = pageTemplate.Get();
  UpgradeItem* rowTemplateItem = rowTemplate.Get();
  const UpgradeData* data = upgradeData.Get();
  if (!pageTemplateItem || !rowTemplateItem || !data) {
    Ctx().log().Error("UpgradePanelCreator " + gameObject().Path() + ": a template or the UpgradeData is missing; the page of station " +
                      std::to_string(layoutID) + " is not made");
    return;
  }
  Scene& scene = gameObject().scene();
  scene.BeginBatch();
  GameObject& pageObject = scene.Instantiate(pageTemplateItem->gameObject(), parent.Get());
  pageObject.name = "Page" + std::to_string(layoutID);
  LayoutItem* page = pageObject.GetComponent<LayoutItem>();
  page->id = layoutID;
  layoutItems.push_back(Ref<LayoutItem>(page));
  for (UpgradeType type : types) {
    const UpgradeInfo* info = data->Find(type);
    if (!info) {
      Ctx().log().Error(std::string("UpgradePanelCreator: UpgradeData has no entry for ") + UpgradeTypeName(type) +
                        "; station " + std::to_string(layoutID) + " shows no row for it");
      continue;
    }
    bool paired = false;
    for (const Ref<UpgradeItem>& r : page->upgradeItems)
      if (UpgradeItem* row = r.Get(); row && row->upgradeInfo.id == info->id && !row->secondItemActive()) {
        row->AddSecondColumn(*info, type);
        paired = true;
      }
    if (paired) continue;
    RectTransform* rows = page->layoutParent.Get();
    GameObject& rowObject = scene.Instantiate(rowTemplateItem->gameObject(), rows ? &rows->transform() : &pageObject.transform());
    rowObject.name = std::string("Row") + UpgradeTypeName(type);
    UpgradeItem* row = rowObject.GetComponent<UpgradeItem>();
    page->upgradeItems.push_back(Ref<UpgradeItem>(row));
    row->SetItem(*info, type);
  }
  if (GameObject* scroll = page->scrollParent.Get()) scroll->SetActive(false);
  scene.EndBatch();
}

LayoutItem* UpgradePanelCreator::PageOf(int32_t id) const {
  for (const Ref<LayoutItem>& r : layoutItems)
    if (LayoutItem* page = r.Get(); page && page->id == id) return page;
  return nullptr;
}

void UpgradePanelCreator::ActivatePanel(int32_t id) {
  if (LayoutItem* page = PageOf(id))
    if (GameObject* scroll = page->scrollParent.Get()) scroll->SetActive(true);
}

void UpgradePanelCreator::DeactivatePanel(int32_t id) {
  if (LayoutItem* page = PageOf(id))
    if (GameObject* scroll = page->scrollParent.Get()) scroll->SetActive(false);
}

void UpgradePanelCreator::UpdateItems(int32_t id) {
  for (const Ref<LayoutItem>& r : layoutItems) {
    LayoutItem* page = r.Get();
    if (!page || (id != -1 && page->id != id)) continue;
    for (const Ref<UpgradeItem>& rr : page->upgradeItems)
      if (UpgradeItem* row = rr.Get()) {
        row->gameObject().SetActive(true);
        row->UpdateItem();
      }
  }
}
