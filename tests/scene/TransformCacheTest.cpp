// The cached world pose: it must always be the pose computed afresh, bit for bit, whatever
// moved (the Transform, a parent far up, a new parent), and it must stand while nothing did.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/base/Random.h"
#include "../support/ExpectError.h"

namespace {

// The pose from the local values alone, written out here the way the engine always did it:
// points level by level to the root, rotations root first, scales multiplied down.
Vec3 FreshPosition(const Transform& t) {
  return t.parent() ? t.parent()->TransformPoint(t.localPosition) : Vec3(t.localPosition);
}
Quat FreshRotation(const Transform& t) {
  return t.parent() ? FreshRotation(*t.parent()) * Quat(t.localRotation) : Quat(t.localRotation);
}
Vec3 FreshScale(const Transform& t) { return t.parent() ? FreshScale(*t.parent()) * t.localScale : Vec3(t.localScale); }

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A world point into the local space, level by level from the root, each level's rotation
// and scale undone afresh.
Vec3 FreshInverse(const Transform& t, const Vec3& world) {
  Vec3 inParent = t.parent() ? FreshInverse(*t.parent(), world) : world;
  Vec3 v = glm::inverse(Quat(t.localRotation)) * (inParent - Vec3(t.localPosition));
  auto safe = [](float s) { return std::abs(s) < 1e-9f ? 1e-9f : s; };
  return Vec3(v.x / safe(t.localScale.x), v.y / safe(t.localScale.y), v.z / safe(t.localScale.z));
}

void ExpectFresh(const Transform& t) {
  EXPECT_TRUE(SameBits(t.position(), FreshPosition(t))) << t.gameObject().Path();
  EXPECT_TRUE(SameBits(t.rotation(), FreshRotation(t))) << t.gameObject().Path();
  EXPECT_TRUE(SameBits(t.lossyScale(), FreshScale(t))) << t.gameObject().Path();
  // The kept inverses (the local one behind InverseTransformPoint, the world rotation's
  // behind SetRotation) are those of the values now.
  const Vec3 probe(0.3f, -2.5f, 7.25f);
  EXPECT_TRUE(SameBits(t.InverseTransformPoint(probe), FreshInverse(t, probe))) << t.gameObject().Path();
  EXPECT_TRUE(SameBits(t.inverseRotation(), glm::inverse(FreshRotation(t)))) << t.gameObject().Path();
}

class TransformCache : public ::testing::Test {
 public:  // the change cases below reach the objects
  Context ctx;
  Scene& scene = ctx.scene();
  // grand / parent / child, and a second root "other"; every pose read once so it is cached.
  Transform& grand = Make("grand", nullptr, {1, 2, 3}, {0, 30, 0}, {2, 2, 2});
  Transform& parent = Make("parent", &grand, {0, 1, 4}, {10, 0, 5}, {1, 0.5f, 1});
  Transform& child = Make("child", &parent, {3, 0, -1}, {0, 0, 45}, {1, 1, 3});
  Transform& other = Make("other", nullptr, {-5, 0, 2}, {0, -60, 0}, {0.5f, 0.5f, 0.5f});

