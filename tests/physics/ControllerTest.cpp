#include "PhysicsFixture.h"

namespace {

// A floor whose top is y = 0 and a player-sized controller standing with its feet at `feet`.
class ControllerTest : public PhysicsTest {
 protected:
  GameObject* floor = nullptr;
  GameObject* player = nullptr;
  CharacterController* cc = nullptr;

  void SetUp() override {
    floor = &Object("floor", {0, -0.5f, 0}, 10);
    With<BoxCollider>(*floor).size = {40, 1, 40};
    player = &Object("player", {0, 0, 0}, 8);
    cc = &player->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    physics().SyncTransforms();
  }
  BoxCollider& Box(const char* name, Vec3 center, Vec3 size, int layer = 11) {
    BoxCollider& b = With<BoxCollider>(Object(name, center, layer));
    b.size = size;
    physics().SyncTransforms();  // resized after it registered: Move sees it from the next sync
    return b;
  }
  Vec3 Pos() const { return player->transform().position(); }
  // Walks like the player does: gravity builds up while airborne, resets on the ground.
  void Walk(Vec3 perSecond, int frames) {
    float fall = 0;
    for (int i = 0; i < frames; ++i) {
      fall = cc->isGrounded() ? 0.f : fall + physics().gravity.y / 60.f;
      cc->Move((perSecond + Vec3(0, fall, 0)) / 60.f);
    }
  }
};

TEST_F(ControllerTest, FallsOntoTheGroundAndStaysGrounded) {
  player->transform().localPosition = {0, 2, 0};
  Walk({0, 0, 0}, 60);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Pos().y, 0, 0.02f);
  ASSERT_TRUE(cc->lastHit().collider);
  EXPECT_EQ(cc->lastHit().collider->gameObject().name, "floor");
  EXPECT_NEAR(cc->lastHit().normal.y, 1, 1e-4f);
  // Walking on flat ground keeps it grounded every frame (the skin counts as touching).
  for (int i = 0; i < 30; ++i) {
    cc->Move(Vec3(3, 0, 0) / 60.f);
    ASSERT_TRUE(cc->isGrounded()) << "frame " << i;
  }
  EXPECT_NEAR(Pos().x, 1.5f, 1e-3f);
  EXPECT_NEAR(Pos().y, 0, 0.02f);
}

TEST_F(ControllerTest, WalksOffALedgeAndFalls) {
  player->transform().localPosition = {19.6f, 0, 0};
  Walk({3, 0, 0}, 40);
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_LT(Pos().y, -0.5f);
}

TEST_F(ControllerTest, SlidesAlongAWall) {
  Box("wall", {2, 1.5f, 0}, {1, 3, 40});  // inner face at x = 1.5
  Walk({4, 0, 4}, 60);                    // one second at 45 degrees into the wall
  EXPECT_NEAR(Pos().x, 1.0f, 0.02f);      // radius 0.5 from the face
  EXPECT_GT(Pos().z, 3.0f);               // the motion along the wall survives
  EXPECT_TRUE(cc->collisionFlags() & CharacterController::Sides);
  EXPECT_TRUE(cc->isGrounded());
  bool hitWall = false;
  for (const auto& h : cc->hits()) hitWall |= h.collider->gameObject().name == "wall";
  EXPECT_TRUE(hitWall);
}

TEST_F(ControllerTest, StepsOntoLowBoxesAndIsBlockedByTallOnes) {
  struct Case {
    float boxHeight;
    bool climbs;
  };
  for (Case k : {Case{0.2f, true}, Case{0.6f, false}}) {
    SCOPED_TRACE(k.boxHeight);
    BoxCollider& box = Box("box", {3, k.boxHeight / 2, 0}, {3, k.boxHeight, 4});  // near face x = 1.5
    player->transform().localPosition = {0, 0, 0};
    Walk({0, -1, 0}, 2);
    Walk({3, 0, 0}, 60);
    if (k.climbs) {
      EXPECT_NEAR(Pos().y, k.boxHeight, 0.03f);
      EXPECT_GT(Pos().x, 1.6f);
    } else {
      EXPECT_NEAR(Pos().x, 1.0f, 0.02f);
      EXPECT_NEAR(Pos().y, 0, 0.02f);
    }
    EXPECT_TRUE(cc->isGrounded());
    scene().Destroy(box.gameObject());
    scene().ProcessDestroys();
  }
}

