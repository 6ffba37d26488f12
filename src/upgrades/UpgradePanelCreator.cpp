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

namespace {
using Slot = UpgradePanelCreator::Slot;

// Fills `slots` (one per type) and returns the number of rows; `rows` is scratch room for
// each row's first price id and whether its second column is taken.
size_t PlanRows(const std::vector<UpgradeType>& types, const UpgradeData& data, std::vector<Slot>& slots,
                std::vector<std::pair<int32_t, bool>>& rows) {
  slots.assign(types.size(), Slot{});
  rows.clear();
  for (size_t i = 0; i < types.size(); ++i) {
    Slot& slot = slots[i];
    slot.info = data.Find(types[i]);
    if (!slot.info) continue;
    bool paired = false;
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r].first == slot.info->id && !rows[r].second) {
        rows[r].second = true;
        slot.row = r;
        slot.second = paired = true;
      }
    if (paired) continue;
    slot.row = rows.size();
    rows.push_back({slot.info->id, false});
  }
  return rows.size();
}
}  // namespace

void UpgradePanelCreator::Start() { _framesToScan = 2; }

// One station's page a frame, from the third frame on: well before the first announcement
// (1 s after start), without loading the first frame with every page of the club.
void UpgradePanelCreator::Update() {
  if (_framesToScan > 0) {  // the stations are looked up in the second frame (the first is
    if (--_framesToScan > 0) return;  // the level's start), the pages after it
    if (!pageTemplate || !rowTemplate || !upgradeData) return;  // reported at the first announcement
    for (GameObject* root : gameObject().scene().roots())
      for (UpgradeArea* station : root->GetComponentsInChildren<UpgradeArea>(true))
        if (!station->upgradeTypes.empty()) _toPrepare.push_back(Ref<UpgradeArea>(station));
    _prepared.reserve(_toPrepare.size());
    layoutItems.reserve(layoutItems.size() + _toPrepare.size());  // listed one by one as stations are built
    return;
  }
  if (_nextToPrepare >= _toPrepare.size()) return;
  UpgradeArea* station = _toPrepare[_nextToPrepare++].Get();
  if (!station || PageOf(station->id)) return;  // gone, or announced already and made then
  Scene& scene = gameObject().scene();
  scene.BeginBatch();
  LayoutItem& page = MakePage(station->upgradeTypes, station->id, true);
  if (GameObject* scroll = page.scrollParent.Get()) scroll->SetActive(false);
  scene.EndBatch();
  // The rows start only when their page first opens: their buttons are wired now.
  for (const Ref<UpgradeItem>& row : page.upgradeItems)
    if (UpgradeItem* r = row.Get()) r->Wire();
  _prepared.push_back({Ref<LayoutItem>(&page), station->upgradeTypes});
}

void UpgradePanelCreator::CreateUpgradeList(const std::vector<UpgradeType>& types, int32_t layoutID) {
  if (!pageTemplate || !rowTemplate || !upgradeData) {
    Ctx().log().Error("UpgradePanelCreator " + gameObject().Path() + ": a template or the UpgradeData is missing; the page of station " +
                      std::to_string(layoutID) + " is not made");
    return;
  }
  for (size_t i = 0; i < _prepared.size(); ++i) {
    LayoutItem* page = _prepared[i].page.Get();
    if (!page || page->id != layoutID || _prepared[i].types != types) continue;
    _prepared.erase(_prepared.begin() + std::ptrdiff_t(i));
    // Listed pages come first under the parent, in announcement order, as if made now.
    page->transform().SetSiblingIndex(layoutItems.size());
    layoutItems.push_back(Ref<LayoutItem>(page));
    FillPage(*page, types, layoutID);
    return;
  }
  Scene& scene = gameObject().scene();
  scene.BeginBatch();
  LayoutItem& page = MakePage(types, layoutID, false);
  layoutItems.push_back(Ref<LayoutItem>(&page));
  FillPage(page, types, layoutID);
  if (GameObject* scroll = page.scrollParent.Get()) scroll->SetActive(false);
  scene.EndBatch();
}

LayoutItem& UpgradePanelCreator::MakePage(const std::vector<UpgradeType>& types, int32_t layoutID, bool reserve) {
  Scene& scene = gameObject().scene();
  GameObject& pageObject = scene.Instantiate(pageTemplate->gameObject(), parent.Get());
  pageObject.name = "Page" + std::to_string(layoutID);
  LayoutItem* page = pageObject.GetComponent<LayoutItem>();
  page->id = layoutID;
  const size_t rowCount = PlanRows(types, *upgradeData, _slots, _rowIds);
  RectTransform* rows = page->layoutParent.Get();
  for (size_t r = 0; r < rowCount; ++r) {
    GameObject& rowObject = scene.Instantiate(rowTemplate->gameObject(), rows ? &rows->transform() : &pageObject.transform());
    page->upgradeItems.push_back(Ref<UpgradeItem>(rowObject.GetComponent<UpgradeItem>()));
  }
  for (size_t i = 0; i < types.size(); ++i) {
    const Slot& slot = _slots[i];
    if (!slot.info) continue;
    UpgradeItem& row = *page->upgradeItems[slot.row];
    if (!slot.second) row.gameObject().name = std::string("Row") + UpgradeTypeName(types[i]);
    // Sized now, so that filling the row at the announcement copies into kept buffers.
    if (reserve) row.Reserve(*slot.info, slot.second);
  }
  return *page;
}

void UpgradePanelCreator::FillPage(LayoutItem& page, const std::vector<UpgradeType>& types, int32_t layoutID) {
  PlanRows(types, *upgradeData, _slots, _rowIds);
  for (size_t i = 0; i < types.size(); ++i) {
    const Slot& slot = _slots[i];
    if (!slot.info) {
      Ctx().log().Error(std::string("UpgradePanelCreator: UpgradeData has no entry for ") + UpgradeTypeName(types[i]) +
                        "; station " + std::to_string(layoutID) + " shows no row for it");
      continue;
    }
    // A row destroyed from outside leaves its types without a row, as a missing entry does.
    UpgradeItem* row = slot.row < page.upgradeItems.size() ? page.upgradeItems[slot.row].Get() : nullptr;
    if (!row) continue;
    if (slot.second) row->AddSecondColumn(*slot.info, types[i]);
    else row->SetItem(*slot.info, types[i]);
  }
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
