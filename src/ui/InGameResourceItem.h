// One row of an in-world board: an item kind's icon and the count still to deliver.
#pragma once
#include <cstdint>
#include <string>

#include "game/CollectableType.h"
#include "platform/core/Component.h"

class Image;
class Text;

class InGameResourceItem : public Component {
  NC_CLASS(InGameResourceItem)
 public:
  Ref<Text> text;
  Ref<Image> image;
  CollectableType collectableType = CollectableType::Money;
  int32_t count = 0;

  void SetItem(const std::string& itemSprite, CollectableType key, int32_t value);
  void SetSprite(const std::string& itemSprite);
  bool RemoveItem() { return RemoveItem(1); }  // true while some are still needed
  bool RemoveItem(int32_t amount);
  void UpdateItemCount(int32_t carryValue);

 private:
  void ShowCount();
};
