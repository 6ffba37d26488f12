#include "building/ActivationCircle.h"
#include "building/PadClub.h"
#include "building/PlayerActivatedObject.h"
#include "platform/ui/Image.h"
#include "platform/base/Time.h"

using Item = BuildableArea::RequestedItem;

namespace {

struct Zone {
  explicit Zone(padclub::Club& club, bool build) : club(club) {
    Scene& s = club.ctx.scene();
    s.BeginBatch();
    GameObject& parent = s.CreateObject("Room");
    GameObject& o = s.CreateObject("Zone", &parent.transform());
    renderer = &o.AddComponent<Renderer>();
    renderer->color = Color{0.2f, 0.9f, 0.3f, 1};
    zone = &o.AddComponent<PlayerActivatedObject>();
    zone->objectRenderer = renderer;
    zone->shouldBuild = build;
    zone->collectYCurve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}});
    building = &s.CreateObject("Building", &o.transform(), false);
    zone->targetBuilding = building;
    image = &s.CreateObject("Ring").AddComponent<Image>();
    image->fillAmount = 0;
    auto& circle = image->gameObject().AddComponent<ActivationCircle>();
    circle.playerActivatedObject = zone;
    circle.circleImage = image;
    s.EndBatch();
    zone->OnActivate.Subscribe([this] { events.push_back(-1); });
    zone->OnTimeStopHit.Subscribe([this](int32_t i) { events.push_back(i); });
    club.Frame();
  }
  padclub::Club& club;
  PlayerActivatedObject* zone = nullptr;
  Renderer* renderer = nullptr;
  GameObject* building = nullptr;
  Image* image = nullptr;
  std::vector<int> events;  // -1 for OnActivate, else the time stop hit
};

bool Same(const Color& a, const Color& b) { return PlayerActivatedObject::SameColor(a, b); }

}  // namespace

TEST(ActivationZone, TimeStopsTintAndRing) {
  padclub::Club club(padclub::Options{});
  Zone z(club, false);
  const Color start{0.2f, 0.9f, 0.3f, 1};
  EXPECT_TRUE(Same(z.renderer->color, z.zone->deactiveColor));
  z.zone->OnTriggerEnter(*club.playerCollider);
  EXPECT_TRUE(Same(z.renderer->color, z.zone->enterColor));
  club.Seconds(0.95f);
  EXPECT_TRUE(z.events.empty());
  club.Seconds(0.1f);
  EXPECT_EQ(z.events, (std::vector<int>{-1, 0}));
  EXPECT_TRUE(Same(z.renderer->color, start));
  EXPECT_TRUE(club.ctx.log().Contains("Time Stop HIT!"));
  club.Seconds(1.5f);  // 2.55 s: the ring is full, stop 1 hit
  EXPECT_FLOAT_EQ(z.image->fillAmount, 1.f);
  EXPECT_EQ(z.events, (std::vector<int>{-1, 0, 1}));
  club.Seconds(3);
  EXPECT_EQ(z.events, (std::vector<int>{-1, 0, 1, 2}));  // then silent
  // Leaving after the first stop keeps the start colour and empties the ring.
  z.zone->OnTriggerExit(*club.playerCollider);
  EXPECT_TRUE(Same(z.renderer->color, start));
  EXPECT_FLOAT_EQ(z.image->fillAmount, 0.f);
  // Stepping on again restarts the timer; leaving early turns it grey again.
  z.zone->OnTriggerEnter(*club.playerCollider);
  club.Seconds(0.5f);
  z.zone->OnTriggerExit(*club.playerCollider);
  EXPECT_EQ(z.events.size(), 4u);
  z.renderer->color = z.zone->enterColor;
  z.zone->OnTriggerEnter(*club.playerCollider);
  z.zone->OnTriggerExit(*club.playerCollider);
  EXPECT_TRUE(Same(z.renderer->color, z.zone->deactiveColor));
}

// 3 beers then 5 money, carrying 2 beers with a balance of 10: the walk starts at the last
// entry, so money is paid first (one per frame), then the beers; the zone then waits.
TEST(ActivationZone, BuildingZoneTakesOneItemPerFrameLastEntryFirst) {
  padclub::Club club(padclub::Options{});
  Zone z(club, true);
  Ref<PlayerActivatedObject> zoneRef = z.zone;
  z.zone->requestedItems = {Item{CollectableType::Beer, 3}, Item{CollectableType::Money, 5}};
  club.balance() = 10;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(club.carrier->AddCollectable(*club.pools[1]->GetObjectFromPool()));
  club.Frame(30);
  z.zone->OnTriggerEnter(*club.playerCollider);
  club.Seconds(0.95f);
  EXPECT_EQ(club.balance(), 10);
  while (club.balance() == 10 && club.ctx.time().time < 5) club.Frame();  // the first stop
  std::vector<std::pair<int, int>> paid = {{club.balance(), club.carrier->CarriedCount()}};
  for (int i = 0; i < 9; ++i) {
    club.Frame();
    paid.emplace_back(club.balance(), club.carrier->CarriedCount());
  }
  std::vector<std::pair<int, int>> want = {{9, 2}, {8, 2}, {7, 2}, {6, 2}, {5, 2}, {5, 1}, {5, 0},
                                           {5, 0}, {5, 0}, {5, 0}};
  EXPECT_EQ(paid, want);
  EXPECT_TRUE(z.events.empty());  // not paid yet: no stop counts
  EXPECT_TRUE(club.ctx.log().Contains("Checking Items"));
  ASSERT_EQ(z.zone->requestedItems.size(), 1u);
  EXPECT_EQ(z.zone->requestedItems[0].needed, 1);
  // The last beer arrives; the building is revealed one frame after it was handed over.
  ASSERT_TRUE(club.carrier->AddCollectable(*club.pools[1]->GetObjectFromPool()));
  club.Frame(30);
  EXPECT_TRUE(z.building->activeSelf());
  EXPECT_EQ(z.events, (std::vector<int>{-1, 0}));
  EXPECT_FALSE(zoneRef);  // the zone removed itself with the paid items
  EXPECT_EQ(z.building->transform().parent()->gameObject().name, "Room");
}
