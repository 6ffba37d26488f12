/*
 * Holds one row's kind and count, and writes the count to the label after each change made through
 * its methods.
 */
#include "ui/InGameResourceItem.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

NC_REGISTER(InGameResourceItem, Component) {
  b.Field("text", &InGameResourceItem::text);
  b.Field("image", &InGameResourceItem::image);
  b.Field("collectableType", &InGameResourceItem::collectableType);
  b.Field("count", &InGameResourceItem::count);
}

void InGameResourceItem::ShowCount() {
  if (Text* t = text.Get()) t->text = std::to_string(count);
}

void InGameResourceItem::SetItem(const std::string& itemSprite, CollectableType key, int32_t value) {
  SetSprite(itemSprite);
  count = value;
  collectableType = key;
  ShowCount();
}

void InGameResourceItem::SetSprite(const std::string& itemSprite) {
  if (Image* i = image.Get()) i->sprite = itemSprite;
}

// The result tells the board whether to keep the row: from 3, taking 2 leaves 1 and gives true,
// taking 3 gives false.
bool InGameResourceItem::RemoveItem(int32_t amount) {
  count -= amount;
  ShowCount();
  return count > 0;
}

void InGameResourceItem::UpdateItemCount(int32_t carryValue) {
  count = carryValue;
  ShowCount();
}
