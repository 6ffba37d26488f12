#include "PhysicsFixture.h"

NC_REGISTER(Recorder, Component) {}

namespace {

enum class Shape { Box, Sphere, Capsule, Controller };

struct PairCase {
  const char* name;
  Shape zone, mover;
  bool zoneTrigger, moverTrigger;
  int zoneLayer, moverLayer;
  bool blockLayers;  // the matrix keeps the two layers apart
  bool expectEvents;
};

Collider& AddShape(GameObject& o, Shape s, bool trigger) {
  Collider* c = nullptr;
  switch (s) {
    case Shape::Box: c = &o.AddComponent<BoxCollider>(); break;
    case Shape::Sphere: c = &o.AddComponent<SphereCollider>(); break;
    case Shape::Capsule: c = &o.AddComponent<CapsuleCollider>(); break;
    case Shape::Controller: c = &o.AddComponent<CharacterController>(); break;
  }
  c->isTrigger = trigger;
  return *c;
}

class TriggerPairs : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairs, EnterStayExitBothSides) {
  const PairCase& k = GetParam();
  if (k.blockLayers) physics().settings.IgnoreLayerCollision(k.zoneLayer, k.moverLayer);
  GameObject& zone = Object("zone", {0, 0, 0}, k.zoneLayer);
  AddShape(zone, k.zone, k.zoneTrigger);
  Listen(zone);
  GameObject& mover = Object("mover", {5, 0, 0}, k.moverLayer);
  AddShape(mover, k.mover, k.moverTrigger);
  Listen(mover);

