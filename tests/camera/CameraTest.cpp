// Projection, and the camera rig: picking by priority, blends, interruptions, framing, noise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/view/Camera.h"
#include "platform/view/CameraBrain.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/core/Scene.h"
#include "platform/view/PoseWatch.h"
#include "platform/view/VirtualCamera.h"

namespace {

void ExpectVec(Vec3 a, Vec3 b, float tol, const std::string& label = "") {
  EXPECT_NEAR(a.x, b.x, tol) << label;
  EXPECT_NEAR(a.y, b.y, tol) << label;
  EXPECT_NEAR(a.z, b.z, tol) << label;
}

// The expected centre of (360, 640) stands for a 720 by 1280 screen, with y counted upwards from
// the bottom edge and z holding the distance in front of the camera.
TEST(CameraProjection, WorldToScreenPointOnAPortraitScreen) {
  Context ctx;
  GameObject& o = ctx.scene().CreateObject("Camera");
  Camera& cam = o.AddComponent<Camera>();
  cam.fieldOfView = 60;
  // The field of view is the vertical one: 10 * tan(30°) is about 5.77 units from the centre to
  // the top edge. The half width follows from the screen's shape, 5.77 * 720 / 1280, or about
  // 3.25.
  const float half = 10 * std::tan(30 * math::kDeg2Rad);  // half the view height at 10 units
  struct Case {
    Vec3 world, screen;
  };
  // In the last case the view at 20 units is twice as high as at 10, so half / 2 is a quarter of
  // the way to the top edge: 640 * 0.25 = 160 pixels above the centre.
  const Case cases[] = {
      {{0, 0, 10}, {360, 640, 10}},
      {{0, half, 10}, {360, 1280, 10}},                // top edge
      {{half * 720 / 1280, -half, 10}, {720, 0, 10}},  // bottom-right corner
      {{0, half / 2, 20}, {360, 640 + 160, 20}},       // further away: closer to the centre
  };
  for (const Case& c : cases) ExpectVec(cam.WorldToScreenPoint(c.world), c.screen, 1e-2f);
  EXPECT_LT(cam.WorldToScreenPoint(Vec3(0, 0, -5)).z, 0) << "behind the camera";
  ExpectVec(cam.WorldToScreenPoint(Vec3(0, half, 10), Vec2(1080, 1920)), Vec3(540, 1920, 10), 1e-2f, "explicit screen");

  // A camera above and behind, looking at the origin, sees it in the middle; rays go back
  // through the points they came from.
  o.transform().SetPosition(Vec3(0, 10, -10));
  o.transform().LookAt(Vec3(0, 0, 0));
  // The depth is the straight distance to the origin, sqrt(10² + 10²), because the camera looks
  // right at it.
  ExpectVec(cam.WorldToScreenPoint(Vec3(0, 0, 0)), Vec3(360, 640, std::sqrt(200.f)), 1e-2f);
  // Every point on the ray must project to the pixel it was cast from, so the distance of 7 is
  // arbitrary.
  Camera::Ray ray = cam.ScreenPointToRay(Vec2(100, 200));
  Vec3 p = ray.origin + ray.direction * 7.f;
  Vec3 back = cam.WorldToScreenPoint(p);
  EXPECT_NEAR(back.x, 100, 1e-2f);
  EXPECT_NEAR(back.y, 200, 1e-2f);
  EXPECT_EQ(Camera::main(), &cam);
}

// Three virtual cameras along x and a brain on the output camera.
struct RigFixture {
  // The context owns the scene and its components; the pointers below just refer to them and hold
  // good for as long as the fixture lives.
  Context ctx;
  CameraBrain* brain = nullptr;
  Camera* output = nullptr;
  VirtualCamera *a = nullptr, *b = nullptr, *c = nullptr;

  // The linear curve makes each expected position a plain fraction of the way. The one frame at
  // the end lets the brain settle on A, so a priority changed by a test starts a blend from A
  // instead of being the first pick, which is a cut.
  RigFixture() {
    GameObject& out = ctx.scene().CreateObject("Main Camera");
    out.tag = "MainCamera";
    output = &out.AddComponent<Camera>();
    brain = &out.AddComponent<CameraBrain>();
    brain->blendCurve = CameraBrain::BlendCurve::Linear;
    a = Make("A", Vec3(0, 0, 0), 10);
    b = Make("B", Vec3(10, 0, 0), 5);
    c = Make("C", Vec3(0, 10, 0), 1);
    Run(1);
  }
  VirtualCamera* Make(const char* name, Vec3 at, int priority) {
    GameObject& o = ctx.scene().CreateObject(name);
    o.transform().SetPosition(at);
    auto& v = o.AddComponent<VirtualCamera>();
    v.priority = priority;
    return &v;
  }
  // The fixed step makes 60 frames one second, so with the default blend time a frame count
  // divided by 60 is the share of the blend that has passed.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) ctx.RunFrame(1 / 60.f);
  }
  // This reads the output camera, which the brain moves, and not one of the virtual cameras.
  Vec3 Shown() const { return output->transform().position(); }
};

