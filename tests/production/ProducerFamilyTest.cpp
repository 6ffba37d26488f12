// The generic producer family: timed products flying into a collecting area's slots, the
// producer's limits, and the upgrader's fixed list of player upgrades.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "building/PlayerActivatedObject.h"
#include "collectables/ClubFixture.h"
#include "game/DataManager.h"
#include "platform/core/FieldRegistry.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "production/CollectingArea.h"
#include "production/Producer.h"
#include "production/SpeedUpgrade.h"
#include "production/Transporter.h"
#include "production/Upgrade.h"
#include "production/Upgrader.h"

using namespace club;

namespace {

// A producer 20 units away from the player, spawning beers every second that fly onto
// the middle of a 3 x 2 x 1 area (or, with `missArea`, onto the floor beside it).
struct Line {
  // Builds a producer at x = 20 with an area, a creation point and a delivery point as its
  // children. All references between them are set before EndBatch, so the components are fully
  // wired when the batch closes.
  explicit Line(Club& c, bool missArea = false) {
    Scene& s = c.ctx.scene();
    s.BeginBatch();
    GameObject& root = s.CreateObject("Producer");
    root.transform().localPosition = Vec3(20, 0, 0);
    producer = &root.AddComponent<Producer>();
    GameObject& areaObj = s.CreateObject("Area", &root.transform());
    areaObj.transform().localPosition = Vec3(0, 0.5f, 3);
    auto& r = areaObj.AddComponent<Renderer>();
    r.size = Vec3(2, 1, 2);
    auto& col = areaObj.AddComponent<BoxCollider>();
    col.isTrigger = true;
    col.size = Vec3(2, 1, 2);
    area = &areaObj.AddComponent<CollectingArea>();
    // With automatic sizing off, the grid comes from the three sizes below: 3 * 2 * 1 = 6 slots,
    // as many as the producer's limit in the tests that use this line.
    area->autoSizeOn = false;
    area->sizeX = 3;
    area->sizeZ = 2;
    area->sizeY = 1;
    area->producer = producer;
    GameObject& from = s.CreateObject("From", &root.transform());
    GameObject& to = s.CreateObject("To", &root.transform());
    // Only the delivery point moves. The area's box reaches from x = -1 to 1 around its centre, so
    // a product landing at x = 6 is well outside it.
    to.transform().localPosition = missArea ? Vec3(6, 0.5f, 3) : Vec3(0, 0.5f, 3);
    producer->product = c.manager->collectablePrefabs[CollectableType::Beer];
    producer->creationPoint = &from.transform();
    producer->deliveryPoint = &to.transform();
    producer->collectingArea = area;
    producer->productPlacementSpeedMultiplier = 4;  // 0.25 s flights
    s.EndBatch();
  }
  Producer* producer = nullptr;
  CollectingArea* area = nullptr;
};

// Counts by looking into each slot, so the result can be held against the producer's own
// placedOnAreaObjectCount.
int InArea(const CollectingArea& a) {
  int n = 0;
  for (int i = 0; i < a.GetMaxSize(); ++i) n += a.At(i) != nullptr;
  return n;
}

}  // namespace

TEST(Producer, StopsAtSixInTheAreaAndRefillsASlotTakenByTheCarrier) {
  Club c;
  Line line(c);
  // One product a second would make ten in this time, so a count of six shows the limit at work.
  // The odd half second keeps the check away from a spawn moment.
  c.Seconds(10.5f);
  EXPECT_EQ(line.producer->aliveObjectCount(), 6);
  EXPECT_EQ(line.producer->placedOnAreaObjectCount(), 6);
  EXPECT_EQ(InArea(*line.area), 6);
  EXPECT_FALSE(line.producer->CheckIfShouldSpawn());
  // Item 4 of a 3 x 2 area lies in the second row, one slot in.
  Collectable* item = line.area->At(4);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->placedOn, CollectableHolder::CollectingArea);
  Vec3 e = item->bounds.extents, E = line.area->bounds().extents, s = item->bounds.size();
  // Slots fill along x first, so with a width of 3 index 4 is column 4 % 3 = 1, row 4 / 3 = 1. The
  // centre is measured from the area's low edge: a 0.1 gap, half the item, then one full step of
  // item plus gap. With E.x = 1 and an item 0.4 wide that is 0.1 + 0.2 - 1 + 0.5 = -0.2.
  EXPECT_NEAR(item->localPosition.x, 0.1f + e.x - E.x + (s.x + 0.1f), 1e-4f);
  EXPECT_NEAR(item->localPosition.z, 0.1f + e.z - E.z + (s.z + 0.1f), 1e-4f);

  item->PlaceCollectableOn(*c.carrier);
  // The carried item changes from the area count to the bag count but stays alive: 5 + 1 is still
  // 6. Products in the bag don't count toward the limit, so spawning may resume.
  EXPECT_EQ(line.producer->placedOnBagObjectCount(), 1);
  EXPECT_EQ(line.producer->placedOnAreaObjectCount(), 5);
  EXPECT_TRUE(line.producer->CheckIfShouldSpawn());
  // Long enough for the next spawn, at most 1 s away, and its 0.25 s flight. Seven are then alive:
  // six in the area and one in the bag.
  c.Seconds(1.5f);
  EXPECT_EQ(line.producer->aliveObjectCount(), 7);
  EXPECT_EQ(InArea(*line.area), 6);
  EXPECT_EQ(line.area->At(4) != nullptr && line.area->At(4) != item, true);  // the freed slot refilled
}

