// What the physics world keeps between steps (shapes of still colliders, the list of moved
// ones, settings copies, per-layer member lists, trigger and solid layer masks) must give the
// answers a fresh computation from every collider's current pose and settings gives, after
// every kind of change. And the segment-box shortcut must give the full search's bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/internal/Geometry.h"

namespace {

// ---- the segment-box shortcut ----------------------------------------------------------

struct SegBoxCase {
  const char* name;
  Vec3 a, b;          // segment, world space
  Vec3 center, half;  // box
  float yawDegrees;
  bool shortcut;  // whether the case is one the shortcut takes
};

bool SameBits(const Vec3& x, const Vec3& y) { return std::memcmp(&x, &y, sizeof x) == 0; }
bool SameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

ColliderShape Box(const Vec3& center, const Vec3& half, float yawDegrees) {
  ColliderShape s;
  s.type = ColliderShape::Type::Box;
  s.center = center;
  s.rotation = glm::angleAxis(yawDegrees * math::kDeg2Rad, Vec3(0, 1, 0));
  s.inverse = glm::inverse(s.rotation);
  s.halfExtents = half;
  return s;
}

// Both ways, bit for bit; returns whether the shortcut applied.
bool ExpectSameAnswer(const ColliderShape& box, const Vec3& a, const Vec3& b, const std::string& what) {
  Vec3 s1, o1, s2, o2;
  float d1 = physics_geometry::SegmentBoxClosest(box, a, b, s1, o1, true);
  float d2 = physics_geometry::SegmentBoxClosest(box, a, b, s2, o2, false);
  EXPECT_TRUE(SameBits(d1, d2) && SameBits(s1, s2) && SameBits(o1, o2))
      << what << ": shortcut " << d1 << " (" << s1.x << "," << s1.y << "," << s1.z << ") search " << d2 << " ("
      << s2.x << "," << s2.y << "," << s2.z << ")";
  Vec3 la = box.inverse * (a - box.center), lb = box.inverse * (b - box.center);
  return physics_geometry::DistanceRisesFromStart(la, lb, box.halfExtents);
}

class SegmentBoxShortcut : public ::testing::TestWithParam<SegBoxCase> {};

TEST_P(SegmentBoxShortcut, GivesTheSearchsBits) {
  const SegBoxCase& c = GetParam();
  EXPECT_EQ(ExpectSameAnswer(Box(c.center, c.half, c.yawDegrees), c.a, c.b, c.name), c.shortcut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentBoxShortcut,
    ::testing::Values(
        // A controller's capsule segment, lower end first, as moves ask.
        SegBoxCase{"StandingOnAFloor", {1, 0.5f, 2}, {1, 1.5f, 2}, {0, -0.5f, 0}, {20, 0.5f, 20}, 0, true},
        SegBoxCase{"SunkIntoAFloor", {1, -0.1f, 2}, {1, 0.9f, 2}, {0, -0.5f, 0}, {20, 0.5f, 20}, 0, true},
        SegBoxCase{"BesideAWall", {0.7f, 0.5f, 0}, {0.7f, 1.5f, 0}, {0, 1, 0}, {0.2f, 1, 3}, 0, true},
        SegBoxCase{"BesideATurnedTable", {1.1f, 0.5f, 0.3f}, {1.1f, 1.5f, 0.3f}, {0, 0.4f, 0}, {0.6f, 0.4f, 0.6f}, 37, true},
        SegBoxCase{"OverAnEdgeOfNegativeZero", {-0.f, 0.5f, -0.f}, {-0.f, 1.5f, -0.f}, {0, 0, 0}, {0, 0.5f, 0}, 0, true},
        SegBoxCase{"APoint", {3, 3, 3}, {3, 3, 3}, {0, 0, 0}, {1, 1, 1}, 0, true},
        // Segments whose nearest point is not their start: the full search runs.
        SegBoxCase{"UpperEndNearest", {0, 1.5f, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {5, 0.5f, 5}, 0, false},
        SegBoxCase{"CrossingAbove", {-3, 2, 0}, {3, 2, 0}, {0, 0, 0}, {1, 1, 1}, 0, false},
        SegBoxCase{"PassingATurnedBox", {-3, 0, 2}, {3, 0.5f, 1.5f}, {0, 0, 0}, {1, 1, 1}, 30, false},
        SegBoxCase{"HeadingIntoIt", {0, 4, 0}, {0, 2, 0}, {0, 0, 0}, {1, 1, 1}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentBoxShortcutSweep, RandomSegmentsAndBoxesAgreeBitForBit) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> pos(-4, 4), size(0.05f, 3), yaw(-180, 180);
  int taken = 0;
  for (int i = 0; i < 4000; ++i) {
    ColliderShape box = Box({pos(rng), pos(rng), pos(rng)}, {size(rng), size(rng), size(rng)}, i % 3 ? yaw(rng) : 0);
    Vec3 a(pos(rng), pos(rng), pos(rng));
    // Half of them upright like a controller's capsule, the rest any way at all.
    Vec3 b = i % 2 ? a + Vec3(0, size(rng), 0) : Vec3(pos(rng), pos(rng), pos(rng));
    taken += ExpectSameAnswer(box, a, b, "case " + std::to_string(i)) ? 1 : 0;
  }
  EXPECT_GT(taken, 500);  // the sweep does exercise the shortcut
  EXPECT_LT(taken, 4000);
}

// ---- the world's kept state against a fresh computation ----------------------------------

// A small club: a thin layer (8, one mover) that the zones' layer (14) meets alone, so its
// queries take the per-layer lists, and a crowd on layer 11 that fills the grid cells.
class WorldCache : public PhysicsTest {
 public:
  using PhysicsTest::physics;
  using PhysicsTest::Step;
  std::vector<Collider*> all;

  void SetUp() override {
    physics().settings.SetCollisionMask(14, LayerMask::Of({8}));
    physics().settings.IgnoreLayerCollision(11, 11);
    for (int i = 0; i < 24; ++i) {
      GameObject& o = Object("crowd" + std::to_string(i), {float(i % 6) * 0.9f - 2, 0, float(i / 6) * 0.9f - 1.5f}, 11);
      Collider& c = i % 3 == 0 ? static_cast<Collider&>(With<BoxCollider>(o, i % 2 == 0))
                               : static_cast<Collider&>(With<SphereCollider>(o, i % 4 == 1));
      all.push_back(&c);
      Listen(o);
    }
    for (int i = 0; i < 3; ++i) {
      GameObject& z = Object("zone" + std::to_string(i), {float(i) * 2 - 2, 0, 0}, 14);
      all.push_back(&With<SphereCollider>(z, true));
      Listen(z);
    }
    GameObject& carrier = Object("carrier", {0, 0, 3});
    GameObject& mover = scene().CreateObject("mover", &carrier.transform());
    mover.layer = 8;
    all.push_back(&With<CapsuleCollider>(mover));
    Listen(mover);
    GameObject& walker = Object("walker", {3, 0, 0}, 8);
    CharacterController& cc = walker.AddComponent<CharacterController>();
    all.push_back(&cc);
    Listen(walker);
    Step();
  }

  GameObject& Named(const std::string& name) {
    for (Collider* c : all)
      if (c->gameObject().name == name) return c->gameObject();
    ADD_FAILURE() << "no " << name;
    return all.front()->gameObject();
  }

  std::vector<Collider*> Live() const {
    std::vector<Collider*> out;
    for (Collider* c : all)
      if (c->IsRegistered()) out.push_back(c);
    return out;
  }

  // Trigger pairs from every live collider's shape as its pose and settings give it now.
  std::set<std::pair<std::string, std::string>> FreshPairs() {
    std::set<std::pair<std::string, std::string>> out;
    std::vector<Collider*> live = Live();
    for (size_t i = 0; i < live.size(); ++i)
      for (size_t j = i + 1; j < live.size(); ++j) {
        Collider &a = *live[i], &b = *live[j];
        if (!a.IsTriggerVolume() && !b.IsTriggerVolume()) continue;
        if (!physics().settings.LayersCollide(a.gameObject().layer, b.gameObject().layer)) continue;
        if (!physics_geometry::ShapesOverlap(a.WorldShape(), b.WorldShape())) continue;
        std::string x = a.gameObject().name, y = b.gameObject().name;
        out.emplace(std::min(x, y), std::max(x, y));
      }
    return out;
  }

  // The pairs the world keeps, read from the stays the listeners heard in one step.
  std::set<std::pair<std::string, std::string>> KeptPairs() {
    Take();
    Step();
    std::set<std::pair<std::string, std::string>> out;
    for (const std::string& line : Take()) {
      const size_t sp = line.find(' '), sp2 = line.find(' ', sp + 1);
      if (line.compare(sp + 1, sp2 - sp - 1, "stay") != 0) continue;
      std::string x = line.substr(0, sp), y = line.substr(sp2 + 1);
      out.emplace(std::min(x, y), std::max(x, y));
    }
    return out;
  }

  // A query's answer against every live collider's fresh shape.
  void ExpectQueriesSeeFreshShapes(const std::string& what) {
    for (const Vec3& probe : {Vec3(0, 0, 0), Vec3(-2, 0, 0), Vec3(2, 0, 0), Vec3(0, 0, 3), Vec3(3, 0, 0)}) {
      std::vector<Collider*> got = physics().OverlapSphere(probe, 0.8f);
      ColliderShape ball;
      ball.type = ColliderShape::Type::Capsule;
      ball.a = ball.b = ball.center = probe;
      ball.radius = 0.8f;
      ball.min = probe - Vec3(0.8f);
      ball.max = probe + Vec3(0.8f);
      std::vector<Collider*> fresh;
      for (Collider* c : Live())
        if (physics_geometry::ShapesOverlap(ball, c->WorldShape())) fresh.push_back(c);
      std::sort(got.begin(), got.end());
      std::sort(fresh.begin(), fresh.end());
      EXPECT_EQ(got, fresh) << what << " at (" << probe.x << ", " << probe.z << ")";
    }
  }
};

struct Change {
  const char* name;
  std::function<void(WorldCache&)> apply;
};

class WorldCacheChanges : public WorldCache, public ::testing::WithParamInterface<Change> {};

TEST_P(WorldCacheChanges, KeptAnswersEqualFreshOnes) {
  ASSERT_EQ(KeptPairs(), FreshPairs()) << "before the change";
  GetParam().apply(*this);
  EXPECT_EQ(KeptPairs(), FreshPairs()) << GetParam().name;
  ExpectQueriesSeeFreshShapes(GetParam().name);
  // Still afterwards: nothing moves, so the kept answers must stay right.
  EXPECT_EQ(KeptPairs(), FreshPairs()) << GetParam().name << ", a step later";
}

template <class C>
C& Get(WorldCache& w, const std::string& name) {
  return *w.Named(name).GetComponent<C>();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WorldCacheChanges,
    ::testing::Values(
        Change{"MoverMoved", [](WorldCache& w) { w.Named("mover").transform().localPosition = {-2, 0, -3}; }},
        Change{"CarrierMoved", [](WorldCache& w) { w.Named("mover").transform().parent()->localPosition = {0, 0, 0}; }},
        Change{"CarrierTurned",
               [](WorldCache& w) {
                 w.Named("mover").transform().localPosition = {0, 0, 1};
                 w.Named("mover").transform().parent()->SetLocalEulerAngles({0, 90, 0});
               }},
        Change{"CarrierScaled", [](WorldCache& w) { w.Named("mover").transform().parent()->localScale = {3, 3, 3}; }},
        Change{"MoverReparented",
               [](WorldCache& w) { w.Named("mover").transform().SetParent(&w.Named("zone1").transform(), false); }},
        Change{"ZoneRadiusGrown", [](WorldCache& w) { Get<SphereCollider>(w, "zone0").radius = 3.5f; }},
        Change{"ZoneCenterShifted", [](WorldCache& w) { Get<SphereCollider>(w, "zone2").center = {-2, 0, 3}; }},
        Change{"MoverLengthened", [](WorldCache& w) { Get<CapsuleCollider>(w, "mover").height = 8; }},
        Change{"MoverLaidDown",
               [](WorldCache& w) {
                 Get<CapsuleCollider>(w, "mover").height = 8;
                 Get<CapsuleCollider>(w, "mover").direction = 2;
               }},
        Change{"CrowdBoxResized", [](WorldCache& w) { Get<BoxCollider>(w, "crowd0").size = {9, 1, 9}; }},
        Change{"ZoneMadeSolid", [](WorldCache& w) { Get<SphereCollider>(w, "zone1").isTrigger = false; }},
        Change{"CrowdMadeTrigger", [](WorldCache& w) { Get<SphereCollider>(w, "crowd4").isTrigger = true; }},
        Change{"CrowdMemberToMoversLayer", [](WorldCache& w) { w.Named("crowd7").layer = 8; }},
        Change{"MoverToCrowdLayer", [](WorldCache& w) { w.Named("mover").layer = 11; }},
        Change{"ZoneToDefaultLayer", [](WorldCache& w) { w.Named("zone1").layer = 0; }},
        Change{"ZoneDisabledAndBack",
               [](WorldCache& w) {
                 Get<SphereCollider>(w, "zone1").SetEnabled(false);
                 w.Step();
                 Get<SphereCollider>(w, "zone1").SetEnabled(true);
               }},
        Change{"MoverHiddenMovedShown",
               [](WorldCache& w) {
                 w.Named("mover").SetActive(false);
                 w.Named("mover").transform().localPosition = {2, 0, -3};
                 w.Named("mover").SetActive(true);
               }},
        Change{"WalkerWalkedIn", [](WorldCache& w) { Get<CharacterController>(w, "walker").Move({-1, 0, 0}); }}),
    [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

// A controller is stopped by solids only: a collider that turns solid, trigger or changes
// layer in place is seen by the next move on its new terms.
TEST_F(PhysicsTest, ControllerMeetsSolidsAsTheyAreNow) {
  GameObject& floor = Object("floor", {0, -0.5f, 0}, 11);
  With<BoxCollider>(floor).size = {40, 1, 40};
  GameObject& post = Object("post", {1.5f, 1, 0}, 11);
  BoxCollider& box = With<BoxCollider>(post, true);
  box.size = {1, 2, 4};
  GameObject& walker = Object("walker", {0, 0, 0}, 8);
  CharacterController& cc = walker.AddComponent<CharacterController>();
  cc.center = {0, 1, 0};
  Step();
  auto walk = [&](float dx) {
    for (int i = 0; i < 20; ++i) cc.Move({dx / 20, -0.01f, 0});
    Step();
    return walker.transform().position().x;
  };
  EXPECT_GT(walk(3), 2.9f);  // a trigger: walked through
  walker.transform().localPosition = {0, 0, 0};
  box.isTrigger = false;
  EXPECT_LT(walk(3), 1.01f);  // solid now: stopped at its face
  walker.transform().localPosition = {0, 0, 0};
  physics().settings.IgnoreLayerCollision(8, 5);
  post.layer = 5;
  EXPECT_GT(walk(3), 2.9f);  // on a layer the walker ignores
}

}  // namespace
