#include "support/ShownRows.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/GenericInGameResourceUI.h"
#include "ui/InGameResourceItem.h"

std::vector<std::string> ShownRows(GenericInGameResourceUI& board) {
  std::vector<std::string> out;
  for (Transform* t : board.layout->transform().children()) {
    GameObject& row = t->gameObject();
    if (row.IsDestroyed() || !row.activeSelf()) continue;
    auto* item = row.GetComponent<InGameResourceItem>();
    out.push_back(item->image->sprite + " " + item->text->text);
  }
  return out;
}