TEST(CameraRig, ShowsTheHighestPriorityAndBlendsToANewOne) {
  RigFixture f;
  EXPECT_EQ(f.brain->activeVirtualCamera(), f.a);
  ExpectVec(f.Shown(), Vec3(0, 0, 0), 1e-5f, "the first camera is a cut");

  f.b->priority = 20;
  f.Run(30);  // half of the default 1 s
  EXPECT_EQ(f.brain->activeVirtualCamera(), f.b);
  EXPECT_TRUE(f.brain->isBlending());
  ExpectVec(f.Shown(), Vec3(5, 0, 0), 1e-3f, "midway");
  f.Run(30);
  ExpectVec(f.Shown(), Vec3(10, 0, 0), 1e-4f, "arrived");
  EXPECT_FALSE(f.brain->isBlending());

  // The eased curve is slower at the ends and meets the linear one halfway.
  f.brain->blendCurve = CameraBrain::BlendCurve::EaseInOut;
  f.b->priority = 0;  // back to A
  f.Run(15);
  // The view goes from x = 10 back to 0. After a quarter of the time a linear blend would have
  // covered 2.5 units, so the eased one must have covered less than 2.4.
  EXPECT_LT(10 - f.Shown().x, 2.5f - 0.1f);
  f.Run(15);
  EXPECT_NEAR(f.Shown().x, 5, 1e-3f);
}

TEST(CameraRig, AHigherCameraInterruptingABlendBlendsOnFromWhereTheViewIs) {
  RigFixture f;
  f.b->priority = 20;
  f.Run(15);  // a quarter of the way to B
  ExpectVec(f.Shown(), Vec3(2.5f, 0, 0), 1e-3f);
  f.c->priority = 30;
  f.Run(30);
  EXPECT_EQ(f.brain->activeVirtualCamera(), f.c);
  // The blend starts at the interrupted view (2.5, 0, 0), and halfway to C at (0, 10, 0) is (1.25,
  // 5, 0). Starting from B instead would give (5, 5, 0), and starting from A (0, 5, 0).
  ExpectVec(f.Shown(), Vec3(1.25f, 5, 0), 1e-3f, "halfway from the interrupted view to C");
  f.Run(30);
  ExpectVec(f.Shown(), Vec3(0, 10, 0), 1e-4f);
}

TEST(CameraRig, BlendTimeZeroCutsAndHiddenCamerasAreSkipped) {
  RigFixture f;
  f.brain->defaultBlendTime = 0;
  f.b->priority = 20;
  f.Run(1);
  ExpectVec(f.Shown(), Vec3(10, 0, 0), 1e-5f);
  // B keeps its priority of 20, so it is the inactive object alone that takes it out of the
  // choice.
  f.b->gameObject().SetActive(false);
  f.Run(1);
  EXPECT_EQ(f.brain->activeVirtualCamera(), f.a);
  // Equal priorities: the camera enabled last wins.
  f.c->priority = 10;
  f.c->gameObject().SetActive(false);
  f.c->gameObject().SetActive(true);
  f.Run(1);
  EXPECT_EQ(f.brain->activeVirtualCamera(), f.c);
}

TEST(CameraRig, RotationAndFieldOfViewBlendToo) {
  RigFixture f;
  // B is put where A stands, so that just the turn and the field of view differ between them.
  f.b->transform().SetPosition(Vec3(0, 0, 0));
  f.b->transform().SetEulerAngles(Vec3(0, 90, 0));  // facing +x
  f.b->fieldOfView = 40;
  f.a->fieldOfView = 60;
  f.b->priority = 20;
  f.Run(30);
  // Halfway between facing +z and facing +x is 45°, the direction (1, 0, 1); the field of view is
  // likewise midway between 60 and 40.
  ExpectVec(f.output->transform().forward(), glm::normalize(Vec3(1, 0, 1)), 1e-3f);
  EXPECT_NEAR(f.output->fieldOfView, 50, 1e-3f);
}