  Step();
  EXPECT_EQ(Take(), Lines{});
  mover.transform().localPosition = {0.6f, 0, 0};  // overlapping by 0.4 for every shape pair
  Step();
  Step();
  mover.transform().localPosition = {5, 0, 0};
  Step();
  Step();
  Lines expected;
  if (k.expectEvents)
    expected = {"zone enter mover", "mover enter zone", "zone stay mover", "mover stay zone",
                "zone stay mover",  "mover stay zone",  "zone exit mover", "mover exit zone"};
  EXPECT_EQ(Take(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerPairs,
    ::testing::Values(PairCase{"TriggerBoxSolidSphere", Shape::Box, Shape::Sphere, true, false, 0, 0, false, true},
                      PairCase{"SolidBoxTriggerSphere", Shape::Box, Shape::Sphere, false, true, 0, 0, false, true},
                      PairCase{"TriggerTrigger", Shape::Sphere, Shape::Capsule, true, true, 0, 0, false, true},
                      PairCase{"TriggerBoxController", Shape::Box, Shape::Controller, true, false, 13, 8, false, true},
                      PairCase{"TriggerCapsuleBox", Shape::Capsule, Shape::Box, true, false, 0, 0, false, true},
                      PairCase{"SolidSolidNoEvents", Shape::Box, Shape::Sphere, false, false, 0, 0, false, false},
                      PairCase{"SolidControllerNoEvents", Shape::Box, Shape::Controller, false, false, 0, 0, false, false},
                      PairCase{"MatrixBlocksPair", Shape::Box, Shape::Sphere, true, false, 12, 8, true, false},
                      PairCase{"MatrixBlocksTriggerTrigger", Shape::Box, Shape::Box, true, true, 9, 9, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A collider that changes layer is seen on its new layer from then on, by itself and by
// the colliders that move onto it later; the matrix is asked afresh both ways.
TEST_F(PhysicsTest, ChangingLayerIsSeenByItAndByLaterMovers) {
  physics().settings.IgnoreLayerCollision(12, 8);
  GameObject& zone = Object("zone", {0, 0, 0}, 12);
  AddShape(zone, Shape::Box, true);
  Listen(zone);
  GameObject& mover = Object("mover", {5, 0, 0}, 8);
  AddShape(mover, Shape::Sphere, false);
  Listen(mover);
  Step();
  mover.layer = 0;  // away from the zone: nothing to meet yet
  Step();
  EXPECT_EQ(Take(), Lines{});
  zone.transform().localPosition = {5.6f, 0, 0};  // the zone comes to the still mover
  Step();
  EXPECT_EQ(Take(), (Lines{"zone enter mover", "mover enter zone", "zone stay mover", "mover stay zone"}));
  mover.layer = 8;  // back on a layer the zone ignores, in place
  Step();
  EXPECT_EQ(Take(), (Lines{"zone exit mover", "mover exit zone"}));
}

// Leaving physics ends a contact silently; coming back starts a new one.
struct LeaveCase {
  const char* name;
  std::function<void(GameObject&)> leave, back;
};

class TriggerLeave : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TriggerLeave, NoExitThenFreshEnter) {
  GameObject& mover = MoverInZone();
  GetParam().leave(mover);
  Step();
  Step();
  EXPECT_EQ(Take(), Lines{});
  EXPECT_EQ(physics().triggerPairCount(), 0u);
  GetParam().back(mover);
  Step();
  EXPECT_EQ(Take(), (Lines{"zone enter mover", "mover enter zone", "zone stay mover", "mover stay zone"}));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerLeave,
    ::testing::Values(
        LeaveCase{"DisableCollider", [](GameObject& o) { o.GetComponent<Collider>()->SetEnabled(false); },
                  [](GameObject& o) { o.GetComponent<Collider>()->SetEnabled(true); }},
        LeaveCase{"HideObject", [](GameObject& o) { o.SetActive(false); }, [](GameObject& o) { o.SetActive(true); }},
        LeaveCase{"HideParent",
                  [](GameObject& o) {
                    GameObject& parent = o.scene().CreateObject("parent");
                    o.transform().SetParent(&parent.transform());
                    parent.SetActive(false);
                  },
                  [](GameObject& o) { o.transform().parent()->gameObject().SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DestroyedObjectEndsContactWithoutExit) {
  GameObject& mover = MoverInZone();
  scene().Destroy(mover);
  scene().ProcessDestroys();
  Step();
  EXPECT_EQ(Take(), Lines{});
  EXPECT_EQ(physics().colliderCount(), 1u);
}

TEST_F(PhysicsTest, OnlyLiveComponentsHearTriggers) {
  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone, true);
  Recorder& off = Listen(zone);
  Listen(zone);
  off.SetEnabled(false);
  GameObject& mover = Object("mover", {0.5f, 0, 0});
  With<SphereCollider>(mover);
  Step();
  EXPECT_EQ(Take(), (Lines{"zone enter mover", "zone stay mover"}));
}

TEST_F(PhysicsTest, EventsFollowColliderCreationOrderExitsFirst) {
  // Zones made in the order c, a, b; the events follow that order, not names or addresses.
  physics().settings.IgnoreLayerCollision(3, 3);
  for (const char* n : {"c", "a", "b"}) {
    GameObject& z = Object(n, {0, 0, 0}, 3);
    With<BoxCollider>(z, true);
    Listen(z);
  }
  GameObject& old = Object("old", {0.2f, 0, 0});
  With<SphereCollider>(old);
  Step();
  Take();
  GameObject& mover = Object("mover", {20, 0, 0});
  With<SphereCollider>(mover);
  mover.transform().localPosition = {0.3f, 0, 0};
  old.transform().localPosition = {20, 0, 0};
  Step();
  EXPECT_EQ(Take(), (Lines{"c exit old", "a exit old", "b exit old", "c enter mover", "a enter mover", "b enter mover",
                           "c stay mover", "a stay mover", "b stay mover"}));
}

// ---- Callbacks that change the world while contacts are being reported -----------------------

TEST_F(PhysicsTest, CallbackDisablingTheOtherSkipsItsRemainingCalls) {
  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone, true);
  Recorder& r = Listen(zone);
  GameObject& mover = Object("mover", {0.5f, 0, 0});
  With<SphereCollider>(mover);
  Listen(mover);
  Listen(zone);  // the zone's second listener comes after the contact ended
  r.onEnter = [](Collider& other) { other.SetEnabled(false); };
  Step();
  Step();
  EXPECT_EQ(Take(), Lines{"zone enter mover"});
}

TEST_F(PhysicsTest, CallbackInStayDisablingItsOwnColliderGivesNoExit) {
  GameObject& zone = Object("zone", {0, 0, 0});
  BoxCollider& box = With<BoxCollider>(zone, true);
  Recorder& r = Listen(zone);
  GameObject& m = Object("m", {0.5f, 0, 0});
  With<SphereCollider>(m);
  Listen(m);
  int stays = 0;
  r.onStay = [&](Collider&) {
    if (++stays == 2) box.SetEnabled(false);
  };
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(Take(), (Lines{"zone enter m", "m enter zone", "zone stay m", "m stay zone", "zone stay m"}));
}

TEST_F(PhysicsTest, CallbackHidingItsOwnObjectEndsAllItsContacts) {
  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone, true);
  Recorder& r = Listen(zone);
  for (const char* n : {"m1", "m2"}) {
    GameObject& m = Object(n, {0.5f, 0, 0});
    With<SphereCollider>(m);
    Listen(m);
  }
  Listen(zone);  // a second listener on the zone hears nothing once the zone is hidden
  r.onEnter = [&](Collider&) { zone.SetActive(false); };
  Step();
  Step();
  EXPECT_EQ(Take(), Lines{"zone enter m1"});
}

TEST_F(PhysicsTest, CallbackDestroyingObjectsIsSafe) {
  // The zone destroys every visitor it meets; destruction is deferred, so the visitors hear
  // this step's calls and then vanish without an exit.
  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone, true);
  Recorder& r = Listen(zone);
  for (const char* n : {"m1", "m2"}) {
    GameObject& m = Object(n, {0.5f, 0, 0});
    With<SphereCollider>(m);
    Listen(m);
  }
  r.onEnter = [&](Collider& other) { scene().Destroy(other.gameObject()); };
  Step();
  EXPECT_EQ(Take(), (Lines{"zone enter m1", "m1 enter zone", "zone enter m2", "m2 enter zone", "zone stay m1",
                           "m1 stay zone", "zone stay m2", "m2 stay zone"}));
  scene().ProcessDestroys();
  Step();
  EXPECT_EQ(Take(), Lines{});
  EXPECT_EQ(physics().colliderCount(), 1u);
}

TEST_F(PhysicsTest, CallbackDestroyingDuringFrameLoopIsSafe) {
  // Same as above through the real frame: the destroy lands at the end of the frame.
  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone, true);
  Recorder& r = Listen(zone);
  GameObject& m = Object("m", {0.5f, 0, 0});
  With<SphereCollider>(m);
  r.onStay = [&](Collider& other) { scene().Destroy(other.gameObject()); };
  for (int i = 0; i < 6; ++i) ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(Take(), (Lines{"zone enter m", "zone stay m"}));
  EXPECT_EQ(scene().objectCount(), 3u);  // templates, assets, zone
}

TEST_F(PhysicsTest, CallbackSpawningMeetsOthersFromTheNextStep) {
  GameObject& tmpl = Template("spawn");
  tmpl.AddComponent<SphereCollider>().isTrigger = true;
  tmpl.AddComponent<Recorder>();

  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone, true);
  Recorder& r = Listen(zone);
  GameObject& m = Object("m", {0.5f, 0, 0});
  With<SphereCollider>(m);
  int spawned = 0;
  // Enough copies to make the collider table grow while the events are delivered.
  r.onEnter = [&](Collider&) {
    for (int i = 0; i < 40; ++i) {
      GameObject& c = scene().Instantiate(tmpl);
      c.transform().localPosition = {0, 0, 0.25f * float(i) - 4.9f};  // copies 16..23 overlap the zone
      ++spawned;
    }
  };
  Step();
  EXPECT_EQ(spawned, 40);
  EXPECT_EQ(Take(), (Lines{"zone enter m", "zone stay m"}));
  r.onEnter = {};
  Step();
  Lines j = Take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "zone enter spawn"), 8);
  EXPECT_EQ(std::count(j.begin(), j.end(), "spawn enter zone"), 8);
  EXPECT_EQ(std::count(j.begin(), j.end(), "zone stay m"), 1);
  EXPECT_EQ(physics().colliderCount(), 42u);
}

