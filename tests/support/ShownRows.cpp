/*
 * Builds a small item board, and reads a board's rows back as text in the layout's child order.
 */
#include "support/ShownRows.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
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
    // Sprite "beer" with text "3" gives "beer 3"; the row's item, image and text must all be set
    // by now.
    out.push_back(item->image->sprite + " " + item->text->text);
  }
  return out;
}

GenericInGameResourceUI& MakeItemBoard(Scene& s, const char* name) {
  // The template hangs under the scene's templates root, not under the layout, so ShownRows
  // doesn't list it as a row.
  GameObject& rowTemplate = s.CreateObject("Row", &s.templatesRoot());
  auto& item = rowTemplate.AddComponent<InGameResourceItem>();
  item.text = s.CreateObject("Count", &rowTemplate.transform()).AddComponent<Text>();
  item.image = s.CreateObject("Icon", &rowTemplate.transform()).AddComponent<Image>();
  GameObject& o = s.CreateObject(name);
  auto& board = o.AddComponent<GenericInGameResourceUI>();
  board.layout = s.CreateObject("Layout", &o.transform()).AddComponent<RectTransform>();
  board.itemTemplate = item;
  return board;
}