TEST(Producer, StopsAtSixProductsThatNoCarrierHoldsEvenOutsideTheArea) {
  Club c;
  Line line(c, /*missArea=*/true);
  c.Seconds(10.5f);
  // None of the six was placed in the area, so the limit must count products that are not carried
  // rather than filled slots.
  EXPECT_EQ(line.producer->aliveObjectCount(), 6);
  EXPECT_EQ(line.producer->placedOnAreaObjectCount(), 0);
  EXPECT_FALSE(line.producer->CheckIfShouldSpawn());
  Collectable* one = line.producer->products()->children()[0]->gameObject().GetComponent<Collectable>();
  ASSERT_TRUE(c.carrier->AddCollectable(*one));
  // Six alive minus one in the bag leaves five, which is below the limit again.
  EXPECT_TRUE(line.producer->CheckIfShouldSpawn());
  // A product used up into a pool leaves the count for good, and the pool copy has no producer.
  bool isNull = true;
  // isNull starts as true, so reading false afterwards proves that the call wrote it and handed
  // back a real item.
  c.carrier->RemoveCollectableLast(isNull);
  EXPECT_FALSE(isNull);
  one->DestroyItself();
  // No game time passes between the pickup and this check, so no new product can hide the loss: 6
  // - 1 = 5.
  EXPECT_EQ(line.producer->aliveObjectCount(), 5);
  EXPECT_EQ(line.producer->placedOnBagObjectCount(), 0);
  EXPECT_FALSE(one->producer);
}

TEST(Producer, StopProductionAndTheSpeedUpgradeChangeTheInterval) {
  Club c;
  Line line(c);
  // Products appear at 1 s and 2 s, so two exist halfway to the third.
  c.Seconds(2.5f);
  EXPECT_EQ(line.producer->aliveObjectCount(), 2);
  line.producer->StopProduction();
  EXPECT_FALSE(line.producer->isGenerating());
  c.Seconds(3);
  EXPECT_EQ(line.producer->aliveObjectCount(), 2);
  // Each enabling of the upgrade lengthens the interval; it counts from the next start.
  GameObject& up = c.ctx.scene().CreateObject("Speed", nullptr, false);
  auto& speed = up.AddComponent<SpeedUpgrade>();
  speed.speedIncrease = 0.5f;
  speed.targetProducer = line.producer;
  up.SetActive(true);
  up.SetActive(false);
  up.SetActive(true);
  // Two enablings add 0.5 each to the starting 1, and the disabling between them takes nothing
  // back.
  EXPECT_FLOAT_EQ(line.producer->productionRateMultiplier, 2.f);
  line.producer->StartProduction();
  // The interval is now 2 s. Checks at 1.9 s and 2.1 s after the restart close in on it from both
  // sides.
  c.Seconds(1.9f);
  EXPECT_EQ(line.producer->aliveObjectCount(), 2);
  c.Seconds(0.2f);
  EXPECT_EQ(line.producer->aliveObjectCount(), 3);
}