TEST(CameraRig, FollowAndLookAtFrameTheTargetAndNoiseShakesOnlyTheOutput) {
  RigFixture f;
  GameObject& player = f.ctx.scene().CreateObject("Player");
  player.transform().SetPosition(Vec3(3, 0, 4));
  f.a->follow = &player.transform();
  f.a->lookAt = &player.transform();
  f.a->followOffset = Vec3(0, 8, -6);
  f.Run(1);
  // The player's position plus the offset: (3, 0, 4) + (0, 8, -6). One frame is enough to get
  // there, as the follow has no lag.
  ExpectVec(f.Shown(), Vec3(3, 8, -2), 1e-4f);
  Vec3 onScreen = f.output->WorldToScreenPoint(player.transform().position());
  EXPECT_NEAR(onScreen.x, 360, 1e-2f);
  EXPECT_NEAR(onScreen.y, 640, 1e-2f);

  player.transform().SetPosition(Vec3(-2, 0, 1));
  f.Run(1);
  ExpectVec(f.Shown(), Vec3(-2, 8, -5), 1e-4f, "follows every frame");

  Quat calm = f.output->transform().rotation();
  f.a->noiseAmplitudeGain = 2;
  float largest = 0;
  for (int i = 0; i < 30; ++i) {
    f.Run(1);
    // This is the angle between the calm rotation and the current one. The largest of 30 frames is
    // kept because the noise may pass close to zero in a single frame.
    largest = std::max(largest, glm::angle(glm::inverse(calm) * f.output->transform().rotation()) * math::kRad2Deg);
    ExpectVec(f.Shown(), Vec3(-2, 8, -5), 1e-4f, "noise turns, never moves");
  }
  // The lower bound shows that there is a shake at all, the upper one that it stays a small one.
  EXPECT_GT(largest, 0.3f);
  EXPECT_LT(largest, 5.f);
  EXPECT_NEAR(glm::angle(glm::inverse(calm) * f.a->transform().rotation()), 0, 1e-4f) << "the virtual camera itself is calm";
  f.a->noiseAmplitudeGain = 0;
  f.Run(1);
  EXPECT_NEAR(glm::angle(glm::inverse(calm) * f.output->transform().rotation()), 0, 1e-4f);
}

// A virtual camera keeps its pose while nothing it comes from moves. Whatever moves, it must
// pose exactly as a camera posing for the first time would (one made afresh each step, at
// the same place with the same settings).
TEST(CameraRig, AKeptPoseFollowsEveryMoveOfWhatItComesFrom) {
  Context ctx;
  Scene& s = ctx.scene();
  GameObject& holder = s.CreateObject("Holder");
  // The target sits under a holder so that a change in a parent, which leaves the target's own
  // local values alone, must be noticed as well.
  GameObject& target = s.CreateObject("Target", &holder.transform());
  target.transform().localPosition = Vec3(1, 0, 2);
  GameObject& other = s.CreateObject("Other");
  other.transform().SetPosition(Vec3(-4, 1, 3));
  GameObject& rig = s.CreateObject("Rig");
  GameObject& cam = s.CreateObject("Kept", &rig.transform());
  auto& kept = cam.AddComponent<VirtualCamera>();
  kept.follow = &target.transform();
  kept.lookAt = &other.transform();
  kept.followOffset = Vec3(0, 6, -5);

  struct Step {
    const char* label;
    std::function<void()> change;
  };
  // The changes add up, since no step undoes an earlier one. Scaling the holder counts as a move
  // because it doubles the target's distance from it.
  const std::vector<Step> steps = {
      {"nothing moved", [] {}},
      {"the target's holder moved", [&] { holder.transform().localPosition += Vec3(2, 0, -1); }},
      {"the target's holder turned", [&] { holder.transform().SetEulerAngles(Vec3(0, 35, 0)); }},
      {"the target's holder scaled", [&] { holder.transform().localScale = Vec3(2, 2, 2); }},
      {"the look-at target moved", [&] { other.transform().localPosition += Vec3(0.5f, 0, 0); }},
      {"the rig above the camera turned", [&] { rig.transform().SetEulerAngles(Vec3(0, -20, 0)); }},
      {"the camera moved by hand", [&] { cam.transform().localPosition += Vec3(0, 0, 1); }},
      {"the follow offset changed", [&] { kept.followOffset.y = 9; }},
      {"the look-at offset changed", [&] { kept.lookAtOffset = Vec3(0, 1, 0); }},
      {"another target to follow", [&] { kept.follow = &other.transform(); }},
      {"no target to follow", [&] { kept.follow = Ref<Transform>(); }},
  };
  for (const Step& step : steps) {
    step.change();
    // The fresh camera shares the parent and the local pose of the kept one, as a camera's own
    // transform matters too, for instance once it has no target to follow.
    GameObject& freshObject = s.CreateObject("Fresh", &rig.transform());
    freshObject.transform().localPosition = cam.transform().localPosition;
    freshObject.transform().localRotation = cam.transform().localRotation;
    auto& fresh = freshObject.AddComponent<VirtualCamera>();
    fresh.follow = kept.follow;
    fresh.lookAt = kept.lookAt;
    fresh.followOffset = kept.followOffset;
    fresh.lookAtOffset = kept.lookAtOffset;
    // Both are posed for the same time, and the results are compared exactly, without a tolerance.
    const VirtualCamera::Pose a = kept.UpdatePose(1.0), b = fresh.UpdatePose(1.0);
    EXPECT_EQ(a.position, b.position) << step.label;
    EXPECT_EQ(a.rotation, b.rotation) << step.label;
    EXPECT_EQ(cam.transform().localPosition, freshObject.transform().localPosition) << step.label;
    s.Destroy(freshObject);
    ctx.RunFrame(1 / 60.f);
  }
}

