// Easings and keyframed curves: values against closed forms, editing, and the record form
// content uses to set curves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/schedule/AnimationCurve.h"
#include "platform/schedule/Ease.h"
#include "platform/core/FieldCodec.h"

namespace {

// One row of the endpoint and midpoint test. The name goes into SCOPED_TRACE, so a failing check
// says which easing it belongs to.
struct EaseCase {
  Ease ease;
  const char* name;
  float mid;  // value at t = 0.5
};

TEST(Ease, EndpointsAndMidpoints) {
  // Feeds the two Back rows. InBack at 0.5 is 0.25 * (2.70158 * 0.5 - 1.70158), about -0.0877, and
  // OutBack is its mirror, about 1.0877.
  const float s = 1.70158f;
  const EaseCase cases[] = {
      {Ease::Linear, "Linear", 0.5f},
      {Ease::InQuad, "InQuad", 0.25f},
      {Ease::OutQuad, "OutQuad", 0.75f},
      {Ease::InOutQuad, "InOutQuad", 0.5f},
      {Ease::InSine, "InSine", 1 - std::sqrt(0.5f)},
      {Ease::OutSine, "OutSine", std::sqrt(0.5f)},
      {Ease::InOutSine, "InOutSine", 0.5f},
      {Ease::InCirc, "InCirc", 1 - std::sqrt(0.75f)},
      {Ease::OutCirc, "OutCirc", std::sqrt(0.75f)},
      {Ease::InBack, "InBack", 0.25f * ((s + 1) * 0.5f - s)},         // dips below 0
      {Ease::OutBack, "OutBack", 1 + 0.25f * ((s + 1) * -0.5f + s)},  // overshoots 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(ease::Evaluate(c.ease, 0.f), 0.f, 1e-6f);
    EXPECT_NEAR(ease::Evaluate(c.ease, 1.f), 1.f, 1e-6f);
    EXPECT_NEAR(ease::Evaluate(c.ease, 0.5f), c.mid, 1e-5f);
  }
  EXPECT_LT(ease::Evaluate(Ease::InBack, 0.5f), 0.f);
  EXPECT_GT(ease::Evaluate(Ease::OutBack, 0.5f), 1.f);
  // Tweens given no SetEase depend on this: the scale tween in TweenTest.cpp expects to be 0.75 of
  // the way at half time.
  EXPECT_EQ(ease::kDefault, Ease::OutQuad);
}

// Keys are written as time, value, in tangent, out tangent, and the tangents may be left off. The
// smoothstep row at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
TEST(AnimationCurve, HermiteEvaluation) {
  // As an out tangent, infinity turns the segment into a step: at 0.9 the curve still holds the
  // first key's 4 instead of blending towards 8.
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    AnimationCurve curve;
    float time, value;
  };
  const Case cases[] = {
      {"line before start holds", AnimationCurve::Linear(0, 0, 1, 2), -1.f, 0.f},
      {"line quarter", AnimationCurve::Linear(0, 0, 1, 2), 0.25f, 0.5f},
      {"line end", AnimationCurve::Linear(0, 0, 1, 2), 1.f, 2.f},
      {"line after end holds", AnimationCurve::Linear(0, 0, 1, 2), 5.f, 2.f},
      {"flat tangents: smoothstep", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
      {"flat tangents: middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
      // v0 0, slope 2 out, v1 1, slope 0 in, at s = 0.5: 0.125 * 2 + 0.5 * 1.
      {"out tangent", AnimationCurve({{0, 0, 0, 2}, {1, 1, 0, 0}}), 0.5f, 0.75f},
      // Tangents scale with the segment's length: slope 1 over a 2 s segment is a straight line.
      {"long segment", AnimationCurve({{0, 0, 1, 1}, {2, 2, 1, 1}}), 0.5f, 0.5f},
      {"second of three segments", AnimationCurve({{0, 0}, {1, 1}, {2, 3}, {3, 0}}), 1.5f, 2.f},
      {"stepped", AnimationCurve({{0, 4, 0, inf}, {1, 8, 0, 0}}), 0.9f, 4.f},
      {"single key", AnimationCurve({{0.5f, 3}}), 0.f, 3.f},
      {"no keys", AnimationCurve(), 0.5f, 0.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.curve.Evaluate(c.time), c.value, 1e-5f);
  }
}

TEST(AnimationCurve, EditingKeepsKeysSortedAndCopiesAreIndependent) {
  AnimationCurve curve({{1, 10}, {0, 0}, {2, 20}});
  ASSERT_EQ(curve.length(), 3u);
  EXPECT_EQ(curve[0].time, 0.f);  // sorted on construction
  EXPECT_EQ(curve[2].time, 2.f);

  // The flight-arc pattern: take the keys, change one, write it back.
  AnimationCurve copy = curve;
  // This is a copy of the key, so changing it leaves the curve alone until MoveKey writes it back.
  Keyframe k = copy[1];
  k.value = -4;
  // MoveKey returns the index the key ends up at, which callers need because a new time can change
  // its place.
  EXPECT_EQ(copy.MoveKey(1, k), 1);
  EXPECT_EQ(copy[1].value, -4.f);
  EXPECT_EQ(curve[1].value, 10.f);  // the original is untouched

  // The times become 0, 5, 2 and sort to 0, 2, 5, so the key moves from index 1 to index 2.
  k.time = 5;  // moving a key past the others re-sorts it
  EXPECT_EQ(copy.MoveKey(1, k), 2);
  EXPECT_EQ(copy[2].time, 5.f);
  // Index 7 is outside the three keys. The call reports -1 and adds nothing, as the length check
  // below confirms.
  EXPECT_EQ(copy.MoveKey(7, k), -1);

  // Among the times 0, 2, 5 the new key lands at index 1. Removing index 0 then leaves 1.5, 2, 5.
  EXPECT_EQ(copy.AddKey(1.5f, 1), 1);
  copy.RemoveKey(0);
  EXPECT_EQ(copy.length(), 3u);
  EXPECT_EQ(copy[0].time, 1.5f);
  // The duration is the last key's time, not the distance from the first key, which would be 3.5.
  EXPECT_EQ(copy.duration(), 5.f);

  std::vector<Keyframe> keys = curve.keys;
  keys[0].value = 9;
  curve.SetKeys(keys);
  // Time -1 lies before the first key, so the curve holds that key's value, now 9.
  EXPECT_EQ(curve.Evaluate(-1), 9.f);
}

TEST(AnimationCurve, IsARecordContentCanSet) {
  const TypeDesc* type = TypeOf<AnimationCurve>();
  ASSERT_EQ(type->kind, FieldKind::Record);
  EXPECT_EQ(type->name, "AnimationCurve");

  AnimationCurve curve;
  fields::Decoder decoder;
  auto json = nlohmann::json::parse(R"({"keys": [
      {"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
      {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}]})");
  ASSERT_TRUE(decoder.Decode(*type, &curve, json)) << (decoder.errors.empty() ? "" : decoder.errors[0].message);
  EXPECT_NEAR(curve.Evaluate(0.25f), 0.15625f, 1e-6f);

  // Encoding the decoded curve again shows that values and tangents survive the round trip under
  // the same field names.
  nlohmann::json back = fields::Encode(*type, &curve);
  EXPECT_EQ(back["keys"][1]["value"], 1.0);
  EXPECT_EQ(back["keys"][1]["inTangent"], 0.0);

  auto bad = nlohmann::json::parse(R"({"keys": [{"time": "soon"}]})");
  fields::Decoder strict;
  EXPECT_FALSE(strict.Decode(*type, &curve, bad));
  ASSERT_FALSE(strict.errors.empty());
  // The error path has to name the list, the index and the field, so that a content author can
  // find the bad value.
  EXPECT_NE(strict.errors[0].path.find("keys/0/time"), std::string::npos) << strict.errors[0].path;
}

}  // namespace