TEST_F(ControllerTest, PassesThroughTriggersAndLayersItMayNotMeet) {
  Box("zone", {2, 1, 0}, {1, 2, 4}, 13).isTrigger = true;
  Box("ghost", {4, 1, 0}, {1, 2, 4}, 15);
  physics().settings.IgnoreLayerCollision(8, 15);
  Box("wall", {6, 1, 0}, {1, 2, 4}, 11);
  Walk({4, 0, 0}, 120);
  EXPECT_NEAR(Pos().x, 5.0f, 0.02f);
  for (const auto& h : cc->hits()) EXPECT_NE(h.collider->gameObject().name, "ghost");
}

TEST_F(ControllerTest, WalksUpGentleSlopesButNotSteepOnes) {
  // A ramp tilted about z, rising towards +x; the slope limit is 45 degrees.
  for (float degrees : {30.f, 60.f}) {
    SCOPED_TRACE(degrees);
    GameObject& ramp = Object("ramp", {3, 0, 0}, 11);
    ramp.transform().localRotation = math::Euler({0, 0, degrees});
    With<BoxCollider>(ramp).size = {4, 0.5f, 4};
    physics().SyncTransforms();
    player->transform().localPosition = {0, 0, 0};
    Walk({3, -1, 0}, 90);
    if (degrees < 45) {
      EXPECT_GT(Pos().y, 0.8f);
      EXPECT_GT(Pos().x, 3.5f);
    } else {
      EXPECT_LT(Pos().y, 0.3f);
      EXPECT_LT(Pos().x, 2.5f);
    }
    scene().Destroy(ramp);
    scene().ProcessDestroys();
  }
}

TEST_F(ControllerTest, ReportsHitsThroughTheCallback) {
  Box("wall", {1.2f, 1, 0}, {0.4f, 2, 4});
  std::vector<std::string> hit;
  cc->OnColliderHit = [&](const ControllerColliderHit& h) {
    hit.push_back(h.collider->gameObject().name);
    // A handler may destroy what it ran into; the controller keeps only handles.
    if (h.collider->gameObject().name == "wall") scene().Destroy(h.collider->gameObject());
  };
  Walk({3, -1, 0}, 10);
  scene().ProcessDestroys();
  EXPECT_NE(std::find(hit.begin(), hit.end(), "wall"), hit.end());
  EXPECT_NE(std::find(hit.begin(), hit.end(), "floor"), hit.end());
  EXPECT_FALSE(cc->lastHit().collider && cc->lastHit().collider->gameObject().name == "wall");
  Walk({3, 0, 0}, 30);
  EXPECT_GT(Pos().x, 1.5f);
}

TEST_F(ControllerTest, ControllerMovedInFixedUpdateEntersTriggerZones) {
  // The frame loop: FixedUpdate moves the player, the step that follows reports the zone.
  struct Mover : Component {
    void FixedUpdate() override { GetComponent<CharacterController>()->Move({0.1f, -0.01f, 0}); }
  };
  player->AddComponent<Mover>();
  GameObject& zone = Object("pad", {1.5f, 0.06f, 0}, 12);  // just clear of the floor
  With<BoxCollider>(zone, true).size = {1, 0.1f, 1};
  Listen(zone);
  for (int i = 0; i < 30; ++i) ctx.RunFrame(1 / 60.f);
  Lines j = Take();
  ASSERT_FALSE(j.empty());
  EXPECT_EQ(j.front(), "pad enter player");
  EXPECT_EQ(std::count(j.begin(), j.end(), "pad exit player"), 1);
}

}  // namespace
