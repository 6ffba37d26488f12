// Numbers and sizes that used to wrap, overflow or recurse: the strict JSON check, the
// field decoder's ranges, the saturating balance and bounded navigation searches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/base/Log.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "support/ExpectError.h"
#include "ui/CurrencyController.h"

namespace {

using nlohmann::json;

TEST(StrictJson, RefusesWhatTheParserWouldSilentlyAccept) {
  struct Case {
    std::string text;
    const char* error;  // empty: accepted
    // Where the error is, with list items counted from 0. An empty path is not compared.
    const char* path;
  };
  // The two bracket cases sit on either side of the depth limit: 64 nested lists pass and 65 are
  // refused. In the nested duplicate, the object is the second item of "x", hence /x/1/k.
  const Case cases[] = {
      {R"({"a": 1, "b": [1, 2.5, "x", null, true]})", "", ""},
      {R"({"a": 1, "a": 2})", "duplicate key \"a\"", "/a"},
      {R"({"x": [0, {"k": 1, "k": 1}]})", "duplicate key \"k\"", "/x/1/k"},
      {R"({"a": {"b": 1}, "c": {"b": 2}})", "", ""},  // the same key in two objects is fine
      {R"({"n": 18446744073709551615})", "", ""},     // fits 64 bits (the decoder then bounds it)
      {R"({"n": 18446744073709551616})", "does not fit in 64 bits", "/n"},
      {R"({"n": [1, -99999999999999999999]})", "does not fit in 64 bits", "/n/1"},
      {R"({"f": 1e308})", "", ""},
      {std::string(64, '[') + std::string(64, ']'), "", ""},
      {std::string(65, '[') + std::string(65, ']'), "nested deeper than 64 levels", ""},
      {R"({"a": )", "invalid JSON", ""},
  };
  for (const Case& c : cases) {
    // The trace is cut because the nested cases run to 128 characters and more.
    SCOPED_TRACE(c.text.substr(0, 60));
    std::string error, path;
    bool ok = fields::CheckJsonText(c.text, error, path);
    EXPECT_EQ(ok, std::string(c.error).empty()) << error;
    if (ok) continue;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    if (c.path[0]) {
      EXPECT_EQ(path, c.path);
    }
  }
  // A scene-sized list passes; the bound on elements is the caller's.
  std::string many = "[" + std::string(20000 * 2 - 1, ',') + "]";
  // The text starts as 39999 commas in brackets. Overwriting every odd position gives 20000 zeros
  // with 19999 commas between them, a valid list.
  for (size_t i = 1; i < many.size() - 1; i += 2) many[i] = '0';
  std::string error, path;
  EXPECT_TRUE(fields::CheckJsonText(many, error, path)) << error;
  fields::JsonLimits small;
  small.maxListLength = 100;
  EXPECT_FALSE(fields::CheckJsonText(many, error, path, small));
  // Items 0 to 99 fill the limit of 100, so the first one too many is at index 100.
  EXPECT_EQ(path, "/100");
}

TEST(FieldDecoder, NumbersOutOfTheirFieldsRangeAreRefused) {
  struct Case {
    const char* text;
    FieldKind kind;
    bool ok;
  };
  // Most cases sit at or just past an edge: 2147483647 is the largest int32, and 3.4e38 is just
  // below the largest float. 3.0 passes as an Int because it has no fraction.
  const Case cases[] = {
      {"2147483647", FieldKind::Int, true},
      {"2147483648", FieldKind::Int, false},
      {"18446744073709551615", FieldKind::Int, false},  // used to read back as -1
      {"-2147483649", FieldKind::Int, false},
      {"3.0", FieldKind::Int, true},
      {"3.4e38", FieldKind::Float, true},
      {"1e39", FieldKind::Float, false},  // infinity as a float
      {"-1e300", FieldKind::Float, false},
      {"[1, 2, 1e39]", FieldKind::Vec3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    json v = json::parse(c.text);
    fields::Decoder d;
    int32_t i = 7;
    float f = 7;
    Vec3 v3(7);
    // Only the variable matching the kind is decoded into. The others keep their 7, so the checks
    // below can run for every refused case.
    bool ok = c.kind == FieldKind::Int     ? d.Decode(*TypeOf<int32_t>(), &i, v)
              : c.kind == FieldKind::Float ? d.Decode(*TypeOf<float>(), &f, v)
                                           : d.Decode(*TypeOf<Vec3>(), &v3, v);
    EXPECT_EQ(ok, c.ok);
    if (!ok) {
      EXPECT_EQ(i, 7);  // a refused value leaves the field alone
      EXPECT_EQ(f, 7);
      // This is the component given as 1e39. It only has to stay finite; nothing here requires x
      // and y to keep their 7.
      EXPECT_TRUE(std::isfinite(v3.z));
      ASSERT_FALSE(d.errors.empty());
      EXPECT_NE(d.errors[0].message.find("range"), std::string::npos) << d.errors[0].message;
    }
  }
  // A list a save or content could use to ask for millions of elements.
  std::vector<int32_t> list;
  fields::Decoder d;
  // The limit is inclusive: a list of exactly kMaxListLength items is decoded in full, and one
  // more item is refused.
  EXPECT_TRUE(d.Decode(*TypeOf<std::vector<int32_t>>(), &list, json(std::vector<int>(fields::kMaxListLength, 1))));
  EXPECT_EQ(list.size(), fields::kMaxListLength);
  // Emptied first, so that an empty list after the refusal shows nothing was written.
  list.clear();
  EXPECT_FALSE(d.Decode(*TypeOf<std::vector<int32_t>>(), &list, json(std::vector<int>(fields::kMaxListLength + 1, 1))));
  EXPECT_TRUE(list.empty());  // refused before anything was sized
}

TEST(Currency, TheBalanceSaturatesInsteadOfWrapping) {
  Context ctx;
  // A reference to the balance itself, so assigning to it sets up each case and reading it shows
  // the result.
  int32_t& money = UI::CurrencyController::currencyAmount();
  money = std::numeric_limits<int32_t>::max() - 5;
  UI::CurrencyController::AddToBalance(10);
  EXPECT_EQ(money, std::numeric_limits<int32_t>::max());
  // The 5 that went over the maximum are lost, not remembered: taking 10 away starts from the
  // maximum itself.
  UI::CurrencyController::AddToBalance(-10);
  EXPECT_EQ(money, std::numeric_limits<int32_t>::max() - 10);
  money = std::numeric_limits<int32_t>::min() + 1;
  // The true sum is -2147483647 - 2147483647 = -4294967294, far below the int32 range, so the
  // balance stops at the minimum.
  UI::CurrencyController::AddToBalance(-int64_t(std::numeric_limits<int32_t>::max()));
  EXPECT_EQ(money, std::numeric_limits<int32_t>::min());
}

TEST(NavigationLimits, FarAndNonFinitePointsAnswerAtOnceAndBadSettingsBuildNothing) {
  Context ctx;
  // Capture must be on before the bad settings are tried, because their messages are looked up in
  // the log.
  ctx.log().StartCapture();
  Navigation& nav = ctx.navigation();
  GameObject& o = ctx.scene().CreateObject("Floor");
  auto& floor = o.AddComponent<NavMeshSurface>();
  floor.size = Vec3(10, 0, 10);
  // The path and sampling checks below need this first, valid build, so the test stops here if it
  // fails.
  ASSERT_TRUE(nav.UpdateNav());

  NavPath path;
  // Far off the floor (a bug sent it to 1e30), the path starts from the nearest edge.
  EXPECT_EQ(nav.CalculatePath(Vec3(1e30f, 0, 0), Vec3(0, 0, 0), path), NavPathStatus::Complete);
  ASSERT_FALSE(path.corners.empty());
  // The floor reaches from -5 to 5 on x, so a start at its nearest edge is about 5. The extra 0.5
  // is tolerance.
  EXPECT_LT(std::fabs(path.corners.front().x), 5.5f);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(nav.CalculatePath(Vec3(nan, 0, 0), Vec3(0), path), NavPathStatus::Invalid);
  // One non-finite coordinate is enough to refuse the request, on any axis and at either end of
  // the path.
  EXPECT_EQ(nav.CalculatePath(Vec3(0), Vec3(0, inf, 0), path), NavPathStatus::Invalid);
  Vec3 hit;
  // The largest float is still a finite radius and finds the floor, while a NaN radius or point
  // finds nothing.
  EXPECT_TRUE(nav.SamplePosition(Vec3(3, 0, 3), std::numeric_limits<float>::max(), hit));
  EXPECT_FALSE(nav.SamplePosition(Vec3(3, 0, 3), nan, hit));
  EXPECT_FALSE(nav.SamplePosition(Vec3(nan, 0, 3), 1, hit));

  struct Bad {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*spoil)(NavMeshSurface&);
    const char* says;
  };
  // Each entry spoils one thing and names a fragment of the expected message. The last floor is
  // 9000 wide, which reaches only 4500 from the centre and so passes the distance check, but at
  // 0.05 per cell it needs 180000 cells a side and fails on tiles.
  const Bad bad[] = {
      {"cell size 0", [](NavMeshSurface& s) { s.settings.cellSize = 0; }, "cellSize 0 is out of range"},
      {"tiny cells", [](NavMeshSurface& s) { s.settings.cellSize = 1e-6f; }, "cellSize"},
      {"NaN height", [](NavMeshSurface& s) { s.settings.cellHeight = std::numeric_limits<float>::quiet_NaN(); }, "cellHeight"},
      {"huge floor", [](NavMeshSurface& s) { s.size = Vec3(1e9f, 0, 10); }, "reaches past 10000 units"},
      // Both crashed the voxeliser (a grid 0 cells wide).
      {"no floor at all", [](NavMeshSurface& s) { s.size = Vec3(0, 0, 0); }, "has any floor area"},
      {"squashed to nothing", [](NavMeshSurface& s) { s.transform().localScale = Vec3(0, 1, 1); }, "has any floor area"},
      {"a sliver", [](NavMeshSurface& s) { s.size = Vec3(0.001f, 0, 10); }, "less than one cell wide"},
      {"too many tiles", [](NavMeshSurface& s) { s.size = Vec3(9000, 0, 9000); s.settings.cellSize = 0.05f; }, "tiles, more than"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // All cases share one floor, so what a case may spoil is put back after it. Otherwise the next
    // build could fail for the previous case's reason.
    Vec3 size = floor.size;
    NavMeshBuildSettings settings = floor.settings;
    b.spoil(floor);
    // Has to exist before UpdateNav, which logs the error it announces.
    ExpectError announced(b.says);
    EXPECT_FALSE(nav.UpdateNav());
    EXPECT_TRUE(ctx.log().Contains(b.says));
    floor.size = size;
    floor.settings = settings;
    floor.transform().localScale = Vec3(1);
  }
}

}  // namespace
