// The on-screen bag panel: one row per carried kind, from the first item to the last.
#include <gtest/gtest.h>

#include "collectables/ClubFixture.h"
#include "collectables/PlayerBagUI.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/InGameResourceItem.h"

using namespace club;

namespace {
struct Bag {
  explicit Bag(Club& c) {
    Scene& s = c.ctx.scene();
    GameObject& row = s.CreateObject("Row", &s.templatesRoot());
    row.AddComponent<RectTransform>();
    auto& item = row.AddComponent<InGameResourceItem>();
    item.text = s.CreateObject("Count", &row.transform()).AddComponent<Text>();
    item.image = s.CreateObject("Icon", &row.transform()).AddComponent<Image>();
    s.BeginBatch();
    GameObject& panel = s.CreateObject("Bag");
    layout = &panel.AddComponent<RectTransform>();
    ui = &panel.AddComponent<PlayerBagUI>();
    ui->layout = layout;
    ui->itemTemplate = item;
    for (int k = 1; k < kCollectableTypeCount; ++k) ui->inGameResourceItems[CollectableType(k)] = "icon" + std::to_string(k);
    s.EndBatch();
    c.Frame();
  }
  // (kind, count) of the rows in layout order.
  std::vector<std::pair<CollectableType, int>> Rows() const {
    std::vector<std::pair<CollectableType, int>> out;
    for (Transform* t : layout->transform().children()) {
      if (!t->gameObject().activeSelf()) continue;  // a removed row is hidden for reuse
      auto* row = t->gameObject().GetComponent<InGameResourceItem>();
      out.push_back({row->collectableType, row->count});
    }
    return out;
  }
  RectTransform* layout = nullptr;
  PlayerBagUI* ui = nullptr;
};
using K = CollectableType;
using Rows = std::vector<std::pair<CollectableType, int>>;
}  // namespace

TEST(PlayerBagUI, ARowPerCarriedKindFromTheFirstItemToTheLast) {
  Club c;
  Bag bag(c);
  EXPECT_EQ(bag.Rows(), Rows{});
  // One idle row per kind with an icon is made when the panel starts; play makes none.
  const size_t made = bag.layout->transform().children().size();
  EXPECT_EQ(made, size_t(kCollectableTypeCount - 1));
  c.carrier->AddCollectable(c.Take(K::Beer));
  EXPECT_EQ(bag.Rows(), (Rows{{K::Beer, 1}}));
  c.carrier->AddCollectable(c.Take(K::Vine));
  c.carrier->AddCollectable(c.Take(K::Beer));
  EXPECT_EQ(bag.Rows(), (Rows{{K::Beer, 2}, {K::Vine, 1}}));
  EXPECT_EQ(bag.ui->items().Find(K::Beer)->Get()->text->text, "2");
  bool isNull = true;
  c.carrier->RemoveCollectable(K::Beer, isNull);
  EXPECT_EQ(bag.Rows(), (Rows{{K::Beer, 1}, {K::Vine, 1}}));
  c.carrier->RemoveCollectable(K::Beer, isNull);
  c.Frame();  // the row goes with the last beer
  EXPECT_EQ(bag.Rows(), (Rows{{K::Vine, 1}}));
  EXPECT_EQ(bag.ui->items().Find(K::Beer), nullptr);
  // A kind that comes back gets a new row at the end.
  c.carrier->AddCollectable(c.Take(K::Beer));
  EXPECT_EQ(bag.Rows(), (Rows{{K::Vine, 1}, {K::Beer, 1}}));
  // Money never takes a row: it is not carried.
  c.carrier->AddCollectable(c.Take(K::Money));
  c.Seconds(1);
  EXPECT_EQ(bag.Rows(), (Rows{{K::Vine, 1}, {K::Beer, 1}}));
  EXPECT_EQ(bag.layout->transform().children().size(), made);
}
