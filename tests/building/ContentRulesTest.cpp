// Content faults the pads, the order and the bars report before play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/BuildableArea.h"
#include "building/BuildableAreaSave.h"
#include "building/UnlockSystem.h"
#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectablePool.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "production/BartenderController.h"
#include "support/ClubContent.h"

namespace {

// Matches whole paths only: "unlockOrder" is not found by way of "unlockOrder/2", so a fault of
// the list and a fault of one entry can be told apart.
bool Has(const std::vector<std::string>& v, const std::string& path) {
  for (auto& p : v)
    if (p == path) return true;
  return false;
}

}  // namespace

TEST(ContentRules, PricesOrderAndBars) {
  Context ctx(ClubContent::Quiet());
  Scene& s = ctx.scene();
  s.BeginBatch();
  GameObject& club = s.CreateObject("Club", nullptr, false);  // never runs: only checked
  // Links the pad's area to its own save, which holds the price, and returns the area so that it
  // can be put in the order.
  auto makePad = [&](const std::string& name, std::vector<BuildableArea::RequestedItem> price) {
    GameObject& pad = s.CreateObject(name, &club.transform());
    auto& save = pad.AddComponent<BuildableAreaSave>();
    save.requestedItems = std::move(price);
    auto* area = &pad.AddComponent<BuildableArea>();
    area->buildableAreaSave = &save;
    return area;
  };
  using Item = BuildableArea::RequestedItem;
  // Entry 2 repeats the kind of entry 0. The report names the repeat, not the first use.
  BuildableArea* a = makePad("A", {Item{CollectableType::Money, 5}, Item{CollectableType::Beer, 2},
                                   Item{CollectableType::Money, 3}});
  BuildableArea* b = makePad("B", {Item{CollectableType::Money, 5}});
  // The result is dropped on purpose: this pad sits under the same club but is in no order.
  makePad("C", {Item{CollectableType::Money, 5}});
  auto& unlock = s.CreateObject("Order", &club.transform()).AddComponent<UnlockSystem>();
  unlock.unlockOrder = {a, b, b};

  GameObject& managerObj = s.CreateObject("Items", &club.transform());
  auto& manager = managerObj.AddComponent<CollectableManager>();
  // Only Beer gets a pool, so the two bartenders below fall on either side of the same rule.
  manager.collectablePools[CollectableType::Beer] = &s.CreateObject("BeerPool", &managerObj.transform()).AddComponent<CollectablePool>();
  auto& beer = s.CreateObject("BeerMan", &club.transform()).AddComponent<BartenderController>();
  beer.produceItem = CollectableType::Beer;
  auto& wine = s.CreateObject("WineMan", &club.transform()).AddComponent<BartenderController>();
  wine.produceItem = CollectableType::Vine;
  // A second fault on the same component: both must be reported, not just the first one found.
  wine.moveSpeed = 0;
  s.EndBatch();

  auto priceA = ClubContent::ProblemPaths(*a->buildableAreaSave);
  EXPECT_EQ(priceA, std::vector<std::string>{"requestedItems/2"});  // Money named twice
  EXPECT_TRUE(ClubContent::ProblemPaths(*b->buildableAreaSave).empty());

  auto order = ClubContent::ProblemPaths(unlock);
  EXPECT_TRUE(Has(order, "unlockOrder/2"));  // B listed twice
  EXPECT_TRUE(Has(order, "unlockOrder"));    // C never opens
  // The exact count shows that A and the first mention of B are not reported.
  EXPECT_EQ(order.size(), 2u);

  // Looks for this one path only, since none of this bartender's places are set and it may have
  // other problems.
  EXPECT_FALSE(Has(ClubContent::ProblemPaths(beer), "produceItem"));
  auto winePs = ClubContent::ProblemPaths(wine);
  EXPECT_TRUE(Has(winePs, "produceItem"));  // no wine pool
  EXPECT_TRUE(Has(winePs, "moveSpeed"));
}
