// Builds the upgrade panel's pages: one page per station announcement (in arrival order),
// one row per upgrade type, except that a type whose price entry shares its id with the
// first column of a row already on the page joins that row as its second column.
// A creator made after the announcements (1 s after start) misses them.
//
// The pages of the stations already in the scene are made in the frames after the creator
// starts (looked up in the second frame, then one a frame), with their scrolls hidden and
// out of `layoutItems`: an announcement then only fills and lists its page, so a station
// built mid-game makes no objects in a running frame. A station the creator did not see
// (or whose types changed) gets its page made at its announcement.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "upgrades/UpgradeType.h"

class LayoutItem;
class Transform;
class UpgradeArea;
class UpgradeData;
struct UpgradeInfo;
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
  void Start() override;
  void Update() override;

  void CreateUpgradeList(const std::vector<UpgradeType>& types, int32_t layoutID);
  void ActivatePanel(int32_t id);    // shows the first page with this id
  void DeactivatePanel(int32_t id);  // hides the first page with this id
  void UpdateItems(int32_t id);      // every row of the pages with this id; -1: every page

  LayoutItem* PageOf(int32_t id) const;  // the first page with this id, or nullptr
  size_t preparedPageCount() const { return _prepared.size(); }  // made, not yet announced

  // Where one type of a page goes: a new row, or the second column of an earlier row whose
  // first type has the same price id and no second column yet; none without a price entry.
  struct Slot {
    const UpgradeInfo* info = nullptr;
    size_t row = 0;
    bool second = false;
  };

 private:
  struct PreparedPage {
    Ref<LayoutItem> page;
    std::vector<UpgradeType> types;
  };
  LayoutItem& MakePage(const std::vector<UpgradeType>& types, int32_t layoutID, bool reserve);
  void FillPage(LayoutItem& page, const std::vector<UpgradeType>& types, int32_t layoutID);
  std::vector<PreparedPage> _prepared;
  std::vector<Ref<UpgradeArea>> _toPrepare;  // stations seen at start, in scene order
  size_t _nextToPrepare = 0;
  int _framesToScan = 2;  // Updates until the stations are looked up
  std::vector<Slot> _slots;
  std::vector<std::pair<int32_t, bool>> _rowIds;
};