TEST_F(PhysicsTest, SpawnedOverlappingCopiesEnterOnTheNextStepOnly) {
  GameObject& tmpl = Template("spawn");
  tmpl.AddComponent<SphereCollider>().isTrigger = true;
  tmpl.AddComponent<Recorder>();
  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone);
  Recorder& r = Listen(zone);
  GameObject& m = Object("m", {0.5f, 0, 0});
  With<SphereCollider>(m, true);
  r.onEnter = [&](Collider&) {
    scene().Instantiate(tmpl);
    r.onEnter = {};  // once
  };
  Step();
  EXPECT_EQ(Take(), (Lines{"zone enter m", "zone stay m"}));
  Step();
  // The copy is the newest collider, so its pairs sort after (zone, m).
  EXPECT_EQ(Take(), (Lines{"zone enter spawn", "spawn enter zone", "spawn enter m", "zone stay m", "zone stay spawn",
                           "spawn stay zone", "spawn stay m"}));
}

TEST_F(PhysicsTest, StillPairsStayAndChangesAreSeen) {
  // Two still triggers overlapping: the pair stands from step to step, and a change of the
  // layer matrix applies once either side changes.
  GameObject& a = Object("a", {0, 0, 0}, 3);
  With<BoxCollider>(a, true);
  Listen(a);
  GameObject& b = Object("b", {0.5f, 0, 0}, 4);
  With<BoxCollider>(b, true);
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Take(), (Lines{"a enter b", "a stay b", "a stay b", "a stay b"}));
  b.GetComponent<BoxCollider>()->size = {2, 2, 2};
  b.transform().localPosition = {3, 0, 0};
  Step();
  EXPECT_EQ(Take(), Lines{"a exit b"});
  b.transform().localPosition = {1, 0, 0};
  Step();
  EXPECT_EQ(Take(), (Lines{"a enter b", "a stay b"}));
  b.layer = 5;
  physics().settings.IgnoreLayerCollision(3, 5);
  Step();
  EXPECT_EQ(Take(), Lines{"a exit b"});
}