TEST(CollectingArea, GridOfTwoByThreeTimesTwoLayers) {
  Club c;
  GameObject& o = c.ctx.scene().CreateObject("Area");
  auto& a = o.AddComponent<CollectingArea>();
  a.autoSizeOn = false;
  a.sizeX = 2;
  a.sizeZ = 3;
  a.sizeY = 2;
  c.Frame();
  EXPECT_EQ(a.GetMaxSize(), 12);
  struct Case {
    int index;
    CollectingArea::Index3D grid;
  };
  // An index counts along x, then z, then y: index = x + 2 * z + 6 * y. The grid is written as {x,
  // y, z}, so 11 = 1 + 2 * 2 + 6 * 1 gives {1, 1, 2}.
  for (Case k : {Case{0, {0, 0, 0}}, Case{1, {1, 0, 0}}, Case{2, {0, 0, 1}}, Case{5, {1, 0, 2}}, Case{6, {0, 1, 0}},
                 Case{7, {1, 1, 0}}, Case{11, {1, 1, 2}}}) {
    EXPECT_EQ(a.Get3DIndex(k.index), k.grid) << k.index;
    EXPECT_EQ(a.get3DIndexVector(k.index), Vec3(float(k.grid.x), float(k.grid.y), float(k.grid.z))) << k.index;
  }
  EXPECT_EQ(a.FindFirstEmptyIndex(), 0);
}

namespace {
// A shop zone that sells the given upgrades in list order, with stand-alone models for the second
// bag, the mount and walking. DataManager's upgradeIndex says which entry is next.
struct Shop {
  explicit Shop(Club& c, std::vector<std::string> ids) {
    Scene& s = c.ctx.scene();
    s.BeginBatch();
    s.CreateObject("DataManager").AddComponent<DataManager>();
    // The bag and the mount start inactive and the walking model active, so a purchase shows as a
    // change of activeSelf.
    bag = &s.CreateObject("Bag2", &c.player->transform(), false);
    mount = &s.CreateObject("Mount", &c.player->transform(), false);
    walk = &s.CreateObject("Walk", &c.player->transform());
    c.playerController->MeshWith2ndBag = bag;
    c.playerController->MeshWithMount = mount;
    c.playerController->MeshWithoutMount = walk;
    GameObject& zoneObj = s.CreateObject("Shop");
    zone = &zoneObj.AddComponent<PlayerActivatedObject>();
    zone->shouldChangeColor = false;
    upgrader = &zoneObj.AddComponent<Upgrader>();
    upgrader->playerController = c.playerController;
    upgrader->PlayerActivatedObject = zone;
    cost = &s.CreateObject("Cost", &zoneObj.transform()).AddComponent<Image>();
    picture = &s.CreateObject("Picture", &zoneObj.transform()).AddComponent<Image>();
    upgrader->costImage = cost;
    upgrader->upgradeImage = picture;
    for (auto& id : ids) {
      auto& u = s.CreateObject(id, &s.assetsRoot()).AddComponent<Upgrade>();
      u.ID = id;
      // Image names derive from the id, so a test can tell which upgrade is on offer: "bag1" shows
      // "pic-bag1".
      u.costImage = "cost-" + id;
      u.upgradeImage = "pic-" + id;
      upgrader->upgrades.push_back(&u);
    }
    s.EndBatch();
    // After this frame the images show the next upgrade and, on a restart, earlier purchases are
    // back in place. The tests check both without running another frame.
    c.Frame();
  }
  GameObject *bag = nullptr, *mount = nullptr, *walk = nullptr;
  PlayerActivatedObject* zone = nullptr;
  Upgrader* upgrader = nullptr;
  Image *cost = nullptr, *picture = nullptr;
};
}  // namespace

TEST(Upgrader, BagThenMountThenNothing) {
  Club c;
  Shop shop(c, {"bag1", "mount1"});
  DataManager& data = *DataManager::Instance();
  EXPECT_EQ(shop.picture->sprite, "pic-bag1");
  EXPECT_TRUE(shop.cost->enabled());
  int capacity = c.carrier->capacity();
  EXPECT_TRUE(shop.upgrader->PerformNextUpgrade());
  EXPECT_EQ(c.carrier->capacity(), capacity + c.carrier->rowCount);  // one more column
  EXPECT_TRUE(shop.bag->activeSelf());
  EXPECT_EQ(shop.picture->sprite, "pic-mount1");
  float multiplier = data.playerMoveSpeedGlobalMultiplier;
  // Bought from the zone's time stop, as the player does it.
  shop.zone->OnTimeStopHit.Raise(0);
  // The mount doubles whatever speed multiplier was there before, and its model replaces the
  // walking one.
  EXPECT_FLOAT_EQ(data.playerMoveSpeedGlobalMultiplier, multiplier * 2);
  EXPECT_TRUE(shop.mount->activeSelf());
  EXPECT_FALSE(shop.walk->activeSelf());
  EXPECT_TRUE(c.ctx.log().Contains("Upgrade Bought! True"));
  // The index equals the list's length, so there is nothing to sell: the call fails, the index
  // stays at 2 and both images are switched off.
  EXPECT_FALSE(shop.upgrader->PerformNextUpgrade());
  EXPECT_EQ(data.upgradeIndex, 2);
  EXPECT_FALSE(shop.cost->enabled());
  EXPECT_FALSE(shop.picture->enabled());
}

