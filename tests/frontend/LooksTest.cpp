// What the front-end decides before drawing: who wears what, where a board at the edge of
// the screen goes, and how far the view backs off to show the next goal.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>

#include "app/CameraFraming.h"
#include "app/FigureDrawer.h"
#include "app/Outfit.h"
#include "app/PropDrawer.h"
#include "app/UiDrawer.h"
#include "building/BuildableArea.h"
#include "building/BuildableAreaSave.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/view/Animator.h"
#include "sim/GameBoot.h"

namespace {

float Distance(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

bool SameOutfit(const Outfit& a, const Outfit& b) {
  return a.hair == b.hair && Distance(a.skin, b.skin) == 0 && Distance(a.shirt, b.shirt) == 0 &&
         Distance(a.trousers, b.trousers) == 0 && Distance(a.hairColor, b.hairColor) == 0;
}

TEST(Outfit, CustomersFromDifferentSeedsDifferAndOneSeedAlwaysDressesAlike) {
  // Neighbouring seeds are what the pool hands out (consecutive object indices).
  for (uint32_t seed : {0u, 1u, 7u, 41u, 1000u}) {
    Outfit a = Outfit::ForCustomer(seed), b = Outfit::ForCustomer(seed + 1);
    EXPECT_FALSE(SameOutfit(a, b)) << "seeds " << seed << " and " << seed + 1 << " dress alike";
    EXPECT_TRUE(SameOutfit(a, Outfit::ForCustomer(seed))) << "seed " << seed << " changed clothes";
    EXPECT_EQ(a.role, Outfit::Role::Customer);
  }
  // A crowd: forty customers show many shirts and hair styles, and shirt and trousers
  // never share a colour, so the halves of a figure stay apart.
  std::set<std::tuple<float, float, float>> shirts;
  std::set<int> hair;
  for (uint32_t seed = 100; seed < 140; ++seed) {
    Outfit o = Outfit::ForCustomer(seed);
    shirts.insert({o.shirt.r, o.shirt.g, o.shirt.b});
    hair.insert(int(o.hair));
    EXPECT_GT(Distance(o.shirt, o.trousers), 0.15f) << "seed " << seed;
  }
  EXPECT_GE(shirts.size(), 8u);
  EXPECT_GE(hair.size(), 4u);
}

TEST(Outfit, StaffWearTheirContentColourAndThePlayerStandsApart) {
  const Color white{0.95f, 0.95f, 0.95f, 1}, navy{0.1f, 0.15f, 0.4f, 1}, orange{1, 0.3f, 0.1f, 1};
  Outfit bartender = Outfit::ForStaff(Outfit::Role::Bartender, white, 3);
  EXPECT_EQ(bartender.role, Outfit::Role::Bartender);
  EXPECT_EQ(Distance(bartender.shirt, white), 0);
  // The role's piece contrasts with the uniform, light or dark.
  EXPECT_GT(Distance(bartender.accent, white), 1.5f);
  EXPECT_GT(Distance(Outfit::ForStaff(Outfit::Role::Waiter, navy, 3).accent, navy), 1.5f);

  Outfit player = Outfit::ForPlayer(orange);
  EXPECT_EQ(player.role, Outfit::Role::Player);
  EXPECT_EQ(Distance(player.shirt, orange), 0);
  for (uint32_t seed = 0; seed < 200; ++seed)
    EXPECT_GT(Distance(Outfit::ForCustomer(seed).shirt, orange), 0.3f) << "customer " << seed << " dresses as the player";
}

TEST(BoardShift, BoardsAtTheEdgeSlideInAndOthersStay) {
  const ImVec2 view(720, 1280);
  const float margin = 8;
  struct Case {
    const char* what;
    ImVec2 lo, hi;
    ImVec2 shift;
  } cases[] = {
      {"inside", {100, 100}, {200, 160}, {0, 0}},
      {"cut by the top", {100, -30}, {200, 30}, {0, 38}},
      {"just above the top", {100, -90}, {200, -30}, {0, 98}},
      {"far above: its owner is out of view", {100, -400}, {200, -340}, {0, 0}},
      {"cut by the left", {-40, 500}, {60, 560}, {48, 0}},
      {"cut by the right", {680, 500}, {780, 560}, {-68, 0}},
      {"cut by the bottom stays", {100, 1250}, {200, 1310}, {0, 0}},
      {"top-left corner", {-20, -10}, {80, 50}, {28, 18}},
  };
  for (const Case& c : cases) {
    ImVec2 s = UiDrawer::BoardShift(c.lo, c.hi, view, margin);
    EXPECT_FLOAT_EQ(s.x, c.shift.x) << c.what;
    EXPECT_FLOAT_EQ(s.y, c.shift.y) << c.what;
  }
  // Under the money counter's band (120 high) a board slides below it, not under it.
  EXPECT_FLOAT_EQ(UiDrawer::BoardShift({100, 60}, {200, 120}, view, margin, 120).y, 68.f);
  EXPECT_FLOAT_EQ(UiDrawer::BoardShift({100, 200}, {200, 260}, view, margin, 120).y, 0.f);
}

TEST(CameraFraming, PullBackBringsEveryPointInsideTheView) {
  // The game camera's kind of shot: high and behind, looking down at the player.
  const Vec3 eye(0, 17, -11.5f), target(0, 0, 0), up(0, 1, 0);
  const Vec3 forward = glm::normalize(target - eye);
  const float fov = 60, aspect = 720.f / 1280.f, margin = 0.82f;
  const Vec3 near[] = {Vec3(0, 1, 0), Vec3(1, 0, 1)};
  EXPECT_FLOAT_EQ(CameraFraming::PullBack(eye, forward, up, fov, aspect, near, 2, margin), 0.f);

  const Vec3 goals[] = {Vec3(0, 1, 0), Vec3(9, 0, 6), Vec3(-8, 2.6f, -4)};
  for (const Vec3& goal : goals) {
    Vec3 pts[2] = {Vec3(0, 1, 0), goal};
    float pull = CameraFraming::PullBack(eye, forward, up, fov, aspect, pts, 2, margin);
    // Measured again from the pulled-back eye, nothing more is needed: both are in view.
    Vec3 back = eye - forward * pull;
    EXPECT_NEAR(CameraFraming::PullBack(back, forward, up, fov, aspect, pts, 2, margin), 0.f, 1e-3f)
        << goal.x << "," << goal.z;
  }
  Vec3 wide[2] = {Vec3(0, 1, 0), Vec3(9, 0, 6)};
  EXPECT_GT(CameraFraming::PullBack(eye, forward, up, fov, aspect, wide, 2, margin), 1.f);
}

// The pad that is open on the club's first screen (not yet built, shown).
BuildableArea* OpenPad(Context& ctx) {
  for (GameObject* root : ctx.scene().roots())
    for (BuildableArea* pad : root->GetComponentsInChildren<BuildableArea>())
      if (!pad->isCreated() && pad->gameObject().activeInHierarchy()) return pad;
  return nullptr;
}

TEST(PadRing, APartlyPaidPadFillsItsRingToThePaidShareAgainAfterARestart) {
  namespace fs = std::filesystem;
  const fs::path db = fs::temp_directory_path() / ("nc_ring_" + std::to_string(::getpid()) + ".db");
  auto clean = [&] {
    for (const char* suffix : {"", "-wal", "-shm", ".lock", ".log", ".analytics.jsonl"}) fs::remove(db.string() + suffix);
  };
  clean();
  ContextOptions options;
  options.savePath = db.string();
  std::string path;
  int32_t full = 0, left = 0;
  {
    Context ctx(options);
    ASSERT_TRUE(BootGame(ctx, std::string(NC_SOURCE_DIR) + "/content"));
    for (int i = 0; i < 5; ++i) ctx.RunFrame(1.f / 60.f);
    BuildableArea* pad = OpenPad(ctx);
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(pad->buildableAreaSave.Get(), nullptr);
    path = pad->gameObject().Path();
    full = pad->RemainingPrice();
    ASSERT_GE(full, 4) << "the first pad's price is too small to pay a share of";
    EXPECT_EQ(pad->buildableAreaSave->FullPrice(), full);
    EXPECT_FLOAT_EQ(PropDrawer::PaidFraction(*pad), 0.f);
    // A visit pays a quarter of the price, then the game ends (the pad saves on quitting).
    int32_t pay = full / 4;
    for (auto& line : pad->buildableAreaSave->requestedItems) {
      int32_t take = std::min(pay, line.needed);
      line.needed -= take;
      pay -= take;
    }
    left = pad->RemainingPrice();
    EXPECT_NEAR(PropDrawer::PaidFraction(*pad), 1.f - float(left) / float(full), 1e-4f);
    ctx.Quit();
  }
  {
    Context ctx(options);
    ASSERT_TRUE(BootGame(ctx, std::string(NC_SOURCE_DIR) + "/content"));
    for (int i = 0; i < 5; ++i) ctx.RunFrame(1.f / 60.f);
    BuildableArea* pad = OpenPad(ctx);
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(pad->gameObject().Path(), path);
    ASSERT_EQ(pad->RemainingPrice(), left) << "the paid share was not restored";
    // The ring starts where the last run left it, not empty.
    EXPECT_EQ(pad->buildableAreaSave->FullPrice(), full);
    EXPECT_NEAR(PropDrawer::PaidFraction(*pad), 1.f - float(left) / float(full), 1e-4f);
    EXPECT_GT(PropDrawer::PaidFraction(*pad), 0.2f);
    ctx.Quit();
  }
  clean();
}

TEST(FigurePose, TheAnimatorsIdleVariationIsReadAndAnIdleStepIsNoDance) {
  using T = AnimatorParameter::Type;
  struct Case {
    const char* state;
    T type;
    float value;  // of "IdleVariant"; below 0: the animator has no such parameter
    int variant;
    bool dances;
  } cases[] = {
      {"Idle", T::Float, 0, 0, false},           {"IdleBreathe", T::Float, 0.2f, 0, false},
      {"IdleDanceStep", T::Float, 1, 1, false},  {"IdleLookAround", T::Float, 2, 2, false},
      {"IdleLookAround", T::Int, 2, 2, false},   {"Idle", T::Float, 7, 2, false},
      {"Dance", T::Float, -1, -1, true},         {"Idle", T::Bool, 1, -1, false},
  };
  for (const Case& c : cases) {
    Context ctx;
    ctx.scene().BeginBatch();
    Animator& a = ctx.scene().CreateObject("Waiter").AddComponent<Animator>();
    a.parameters = {{"MoveSpeed", T::Float}};
    if (c.value >= 0) a.parameters.push_back({"IdleVariant", c.type});
    a.states = {{"Idle", 1, 1, true, {}}, {c.state, 1, 1, true, {}}};
    ctx.scene().EndBatch();
    ASSERT_TRUE(a.Play(c.state));
    if (c.type == T::Float && c.value >= 0) a.SetFloat("IdleVariant", c.value);
    if (c.type == T::Int) a.SetInteger("IdleVariant", int32_t(c.value));
    if (c.type == T::Bool) a.SetBool("IdleVariant", true);
    FigureDrawer::Pose p = FigureDrawer::PoseOf(&a);
    EXPECT_EQ(p.idleVariant, c.variant) << c.state << " " << c.value;
    EXPECT_EQ(p.dance > 0, c.dances) << c.state;
    EXPECT_EQ(p.walk, 0.f) << c.state;
  }
}

}  // namespace