  Transform& Make(const char* name, Transform* under, Vec3 p, Vec3 euler, Vec3 s) {
    Transform& t = scene.CreateObject(name, under).transform();
    t.localPosition = p;
    t.SetLocalEulerAngles(euler);
    t.localScale = s;
    (void)t.position();
    return t;
  }
};

struct Change {
  const char* name;
  std::function<void(TransformCache&)> apply;
};

class TransformCacheChanges : public TransformCache, public ::testing::WithParamInterface<Change> {};

// Every way the pose of "child" can change; after each, all four Transforms read as fresh.
TEST_P(TransformCacheChanges, EveryChangeIsSeenBelowIt) {
  const Vec3 before = child.position();
  GetParam().apply(*this);
  for (Transform* t : {&grand, &parent, &child, &other}) ExpectFresh(*t);
  EXPECT_FALSE(SameBits(child.position(), before)) << "the change did not move the child: a weak case";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransformCacheChanges,
    ::testing::Values(
        Change{"OwnPosition", [](TransformCache& f) { f.child.localPosition = Vec3(0, 7, 0); }},
        Change{"GrandparentPosition", [](TransformCache& f) { f.grand.localPosition += Vec3(0.25f, 0, 0); }},
        Change{"GrandparentRotation", [](TransformCache& f) { f.grand.SetLocalEulerAngles(Vec3(0, 75, 0)); }},
        Change{"ParentScale", [](TransformCache& f) { f.parent.localScale *= 3.f; }},
        Change{"WorldSetters", [](TransformCache& f) { f.parent.SetPosition(Vec3(9, 9, 9)); }},
        Change{"ReparentKeepingLocal", [](TransformCache& f) { f.child.SetParent(&f.other, false); }},
        Change{"ParentReparented", [](TransformCache& f) { f.parent.SetParent(&f.other, false); }},
        Change{"ToTheRoot", [](TransformCache& f) { f.child.SetParent(nullptr, false); }},
        Change{"ThroughTheFieldRegistry",  // as content, copies and the simulator's --set write
               [](TransformCache& f) {
                 const FieldInfo* field = Transform::StaticClass().FindField("localScale");
                 *static_cast<Vec3*>(field->access(static_cast<Component*>(&f.grand))) = Vec3(0.5f, 4, 1);
               }},
        Change{"RawWriteThenMoved",
               [](TransformCache& f) {
                 f.parent.localPosition.y = 40;  // one axis: unheard until told
                 f.parent.Moved();
               }}),
    [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

// The rotation version moves exactly when the world rotation's bits do: a move, or a turn
// to the same rotation, leaves it; a turn anywhere above moves it.
TEST_F(TransformCache, RotationVersionMovesExactlyWhenTheWorldRotationDoes) {
  struct Step {
    const char* label;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"the parent moved", [&] { parent.localPosition += Vec3(1, 0, 0); }},
      {"the grandparent scaled", [&] { grand.localScale = Vec3(3, 3, 3); }},
      {"its own rotation assigned again", [&] { child.localRotation = Quat(child.localRotation); }},
      {"the world rotation set to what it is", [&] { child.SetRotation(child.rotation()); }},
      {"the grandparent turned", [&] { grand.SetLocalEulerAngles(Vec3(0, 31, 0)); }},
      {"it turned", [&] { child.SetLocalEulerAngles(Vec3(5, 0, 45)); }},
      {"it moved to another parent", [&] { child.SetParent(&other, false); }},
  };
  for (const Step& step : steps) {
    const uint64_t v = child.rotationVersion();
    const Quat before = child.rotation();
    step.change();
    const bool turned = !SameBits(FreshRotation(child), before);
    EXPECT_EQ(child.rotationVersion() != v, turned) << step.label;
    ExpectFresh(child);
  }
}

// Many reads between two changes walk no parents; the first change anywhere after them,
// however far up, is seen by the next read below it.
TEST_F(TransformCache, APoseFoundUpToDateStandsOnlyUntilTheNextChange) {
  for (int i = 0; i < 3; ++i) ExpectFresh(child);
  grand.localPosition = Vec3(-1, 5, 2);
  ExpectFresh(child);
  other.localRotation = Quat(glm::angleAxis(1.f, Vec3(0, 1, 0)));  // elsewhere: a change all the same
  parent.localScale = Vec3(2, 1, 1);
  ExpectFresh(child);
  ExpectFresh(other);
}

TEST_F(TransformCache, PoseVersionMovesOnlyWhenThePoseIsRedone) {
  const uint64_t v = child.poseVersion();
  other.localPosition = Vec3(50, 0, 0);   // another root
  child.localPosition = child.localPosition;  // the same value: no change
  parent.SetSiblingIndex(0);  // order among siblings is no pose
  EXPECT_EQ(child.poseVersion(), v);
  grand.localRotation = Quat(glm::angleAxis(0.3f, Vec3(1, 0, 0)));
  const uint64_t moved = child.poseVersion();
  EXPECT_NE(moved, v);
  EXPECT_EQ(child.poseVersion(), moved);  // read again, nothing moved
  // Reparenting with the world pose kept still redoes it (new parent, new local values).
  child.SetParent(&other, true);
  EXPECT_NE(child.poseVersion(), moved);
  ExpectFresh(child);
}

// A point through a chain, every level's sums written out in full: the reference for a
// level at the identity, which the engine passes through without them.
Vec3 FullSums(const Transform& t, Vec3 p) {
  for (const Transform* l = &t; l; l = l->parent())
    p = Vec3(l->localPosition) + Quat(l->localRotation) * (Vec3(l->localScale) * p);
  return p;
}

TEST(TransformPoints, ThroughLevelsAtTheIdentityAPointComesOutAsTheFullSumsGiveIt) {
  Context ctx;
  Scene& scene = ctx.scene();
  Transform& floor = scene.CreateObject("Floor").transform();  // identity, as holders are
  Transform& pads = scene.CreateObject("Pads", &floor).transform();
  Transform& pad = scene.CreateObject("Pad", &pads).transform();
  pad.localPosition = Vec3(2, -0.f, 3);
  Transform& turned = scene.CreateObject("Turned", &pads).transform();
  turned.SetLocalEulerAngles(Vec3(0, 90, 0));
  const float inf = std::numeric_limits<float>::infinity();
  const Vec3 points[] = {{0, 0, 0},      {-0.f, -0.f, -0.f}, {-0.f, 1, -0.f},  {1e-40f, -1e-40f, 3},
                         {1e30f, -7, 0}, {-2.5f, 0, -0.f},   {inf, 0, 1},      {0, std::nanf(""), -0.f}};
  for (const Transform* t : {&floor, &pads, &pad, &turned})
    for (const Vec3& p : points) {
      const Vec3 got = t->TransformPoint(p), want = FullSums(*t, p);
      EXPECT_TRUE(SameBits(got, want)) << t->gameObject().Path() << " (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
  // And back: every mix of signed zeros, tiny and plain values, infinities and NaN comes
  // into each local space as the sums written out give it: bit for bit, but for which NaN
  // comes out where two meet (the compiler may order an addition's operands either way).
  auto same = [](const Vec3& a, const Vec3& b) {
    for (int i = 0; i < 3; ++i)
      if (std::isnan(a[i]) ? !std::isnan(b[i]) : !SameBits(a[i], b[i])) return false;
    return true;
  };
  const float values[] = {0.f, -0.f, 1e-40f, -3.5f, inf, std::nanf("")};
  for (const Transform* t : {&floor, &pads, &pad, &turned})
    for (float x : values)
      for (float y : values)
        for (float z : values) {
          const Vec3 p(x, y, z);
          EXPECT_TRUE(same(t->InverseTransformPoint(p), FreshInverse(*t, p)))
              << t->gameObject().Path() << " (" << x << ", " << y << ", " << z << ")";
        }
  // A level that leaves the identity by a signed zero takes the full sums again.
  pads.localPosition = Vec3(-0.f, 0, 0);
  for (const Vec3& p : points) EXPECT_TRUE(SameBits(pad.TransformPoint(p), FullSums(pad, p)));
}

// Random edits over a chain deeper than any walk keeps on its stack: after each, every level
// reads bit for bit as computed afresh.
TEST_F(TransformCache, RandomEditsOfADeepChainStayFresh) {
  std::vector<Transform*> chain{&grand};
  for (int i = 0; i < 20; ++i)
    chain.push_back(&Make("level", chain.back(), {0.5f, 0.1f * float(i), -0.2f}, {3, 11, 1}, {1.05f, 0.97f, 1}));
  Random rng(7);
  for (int round = 0; round < 200; ++round) {
    Transform& t = *chain[size_t(rng.Range(0, int(chain.size())))];
    switch (rng.Range(0, 3)) {
      case 0: t.localPosition = Vec3(rng.Range(-2.f, 2.f), rng.Range(-2.f, 2.f), rng.Range(-2.f, 2.f)); break;
      case 1: t.SetLocalEulerAngles(Vec3(rng.Range(0.f, 360.f), rng.Range(0.f, 360.f), 0)); break;
      default: t.localScale = Vec3(rng.Range(0.5f, 1.5f)); break;
    }
    const Transform& probe = *chain[size_t(rng.Range(0, int(chain.size())))];
    ExpectFresh(probe);
  }
  for (Transform* t : chain) ExpectFresh(*t);
}

// A local value written past its Transform leaves a stale pose; debug builds say so on the
// next read, naming the object, and carry on with the fresh pose.
TEST_F(TransformCache, AnUnheardWriteIsReportedInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check runs in debug builds";
#else
  parent.localPosition.x = 100;
  {
    ExpectError e("transform of 'grand/parent/child' changed without being told");
    (void)child.position();
  }
  ExpectFresh(child);
#endif
}

}  // namespace
