// Spline paths, renderer bounds and the simple effects (particles, trails).
#include <gtest/gtest.h>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/view/ParticleEffect.h"
#include "platform/view/Renderer.h"
#include "platform/core/Scene.h"
#include "platform/view/SplinePath.h"
#include "platform/view/TrailRenderer.h"

namespace {

// Each axis is compared with `tol` on its own, so the limit is not on the distance between the
// points. Failures point at these lines, not the caller's, which is why `label` names the check.
void ExpectVec(Vec3 a, Vec3 b, float tol, const std::string& label = "") {
  EXPECT_NEAR(a.x, b.x, tol) << label;
  EXPECT_NEAR(a.y, b.y, tol) << label;
  EXPECT_NEAR(a.z, b.z, tol) << label;
}

// One component serves every case: its points are replaced and evaluated again with no call to
// Rebuild in between.
TEST(SplinePath, EvaluatesByDistanceThroughItsPoints) {
  Context ctx;
  GameObject& o = ctx.scene().CreateObject("Road");
  auto& s = o.AddComponent<SplinePath>();
  struct Case {
    std::vector<Vec3> points;
    float t;
    Vec3 position, direction;
  };
  // In the second case t = 0.2 of a path 10 long is 2 units along, exactly the middle point.
  // Counting by control points would put that point at t = 0.5 instead.
  const Case cases[] = {
      {{{0, 0, 0}, {0, 0, 10}}, 0.5f, {0, 0, 5}, {0, 0, 1}},
      {{{0, 0, 0}, {2, 0, 0}, {10, 0, 0}}, 0.2f, {2, 0, 0}, {1, 0, 0}},  // uneven spacing, still by distance
      {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 0, {0, 0, 0}, {1, 0, 0}},   // leaves along the first chord
      {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 1, {10, 0, 10}, {0, 0, 1}}, // arrives along the last
  };
  for (const Case& c : cases) {
    s.controlPoints = c.points;
    ExpectVec(s.EvaluatePosition(c.t), c.position, 0.05f, "position");
    ExpectVec(s.EvaluateDirection(c.t), c.direction, 0.02f, "direction");
  }
  s.controlPoints = {{0, 0, 0}, {0, 0, 10}};
  EXPECT_NEAR(s.length(), 10, 1e-3f);

  // The corner path is smooth and passes through its middle point.
  s.controlPoints = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
  // 201 samples on a path about 20 long lie about 0.1 apart. If the curve goes through the corner,
  // some sample is within about 0.05 of it, so 0.1 leaves room for the spacing.
  float nearest = 1e9f;
  for (int i = 0; i <= 200; ++i) nearest = std::min(nearest, glm::length(s.EvaluatePosition(i / 200.f) - Vec3(10, 0, 0)));
  EXPECT_LT(nearest, 0.1f);
  // Its length agrees with a fine walk along it, and evenly spaced t are evenly spaced
  // along it.
  float walked = 0;
  // Straight chords between samples can only cut a curve short, never lengthen it. With 1000 of
  // them the loss is small, and 0.5 % covers it.
  for (int i = 1; i <= 1000; ++i) walked += glm::length(s.EvaluatePosition(i / 1000.f) - s.EvaluatePosition((i - 1) / 1000.f));
  EXPECT_NEAR(s.length(), walked, walked * 0.005f);
  // The two straight legs add up to 20, and the rounded curve may differ from that by less than 1.
  EXPECT_GT(s.length(), 19.f);
  EXPECT_LT(s.length(), 21.f);
  // Both steps span a tenth of t, one at the start and one across the corner at the middle. These
  // are straight-line distances, so the 5 % also has to cover the bend.
  float step1 = glm::length(s.EvaluatePosition(0.1f) - s.EvaluatePosition(0.f));
  float step2 = glm::length(s.EvaluatePosition(0.55f) - s.EvaluatePosition(0.45f));
  EXPECT_NEAR(step1, step2, 0.05f * step1);

  // Closed: the end meets the start.
  s.controlPoints = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  // Open, this path would end at its last point, (0, 0, 10). Closed, t = 1 has gone on from there
  // to the first point.
  s.closed = true;
  ExpectVec(s.EvaluatePosition(1), Vec3(0, 0, 0), 1e-3f, "closed end");
}

TEST(SplinePath, FollowsItsObjectAndPicksUpEditedPoints) {
  Context ctx;
  GameObject& o = ctx.scene().CreateObject("Stage");
  auto& s = o.AddComponent<SplinePath>();
  s.controlPoints = {{0, 0, 0}, {0, 0, 10}};
  // Built while the object is still at the origin, so the later checks show that moving, turning
  // and scaling it count without another Rebuild.
  s.Rebuild();
  o.transform().SetPosition(Vec3(5, 0, 0));
  o.transform().SetEulerAngles(Vec3(0, 90, 0));  // local +z becomes world +x
  // The local end (0, 0, 10) turns to (10, 0, 0), and the object's x of 5 makes it 15.
  ExpectVec(s.EvaluatePosition(1), Vec3(15, 0, 0), 1e-3f);
  ExpectVec(s.EvaluateDirection(0), Vec3(1, 0, 0), 1e-3f);
  ExpectVec(s.GetPoint(1), Vec3(15, 0, 0), 1e-3f);
  // Length is measured in world units: 10 local units at scale 2 give 20.
  o.transform().localScale = Vec3(2);
  EXPECT_NEAR(s.length(), 20, 1e-3f);

  // The new end is 20 local units out: doubled to 40, plus the object's 5, gives x = 45.
  s.controlPoints.push_back({0, 0, 20});  // no explicit Rebuild
  ExpectVec(s.EvaluatePosition(1), Vec3(45, 0, 0), 1e-3f);
  EXPECT_NEAR(s.length(), 40, 1e-2f);

  s.controlPoints.clear();
  ExpectVec(s.EvaluatePosition(0.5f), Vec3(5, 0, 0), 1e-5f, "no points: the object's position");
}

TEST(RendererBounds, WorldBoxFollowsPositionRotationScaleAndCentre) {
  Context ctx;
  GameObject& parent = ctx.scene().CreateObject("Parent");
  GameObject& o = ctx.scene().CreateObject("Box", &parent.transform());
  auto& r = o.AddComponent<Renderer>();
  // `size` is the full box while extents are half of it: (2, 4, 6) gives (1, 2, 3).
  r.size = Vec3(2, 4, 6);
  o.transform().SetPosition(Vec3(1, 2, 3));
  Bounds b = r.bounds();
  ExpectVec(b.center, Vec3(1, 2, 3), 1e-5f);
  ExpectVec(b.extents, Vec3(1, 2, 3), 1e-5f);

  // A quarter turn about y swaps the x and z extents and leaves y alone.
  o.transform().SetEulerAngles(Vec3(0, 90, 0));
  ExpectVec(r.bounds().extents, Vec3(3, 2, 1), 1e-4f, "turned a quarter about y");
  parent.transform().localScale = Vec3(2);
  // The centre is a local offset, so the parent's scale of 2 turns 1 unit up into 2 in the world.
  // The turn about y does not affect it.
  r.center = Vec3(0, 1, 0);
  b = r.bounds();
  ExpectVec(b.extents, Vec3(6, 4, 2), 1e-4f, "scaled by the parent");
  ExpectVec(b.center, parent.transform().TransformPoint(o.transform().localPosition) + Vec3(0, 2, 0), 1e-4f, "centre offset");

  r.SetMaterialColor(Color{1, 0, 0, 1});
  EXPECT_EQ(r.materialColor(), (Color{1, 0, 0, 1}));
}

TEST(Effects, ParticlesPlayOnlyWhenShownAndTrailsClear) {
  Context ctx;
  GameObject& o = ctx.scene().CreateObject("Confetti");
  auto& p = o.AddComponent<ParticleEffect>();
  // Half a second is 30 frames at this step; the 31 run below leave one over for rounding in the
  // summed time.
  p.duration = 0.5f;
  o.SetActive(false);
  p.Play();
  EXPECT_FALSE(p.isPlaying()) << "a hidden effect does not play";
  o.SetActive(true);
  p.Play();
  EXPECT_TRUE(p.isPlaying());
  for (int i = 0; i < 31; ++i) ctx.RunFrame(1 / 60.f);
  EXPECT_FALSE(p.isPlaying()) << "a burst ends by itself";
  p.loop = true;
  p.Play();
  // 60 frames are twice the duration, so only looping can keep it playing.
  for (int i = 0; i < 60; ++i) ctx.RunFrame(1 / 60.f);
  EXPECT_TRUE(p.isPlaying());
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
  p.Play();
  o.SetActive(false);
  EXPECT_FALSE(p.isPlaying()) << "hiding stops it";
  // The three plays that started count: the burst, the loop and the one after Stop. The call made
  // while hidden does not.
  EXPECT_EQ(p.playCount(), 3u);

  GameObject& mover = ctx.scene().CreateObject("Note");
  auto& trail = mover.AddComponent<TrailRenderer>();
  // A tenth of a second is six frames, so none of the five points laid below is old enough to fade
  // yet.
  trail.time = 0.1f;
  for (int i = 0; i < 5; ++i) {
    mover.transform().SetPosition(Vec3(float(i), 0, 0));
    ctx.RunFrame(1 / 60.f);
  }
  EXPECT_EQ(trail.points().size(), 5u);
  trail.Clear();
  EXPECT_TRUE(trail.points().empty());
  ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(trail.points().size(), 1u) << "standing still adds one point, then nothing";
  // 12 frames are 0.2 s, twice the trail's time, so the point seen above has had time to expire.
  for (int i = 0; i < 12; ++i) ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(trail.points().size(), 1u) << "old points fade out, the current one is re-laid";
}

}  // namespace