TEST(Upgrader, AnUnknownIdBlocksEveryLaterPurchaseAndIsAContentError) {
  Club c;
  Shop shop(c, {"bag1", "saddle", "mount1"});
  EXPECT_TRUE(shop.upgrader->PerformNextUpgrade());
  // A failed purchase doesn't advance the index. It stays at 1, on "saddle", so "mount1" at index
  // 2 is never reached however often the player tries.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(shop.upgrader->PerformNextUpgrade());
  EXPECT_EQ(DataManager::Instance()->upgradeIndex, 1);
  EXPECT_FALSE(shop.mount->activeSelf());
  shop.zone->OnTimeStopHit.Raise(0);
  EXPECT_TRUE(c.ctx.log().Contains("Upgrade Bought! False"));
  std::vector<std::string> errors;
  // Validators hang on the class, not the object, and report through a callback. Path and message
  // are joined so that both can be searched below.
  for (const auto& v : Upgrader::StaticClass().validators)
    v(*shop.upgrader, [&](const std::string& path, const std::string& message) { errors.push_back(path + ": " + message); });
  ASSERT_EQ(errors.size(), 1u);
  // The path counts from 0, so the second entry, "saddle", is /upgrades/1. The two known ids raise
  // no error.
  EXPECT_NE(errors[0].find("/upgrades/1"), std::string::npos);
  EXPECT_NE(errors[0].find("saddle"), std::string::npos);
}

// Only the index is saved: a restart must give back the bag column and the mount model
// the player paid for, without doubling the saved speed multiplier again.
TEST(Upgrader, ARestartReappliesWhatWasBought) {
  // The process id keeps test processes running at the same time from sharing a save file.
  auto db = std::filesystem::temp_directory_path() / ("nc-upgrader-" + std::to_string(::getpid()) + ".db");
  int capacity = 0;
  {
    // The first club has its own scope, so it is gone before the second one opens the same
    // database.
    Club c(db.string());
    Shop shop(c, {"bag1", "mount1"});
    capacity = c.carrier->capacity();
    EXPECT_TRUE(shop.upgrader->PerformNextUpgrade());
    EXPECT_TRUE(shop.upgrader->PerformNextUpgrade());
    c.ctx.Quit();
  }
  Club c(db.string());
  // The ids must match the first run in content and order, because a saved index of 2 only means
  // "the first two entries".
  Shop shop(c, {"bag1", "mount1"});
  EXPECT_EQ(DataManager::Instance()->upgradeIndex, 2);
  EXPECT_EQ(c.carrier->capacity(), capacity + c.carrier->rowCount);
  EXPECT_TRUE(shop.bag->activeSelf());
  EXPECT_TRUE(shop.mount->activeSelf());
  EXPECT_FALSE(shop.walk->activeSelf());
  // The saved value is 1 doubled once. Doubling it again while reapplying the mount would give 4.
  EXPECT_FLOAT_EQ(DataManager::Instance()->playerMoveSpeedGlobalMultiplier, 2.f);
  // SQLite may leave -wal and -shm files beside the database. Removing a name that doesn't exist
  // returns false and doesn't throw.
  for (const char* x : {"", "-wal", "-shm", ".lock"}) std::filesystem::remove(db.string() + x);
}

TEST(Transporter, PlacesItsAgentAtTheStartPoint) {
  Club c;
  Scene& s = c.ctx.scene();
  GameObject& agent = s.CreateObject("Agent", &s.templatesRoot());
  s.BeginBatch();
  auto& t = s.CreateObject("Transporter").AddComponent<Transporter>();
  GameObject& start = s.CreateObject("Start");
  // The start point has no parent, so its local position is also the world position compared
  // below.
  start.transform().localPosition = Vec3(4, 0, -2);
  t.transportAgent = &agent;
  t.startPoint = &start.transform();
  s.EndBatch();
  c.Frame();
  ASSERT_NE(t.agent(), nullptr);
  EXPECT_EQ(t.agent()->transform().position(), Vec3(4, 0, -2));
}
