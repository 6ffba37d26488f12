// One page of the upgrade panel, made from a template for one station: its rows, in
// creation order, sit in `layoutParent`; `scrollParent` is shown only while the page is open.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

class RectTransform;
class UpgradeItem;

class LayoutItem : public Component {
  NC_CLASS(LayoutItem)
 public:
  int32_t id = 0;
  Ref<RectTransform> layoutParent;
  Ref<GameObject> scrollParent;
  std::vector<Ref<UpgradeItem>> upgradeItems;
};