TEST_F(PhysicsTest, ChangesUpTheParentChainAndInSettingsAreSeen) {
  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone, true);
  Listen(zone);
  GameObject& grand = Object("grand", {10, 0, 0});
  GameObject& parent = scene().CreateObject("parent", &grand.transform());
  GameObject& ball = scene().CreateObject("ball", &parent.transform());
  SphereCollider& sphere = With<SphereCollider>(ball);
  Step();
  grand.transform().localPosition = {0.8f, 0, 0};  // only the grandparent moves
  Step();
  EXPECT_EQ(Take(), (Lines{"zone enter ball", "zone stay ball"}));
  parent.transform().localScale = {0.2f, 0.2f, 0.2f};  // radius 0.1: clear of the zone
  Step();
  EXPECT_EQ(Take(), Lines{"zone exit ball"});
  sphere.radius = 2.f;  // radius 0.4 again reaches it
  Step();
  EXPECT_EQ(Take(), (Lines{"zone enter ball", "zone stay ball"}));
  parent.transform().SetParent(nullptr, false);  // back at the origin of the world
  ball.transform().localPosition = {20, 0, 0};
  Step();
  EXPECT_EQ(Take(), Lines{"zone exit ball"});
}

// A collider's shape is only redone when its pose version says it or a parent moved; every
// way of moving it into the zone must be seen at the next step, and keeping the world pose
// while reparenting must not look like a move.
struct ChainMove {
  const char* name;
  std::function<void(Transform& grand, Transform& parent, Transform& ball, Transform& hub)> apply;
  bool enters;
};
class ChainMoves : public PhysicsTest, public ::testing::WithParamInterface<ChainMove> {};

TEST_P(ChainMoves, SeenAtTheNextStep) {
  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone, true);
  Listen(zone);
  // ball at (10, 0, 0): grand at (8, 0, 0), parent one unit on, ball one more.
  GameObject& grand = Object("grand", {8, 0, 0});
  GameObject& parent = scene().CreateObject("parent", &grand.transform());
  parent.transform().localPosition = {1, 0, 0};
  GameObject& ball = scene().CreateObject("ball", &parent.transform());
  ball.transform().localPosition = {1, 0, 0};
  With<SphereCollider>(ball);
  GameObject& hub = Object("hub", {-1.5f, 0, 0});  // an empty object beside the zone
  for (int i = 0; i < 2; ++i) Step();
  ASSERT_EQ(Take(), Lines{});
  GetParam().apply(grand.transform(), parent.transform(), ball.transform(), hub.transform());
  Step();
  EXPECT_EQ(Take(), GetParam().enters ? (Lines{"zone enter ball", "zone stay ball"}) : Lines{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChainMoves,
    ::testing::Values(
        ChainMove{"GrandparentMoved", [](Transform& g, Transform&, Transform&, Transform&) { g.localPosition = {-2, 0, 0}; },
                  true},
        ChainMove{"ParentTurned",  // half a turn about y swings the ball from x 10 to x 8
                  [](Transform& g, Transform& p, Transform&, Transform&) {
                    g.localPosition = {-0.5f, 0, 0};  // parent at 0.5, ball at 1.5: clear
                    p.SetLocalEulerAngles({0, 180, 0});   // ball at -0.5: inside
                  },
                  true},
        ChainMove{"GrandparentScaled",  // offsets of 2 shrink to 0.2: the ball at 8.2 then
                  [](Transform& g, Transform&, Transform&, Transform&) {
                    g.localPosition = {0.2f, 0, 0};  // ball at 2.2 until scaled...
                    g.localScale = {0.1f, 0.1f, 0.1f};  // ...then at 0.4, radius 0.05
                  },
                  true},
        ChainMove{"ReparentedKeepingLocal",
                  [](Transform&, Transform&, Transform& b, Transform& h) { b.SetParent(&h, false); }, true},
        ChainMove{"ParentReparentedKeepingLocal",
                  [](Transform&, Transform& p, Transform&, Transform& h) { p.SetParent(&h, false); }, true},
        ChainMove{"ReparentedKeepingWorld",  // the same place in the world: no contact
                  [](Transform&, Transform&, Transform& b, Transform& h) { b.SetParent(&h, true); }, false},
        ChainMove{"MovedWhileDisabled",
                  [](Transform& g, Transform&, Transform& b, Transform&) {
                    b.gameObject().GetComponent<SphereCollider>()->SetEnabled(false);
                    g.localPosition = {-2, 0, 0};
                    b.gameObject().GetComponent<SphereCollider>()->SetEnabled(true);
                  },
                  true},
        ChainMove{"MovedWhileAParentWasHidden",
                  [](Transform& g, Transform& p, Transform&, Transform&) {
                    p.gameObject().SetActive(false);
                    g.localPosition = {-2, 0, 0};
                    p.gameObject().SetActive(true);
                  },
                  true},
        ChainMove{"MovedAwayAndBack",  // changed and restored before the step: still clear
                  [](Transform& g, Transform&, Transform&, Transform&) {
                    g.localPosition = {-2, 0, 0};
                    g.localPosition = {8, 0, 0};
                  },
                  false}),
    [](const ::testing::TestParamInfo<ChainMove>& i) { return std::string(i.param.name); });

// Colliders added or removed between steps, with moves in the same frame: a new collider
// meets others where it stands at the step, a removed one leaves without an exit.
TEST_F(PhysicsTest, CollidersAddedOrRemovedMidFrameMeetOthersWhereTheyStand) {
  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone, true);
  Listen(zone);
  GameObject& late = Object("late", {10, 0, 0});
  Step();
  With<SphereCollider>(late);      // registered far away...
  late.transform().localPosition = {0.5f, 0, 0};  // ...and moved in before the step
  Step();
  EXPECT_EQ(Take(), (Lines{"zone enter late", "zone stay late"}));
  late.GetComponent<SphereCollider>()->SetEnabled(false);  // leaves without an exit
  late.transform().localPosition = {10, 0, 0};
  Step();
  EXPECT_EQ(Take(), Lines{});
  late.GetComponent<SphereCollider>()->SetEnabled(true);  // back, far away: nothing
  Step();
  EXPECT_EQ(Take(), Lines{});
}