// What a camera or a label kept stands exactly while the pose it came from would come out
// the same: a watch that says unchanged has every bit of the pose as kept, and a move or a
// turn anywhere above is seen. A rotation watch ignores moves and scaling.
TEST(PoseWatch, AKeptPoseHoldsOnlyWhileItWouldComeOutTheSame) {
  Context ctx;
  Scene& s = ctx.scene();
  Transform& root = s.CreateObject("Root").transform();
  Transform& mid = s.CreateObject("Mid", &root).transform();
  Transform& leaf = s.CreateObject("Leaf", &mid).transform();
  Transform& other = s.CreateObject("Other").transform();
  mid.localPosition = Vec3(1, 0, 2);
  leaf.SetLocalEulerAngles(Vec3(0, 40, 0));

  struct Step {
    const char* label;
    std::function<void()> change;
    // Here moves means any change to the full pose, scale included, while turns means a change of
    // rotation. Scaling the middle counts as a move although the leaf, at the middle's origin,
    // stays in place.
    bool moves, turns;
  };
  const std::vector<Step> steps = {
      {"nothing", [] {}, false, false},
      {"the same values assigned again", [&] { mid.localPosition = Vec3(mid.localPosition); }, false, false},
      {"something else moved and turned", [&] { other.localPosition = Vec3(3, 0, 0); other.SetEulerAngles(Vec3(0, 70, 0)); }, false, false},
      {"the root moved", [&] { root.localPosition += Vec3(0, 0, 1); }, true, false},
      {"the middle scaled", [&] { mid.localScale = Vec3(2, 2, 2); }, true, false},
      {"the root turned", [&] { root.SetEulerAngles(Vec3(0, 15, 0)); }, true, true},
      {"it turned itself", [&] { leaf.localRotation = math::Euler(Vec3(10, 0, 0)); }, true, true},
      {"its middle (which never turned) taken away", [&] { leaf.SetParent(&root, false); }, true, false},
      {"moved under another that turned", [&] { leaf.SetParent(&other, false); }, true, true},
  };
  // Comparing raw bytes is stricter than comparing floats, where 0 and -0 are equal.
  auto bits = [](const Transform& t) {
    std::vector<unsigned char> out(sizeof(Vec3) * 2 + sizeof(Quat));
    const Vec3 p = t.position(), sc = t.lossyScale();
    const Quat r = t.rotation();
    std::memcpy(out.data(), &p, sizeof p);
    std::memcpy(out.data() + sizeof p, &sc, sizeof sc);
    std::memcpy(out.data() + 2 * sizeof p, &r, sizeof r);
    return out;
  };
  PoseWatch full, turning(PoseWatch::Parts::Rotation);
  for (const Step& step : steps) {
    // Both watches are set again before each change, so a step is judged on its own change and not
    // on what earlier steps left behind.
    full.Keep(&leaf);
    turning.Keep(&leaf);
    const std::vector<unsigned char> before = bits(leaf);
    const Quat rotationBefore = leaf.rotation();
    step.change();
    EXPECT_EQ(full.Unchanged(&leaf), !step.moves) << step.label;
    EXPECT_EQ(turning.Unchanged(&leaf), !step.turns) << step.label;
    // A claim of unchanged is checked against the real pose and not just against the table above.
    if (full.Unchanged(&leaf)) {
      EXPECT_EQ(bits(leaf), before) << step.label;
    }
    const Quat r = leaf.rotation();
    // The rotation watch is held to both directions: it must say unchanged exactly when the
    // rotation's bytes are the same.
    EXPECT_EQ(turning.Unchanged(&leaf), std::memcmp(&r, &rotationBefore, sizeof r) == 0) << step.label;
    EXPECT_FALSE(full.Unchanged(&other)) << "another Transform is never the one kept";
  }
  // Null can be kept like any Transform and then counts as unchanged. After Forget even null does
  // not match, so keeping null and keeping nothing are different states.
  full.Keep(nullptr);
  EXPECT_TRUE(full.Unchanged(nullptr));
  EXPECT_FALSE(full.Unchanged(&leaf));
  full.Forget();
  EXPECT_FALSE(full.Unchanged(nullptr));
}

}  // namespace
