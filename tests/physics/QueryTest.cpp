#include "PhysicsFixture.h"
#include "platform/base/Log.h"
#include "support/ExpectError.h"

namespace {

std::vector<std::string> Names(const std::vector<Collider*>& cs) {
  std::vector<std::string> out;
  for (Collider* c : cs) out.push_back(c->gameObject().name);
  return out;
}

TEST_F(PhysicsTest, RaycastFindsTheNearestAllowedCollider) {
  GameObject& floor = Object("floor", {0, -0.5f, 0}, 10);
  With<BoxCollider>(floor).size = {10, 1, 10};
  Object("zone", {0, 1, 0}, 13).AddComponent<BoxCollider>().isTrigger = true;
  GameObject& ball = Object("ball", {3, 1, 0});
  With<SphereCollider>(ball);

  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 3, 0}, {0, -2, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "zone");
  ASSERT_TRUE(physics().Raycast({0, 3, 0}, {0, -1, 0}, hit, 10, LayerMask::All(), Physics::QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider->gameObject().name, "floor");
  EXPECT_NEAR(hit.distance, 3, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_FALSE(physics().Raycast({0, 3, 0}, {0, -1, 0}, hit, 2.5f, LayerMask::Of({10})));
  EXPECT_FALSE(physics().Raycast({0, 3, 0}, {0, -1, 0}, hit, 10, LayerMask::Of({9})));
  // Sideways onto the sphere; then the sphere moved, seen without waiting for a step.
  ASSERT_TRUE(physics().Raycast({0, 1, 0}, {1, 0, 0}, hit, 10, LayerMask::All(), Physics::QueryTriggers::Ignore));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
  ball.transform().localPosition = {0, 1, 3};
  ASSERT_TRUE(physics().Raycast({0, 1, 0}, {0, 0, 1}, hit, 10, LayerMask::All(), Physics::QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider->gameObject().name, "ball");
}

// A crowd packed into one grid cell, past its list's first room and past the wider one it
// takes next: every member is found, and the ones that leave are gone from it.
TEST_F(PhysicsTest, ACrowdedCellKeepsEveryColliderAsItWidens) {
  std::vector<GameObject*> crowd;
  for (int i = 0; i < 150; ++i) {
    Vec3 at(0.5f + 0.2f * float(i % 15), 0.5f + 0.25f * float(i / 15), 2);  // inside the cell at the origin
    GameObject& o = Object("c" + std::to_string(i), at);
    With<SphereCollider>(o).radius = 0.05f;
    crowd.push_back(&o);
  }
  EXPECT_EQ(physics().OverlapSphere({2, 2, 2}, 3).size(), 150u);
  for (int i = 0; i < 150; i += 2) crowd[size_t(i)]->SetActive(false);
  std::vector<Collider*> left = physics().OverlapSphere({2, 2, 2}, 3);
  ASSERT_EQ(left.size(), 75u);
  for (Collider* c : left) EXPECT_EQ(std::stoi(c->gameObject().name.substr(1)) % 2, 1) << c->gameObject().name;
}

TEST_F(PhysicsTest, RaycastHitsCapsulesSideAndCap) {
  GameObject& pole = Object("pole", {0, 0, 0});
  With<CapsuleCollider>(pole);  // y from -1 to 1, radius 0.5
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({-5, 0.2f, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  ASSERT_TRUE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
  EXPECT_FALSE(physics().Raycast({-5, 0, 0.6f}, {1, 0, 0}, hit));
}

TEST_F(PhysicsTest, OverlapQueriesHonourShapeRotationScaleAndMask) {
  // A 2x2x2 box turned 45 degrees about y: its corner reaches x = 1.414.
  GameObject& turned = Object("turned", {0, 0, 0}, 11);
  turned.transform().localRotation = math::Euler({0, 45, 0});
  With<BoxCollider>(turned).size = {2, 2, 2};
  // A unit sphere under a parent scaled 3x: radius 1.5 around (5, 0, 0).
  GameObject& parent = Object("parent", {5, 0, 0});
  parent.transform().localScale = {3, 3, 3};
  GameObject& ball = scene().CreateObject("ball", &parent.transform());
  With<SphereCollider>(ball, true);
  GameObject& post = Object("post", {2.9f, 0, 0}, 9);
  With<CapsuleCollider>(post).radius = 0.2f;

  EXPECT_EQ(Names(physics().OverlapSphere({1.6f, 0, 0}, 0.25f)), (Lines{"turned"}));
  EXPECT_EQ(Names(physics().OverlapSphere({1.8f, 0, 0}, 0.25f)), Lines{});
  EXPECT_EQ(Names(physics().OverlapSphere({3.2f, 0, 0}, 0.35f)), (Lines{"ball", "post"}));
  EXPECT_EQ(Names(physics().OverlapSphere({3.2f, 0, 0}, 0.35f, LayerMask::Of({9}))), (Lines{"post"}));
  EXPECT_EQ(Names(physics().OverlapSphere({3.2f, 0, 0}, 0.35f, LayerMask::All(), Physics::QueryTriggers::Ignore)),
            (Lines{"post"}));
  EXPECT_EQ(Names(physics().OverlapBox({2.0f, 0, 0}, {0.75f, 0.5f, 0.5f})), (Lines{"turned", "post"}));
  // 1.6 out along the cube's face normal: a box with its corner towards the cube reaches it,
  // the same box turned face to face does not, though their bounds overlap either way.
  Vec3 diagonal = Vec3(1.6f, 0, 1.6f) / std::sqrt(2.f);
  EXPECT_EQ(Names(physics().OverlapBox(diagonal, {0.5f, 0.5f, 0.5f})), (Lines{"turned"}));
  EXPECT_EQ(Names(physics().OverlapBox(diagonal, {0.5f, 0.5f, 0.5f}, math::Euler({0, 45, 0}))), Lines{});
}

TEST_F(PhysicsTest, ClosestPointOnEachShape) {
  GameObject& b = Object("b", {0, 0, 0});
  BoxCollider& box = With<BoxCollider>(b);
  box.center = {1, 0, 0};
  GameObject& s = Object("s", {0, 5, 0});
  SphereCollider& sphere = With<SphereCollider>(s);
  GameObject& c = Object("c", {0, -5, 0});
  CapsuleCollider& cap = With<CapsuleCollider>(c);
  cap.direction = 0;  // along x: segment from -0.5 to 0.5
  auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; };
  EXPECT_TRUE(near(box.ClosestPoint({5, 2, 0}), {1.5f, 0.5f, 0}));
  EXPECT_TRUE(near(box.ClosestPoint({1, 0.1f, 0}), {1, 0.1f, 0}));  // inside: the point itself
  EXPECT_TRUE(near(sphere.ClosestPoint({0, 5, 4}), {0, 5, 0.5f}));
  EXPECT_TRUE(near(cap.ClosestPoint({3, -5, 0}), {1, -5, 0}));
  EXPECT_TRUE(near(cap.ClosestPoint({0.2f, -3, 0}), {0.2f, -4.5f, 0}));
}

TEST_F(PhysicsTest, BadLayerNumbersAreReportedNotTrusted) {
  ExpectError announced("outside 0..31");
  ctx.log().StartCapture();
  GameObject& o = Object("odd", {0, 0, 0}, 40);
  With<BoxCollider>(o);
  EXPECT_TRUE(ctx.log().Contains("layer 40, outside 0..31"));
  EXPECT_FALSE(physics().settings.SetLayerCollision(3, 32, false));
  EXPECT_TRUE(physics().settings.LayersCollide(3, 31));
  EXPECT_EQ(Names(physics().OverlapSphere({0, 0, 0}, 0.1f, LayerMask::Of({0}))), (Lines{"odd"}));
}

// The grid keeps its cells in a table that grows as colliders reach new cells: spread over
// thousands of cells, then moved, every query must still find exactly what a scan finds.
TEST_F(PhysicsTest, QueriesOverThousandsOfCellsFindWhatAScanFinds) {
  physics().settings.cellSize = 1;
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  std::vector<GameObject*> balls;
  for (int i = 0; i < 3000; ++i) {
    GameObject& o = Object("b" + std::to_string(i), {next() * 120 - 60, next() * 4, next() * 120 - 60});
    With<SphereCollider>(o).radius = 0.3f;
    balls.push_back(&o);
  }
  size_t total = 0;  // hits over all queries: the queries must meet something
  auto check = [&](const char* label) {
    for (int q = 0; q < 40; ++q) {
      const Vec3 at(next() * 120 - 60, next() * 4, next() * 120 - 60);
      const float r = 1 + next() * 3;
      // Within rounding of touching either way is no disagreement.
      std::vector<GameObject*> found;
      for (Collider* c : physics().OverlapSphere(at, r)) found.push_back(&c->gameObject());
      for (GameObject* b : balls) {
        const float d = glm::length(b->transform().position() - at);
        const bool hit = std::find(found.begin(), found.end(), b) != found.end();
        if (d < r + 0.3f - 1e-3f) {
          EXPECT_TRUE(hit) << label << ": missed " << b->name;
        } else if (d > r + 0.3f + 1e-3f) {
          EXPECT_FALSE(hit) << label << ": found " << b->name << " out of reach";
        }
      }
      total += found.size();
    }
  };
  Step();
  check("spread");
  for (size_t i = 0; i < balls.size(); i += 3) balls[i]->transform().localPosition += Vec3(next() * 30 - 15, 0, next() * 30 - 15);
  Step();
  check("a third moved");
  EXPECT_GT(total, 100u);
}

}  // namespace
