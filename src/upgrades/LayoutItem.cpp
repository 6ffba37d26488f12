/*
 * Registers an upgrade page's id and its two containers; the row list is not registered as a
 * field.
 */
#include "upgrades/LayoutItem.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "upgrades/UpgradeItem.h"

NC_REGISTER(LayoutItem, Component) {
  b.Field("id", &LayoutItem::id);
  b.Field("layoutParent", &LayoutItem::layoutParent);
  b.Field("scrollParent", &LayoutItem::scrollParent);
  b.Validate([](const Component& c, const auto& error) {
    auto& page = static_cast<const LayoutItem&>(c);
    // Two separate checks, so a page missing both containers is reported for each.
    if (!page.layoutParent) error("layoutParent", "a page needs a place for its rows");
    if (!page.scrollParent) error("scrollParent", "a page needs a container to show and hide");
  });
}