// Which colliders hear of a move follows the hierarchy as it is now: a collider moved to
// another parent follows the new one and no longer the old, and two colliders on one object
// both follow it as either comes and goes.
TEST_F(PhysicsTest, MovesReachTheCollidersUnderTheParentOfNow) {
  GameObject& zone = Object("zone", {0, 0, 0});
  With<BoxCollider>(zone, true);
  Listen(zone);
  GameObject& old = Object("old", {10, 0, 0});
  GameObject& hub = Object("hub", {20, 0, 0});
  GameObject& pair = scene().CreateObject("pair", &old.transform());
  SphereCollider& sphere = With<SphereCollider>(pair);
  With<BoxCollider>(pair);
  Step();
  sphere.SetEnabled(false);  // the first of the two leaves
  old.transform().localPosition = {0, 0, 0};
  Step();
  EXPECT_EQ(Take(), (Lines{"zone enter pair", "zone stay pair"}));
  pair.transform().SetParent(&hub.transform(), false);  // to (20, 0, 0)
  Step();
  EXPECT_EQ(Take(), Lines{"zone exit pair"});
  old.transform().localPosition = {-20, 0, 20};  // the old parent no longer carries it
  Step();
  EXPECT_EQ(Take(), Lines{});
  hub.transform().localPosition = {0, 0, 0};
  Step();
  EXPECT_EQ(Take(), (Lines{"zone enter pair", "zone stay pair"}));
  sphere.SetEnabled(true);  // back at the zone, then carried off with the box
  hub.transform().localPosition = {10, 0, 0};
  Step();
  EXPECT_EQ(Take(), Lines{"zone exit pair"});
}

TEST(PhysicsRegistry, ColliderFieldsAreRegistered) {
  auto names = [](const char* cls) {
    std::vector<std::string> out;
    for (const FieldInfo* f : classes::Find(cls)->AllFields()) out.push_back(f->name);
    return out;
  };
  EXPECT_EQ(names("BoxCollider"), (std::vector<std::string>{"center", "isTrigger", "size"}));
  EXPECT_EQ(names("SphereCollider"), (std::vector<std::string>{"center", "isTrigger", "radius"}));
  EXPECT_EQ(names("CapsuleCollider"), (std::vector<std::string>{"center", "isTrigger", "radius", "height", "direction"}));
  EXPECT_EQ(names("CharacterController"), (std::vector<std::string>{"center", "radius", "height", "skinWidth",
                                                                    "stepOffset", "slopeLimit", "minMoveDistance"}));
}

}  // namespace
