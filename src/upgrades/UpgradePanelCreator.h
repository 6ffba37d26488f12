// Builds the upgrade panel's pages: one page per station announcement (in arrival order),
// one row per upgrade type, except that a type whose price entry shares its id with the
// first column of a row already on the page joins that row as its second column.
// A creator made after the announcements (1 s after start) misses them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "upgrades/UpgradeType.h"

class LayoutItem;
class Transform;
class UpgradeData;
class UpgradeItem;

class UpgradePanelCreator : public Component {
  NC_CLASS(UpgradePanelCreator)
 public:
  Ref<UpgradeItem> rowTemplate;
  Ref<LayoutItem> pageTemplate;
  Ref<UpgradeData> upgradeData;
  Ref<Transform> parent;
  std::vector<Ref<LayoutItem>> layoutItems;  // in creation order

  void Awake() override;

  void CreateUpgradeList(const std::vector<UpgradeType>& types, int32_t layoutID);
  void ActivatePanel(int32_t id);    // shows the first page with this id
  void DeactivatePanel(int32_t id);  // hides the first page with this id
  void UpdateItems(int32_t id);      // every row of the pages with this id; -1: every page

  LayoutItem* PageOf(int32_t id) const;  // the first page with this id, or nullptr
};
