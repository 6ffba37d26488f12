// An item board keeps its rows between lists (a customer's bubble shows a new demand every
// visit): a new list reuses them in order and shows nothing of an earlier one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/ShownRows.h"
#include "ui/GenericInGameResourceUI.h"
#include "ui/InGameResourceItem.h"

namespace {

// The steps below fill it by position, so the kind must stay first and the amount second.
struct Line {
  CollectableType collectableType;
  int32_t needed;
};
using Lines = std::vector<Line>;
using Shown = std::vector<std::string>;

class ResourceBoard : public ::testing::Test {
 protected:
  // Vine is registered as "wine", which differs from its enum name, so a row reading "wine 1"
  // shows that the text comes from this map.
  ResourceBoard() {
    Scene& s = ctx.scene();
    s.BeginBatch();
    board = &MakeItemBoard(s, "Bubble");
    board->inGameResourceItems[CollectableType::Beer] = "beer";
    board->inGameResourceItems[CollectableType::Money] = "money";
    board->inGameResourceItems[CollectableType::Vine] = "wine";
    s.EndBatch();
  }
  Shown Rows() { return ShownRows(*board); }
  size_t LayoutChildren() { return board->layout->transform().children().size(); }

  // Declared before the pointer it serves: board points at an object in this context's scene and
  // is valid only while ctx lives.
  Context ctx;
  GenericInGameResourceUI* board = nullptr;
};

TEST_F(ResourceBoard, ANewListShowsOnlyItsOwnRowsAndReusesTheEarlierOnes) {
  struct Step {
    const char* label;
    Lines lines;
    Shown shown;
    // The steps list 2, 1, 3, 0 and 1 rows, which leaves 2, 2, 3, 3 and 3 objects: the number can
    // grow but does not shrink.
    size_t objects;  // rows made so far: only a longer list than ever before makes more
  };
  const std::vector<Step> steps = {
      {"first demand", {{CollectableType::Beer, 2}, {CollectableType::Money, 5}}, {"beer 2", "money 5"}, 2},
      {"shorter demand: the second row goes", {{CollectableType::Vine, 1}}, {"wine 1"}, 2},
      {"longer demand: one more row", {{CollectableType::Money, 3}, {CollectableType::Vine, 4}, {CollectableType::Beer, 1}},
       {"money 3", "wine 4", "beer 1"}, 3},
      {"empty demand", {}, {}, 3},
      {"same kinds again", {{CollectableType::Beer, 7}}, {"beer 7"}, 3},
  };
  for (const Step& s : steps) {
    board->SetItems(s.lines);
    EXPECT_EQ(Rows(), s.shown) << s.label;
    EXPECT_EQ(board->items().Count(), s.lines.size()) << s.label;
    EXPECT_EQ(board->rowObjectCount(), s.objects) << s.label;
    // Spare rows stay under the layout instead of being destroyed, so its child count equals the
    // objects made, not the rows shown.
    EXPECT_EQ(LayoutChildren(), s.objects) << s.label;
  }
}

TEST_F(ResourceBoard, ARowThatReachedZeroComesBackForTheNextList) {
  board->SetItems(Lines{{CollectableType::Beer, 1}, {CollectableType::Money, 2}});
  // Without an amount RemoveItem takes one off, so beer goes from 1 to 0 and its row disappears;
  // money needs the explicit 2 below to go the same way.
  board->RemoveItem(CollectableType::Beer);
  EXPECT_EQ(Rows(), Shown{"money 2"});
  board->RemoveItem(CollectableType::Beer);  // no row for it any more: ignored
  board->RemoveItem(CollectableType::Money, 2);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(board->items().Count(), 0u);

  board->SetItems(Lines{{CollectableType::Vine, 3}, {CollectableType::Beer, 4}});
  EXPECT_EQ(Rows(), (Shown{"wine 3", "beer 4"}));
  EXPECT_EQ(board->rowObjectCount(), 2u);
  board->RemoveItem(CollectableType::Beer, 1);  // the reused row counts down as a new one does
  EXPECT_EQ(Rows(), (Shown{"wine 3", "beer 3"}));
}

TEST_F(ResourceBoard, ARowDestroyedFromOutsideIsReplaced) {
  board->SetItems(Lines{{CollectableType::Beer, 1}, {CollectableType::Money, 2}});
  ctx.scene().Destroy(board->items().Find(CollectableType::Beer)->Get()->gameObject());
  // The frame lets the destroy finish before the next list arrives. One surviving row and one
  // replacement make the count of 2 below.
  ctx.RunFrame(1 / 60.f);
  board->SetItems(Lines{{CollectableType::Vine, 5}, {CollectableType::Money, 6}});
  EXPECT_EQ(Rows(), (Shown{"wine 5", "money 6"}));
  EXPECT_EQ(board->rowObjectCount(), 2u);
}

TEST_F(ResourceBoard, PreparedRowsWaitHiddenAndServeTheFirstList) {
  // Must be set before PrepareRows reads it. The list of two further down then fits the prepared
  // rows exactly and makes no more.
  board->prewarmRows = 2;
  board->PrepareRows();
  board->PrepareRows();  // made once
  EXPECT_EQ(board->rowObjectCount(), 2u);
  EXPECT_TRUE(Rows().empty());
  board->SetItems(Lines{{CollectableType::Money, 4}, {CollectableType::Beer, 1}});
  EXPECT_EQ(Rows(), (Shown{"money 4", "beer 1"}));
  EXPECT_EQ(board->rowObjectCount(), 2u);
}

}  // namespace
