// Touch tracking, swipes, the joystick's visibility and the player's walk.
#include <gtest/gtest.h>

#include <cmath>

#include "collectables/ClubFixture.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/input/Input.h"
#include "platform/core/Transform.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/base/Time.h"
#include "platform/view/Animator.h"
#include "player/InputHandler.h"
#include "player/PlayerAnimationController.h"

using namespace club;
using Phase = Input::TouchPhase;

namespace {
// Extends the club fixture with a joystick and an input handler, so that touches and stick axes
// can drive the player through real frames. Touch tests feed Input and read InputHandler's static
// accessors; movement tests set the stick's axes and watch the player's transform and its speed
// event. Input is read once a frame, so a test sets it first, then runs frames, then checks. The
// stick must be active and the player controller started again after the handler exists, which the
// constructor takes care of.
struct Rig : Club {
  Rig() {
    Scene& s = ctx.scene();
    s.BeginBatch();
    GameObject& stickObj = s.CreateObject("Joystick");
    stick = &stickObj.AddComponent<FixedJoystick>();
    input = &s.CreateObject("Input").AddComponent<InputHandler>();
    input->joystick = stick;
    s.EndBatch();
    // The handler gets its first frame before the stick is switched on by hand, so its start-up
    // cannot undo that switch afterwards.
    Frame();
    stickObj.SetActive(true);  // gameplay shows it; tests drive it directly
    playerController->Start();  // picks the stick up from the handler
  }
  FixedJoystick* stick = nullptr;
  InputHandler* input = nullptr;
};
}  // namespace

TEST(InputHandler, FirstTouchDeltasAndRelease) {
  Rig r;
  Input& in = r.ctx.input();
  in.FeedTouch(0, Phase::Began, Vec2(100, 100));
  r.Frame();
  EXPECT_TRUE(InputHandler::GetMouseButtonDown());
  // On the first frame of a touch there is no earlier position to subtract, so the delta is zero
  // instead of a jump from the origin to (100, 100).
  EXPECT_EQ(InputHandler::DeltaMousePosition(), Vec2(0));
  in.FeedTouch(1, Phase::Began, Vec2(500, 500));  // a second finger does not count
  in.FeedTouch(0, Phase::Moved, Vec2(130, 90));
  r.Frame();
  // Measured from the first finger's last position: 130 - 100 = 30 and 90 - 100 = -10. The second
  // finger, landing in the same frame, must not shift it.
  EXPECT_EQ(InputHandler::DeltaMousePosition(), Vec2(30, -10));
  in.FeedTouch(1, Phase::Ended, Vec2(500, 500));
  r.Frame();  // held still
  EXPECT_EQ(InputHandler::DeltaMousePosition(), Vec2(0));
  in.FeedTouch(0, Phase::Ended, Vec2(140, 90));
  r.Frame();
  EXPECT_TRUE(InputHandler::GetMouseButtonUp());
  EXPECT_EQ(InputHandler::DeltaMousePosition(), Vec2(10, 0));  // the release frame still moves
  r.Frame();
  EXPECT_EQ(InputHandler::DeltaMousePosition(), Vec2(0));
  // With no finger down the position reads as zero, not as the last point touched, so callers that
  // need the last point have to keep it themselves.
  EXPECT_EQ(InputHandler::GetMousePosition(), Vec3(0));
}

TEST(InputHandler, SwipeDirections) {
  struct Case {
    Vec2 from, to;
    InputHandler::SwipeDirection swipe, horizontal;
  };
  using S = InputHandler::SwipeDirection;
  // With a threshold of 50 the first case moves 60 across and 80 down: horizontal wins although
  // the vertical travel is longer. In the second, 10 across is too little, so Down is reported and
  // the horizontal query gives None. The last moves up by 51, just enough, while the 50 of the
  // third is not.
  const Case cases[] = {
      {{200, 200}, {260, 120}, S::Right, S::Right},  // diagonal past both: horizontal first
      {{200, 200}, {210, 120}, S::Down, S::None},
      {{200, 200}, {150, 200}, S::None, S::None},    // exactly the threshold: no swipe
      {{200, 200}, {140, 260}, S::Left, S::Left},
      {{200, 200}, {200, 251}, S::Up, S::None},
  };
  for (const Case& c : cases) {
    // A fresh rig for each case, because the finger is never lifted and would otherwise still be
    // down when the next case begins.
    Rig r;
    r.ctx.input().FeedTouch(0, Phase::Began, c.from);
    r.Frame();
    // A single move carries the whole travel, so the distance tested is simply to minus from.
    r.ctx.input().FeedTouch(0, Phase::Moved, c.to);
    r.Frame();
    EXPECT_EQ(InputHandler::GetSwipeDirection(50), c.swipe);
    EXPECT_EQ(InputHandler::GetHorizontalSwipeDirection(50), c.horizontal);
  }
}

// Headings run clockwise from straight up on the stick, in degrees from 0 up to 360. A plain
// arctangent would give -90 for full left; the expected 270 shows that negative angles are
// wrapped.
TEST(PlayerController, HeadingOfTheStick) {
  EXPECT_NEAR(PlayerController::HeadingOf(0, 1), 0, 1e-3);
  EXPECT_NEAR(PlayerController::HeadingOf(1, 0), 90, 1e-3);
  EXPECT_NEAR(PlayerController::HeadingOf(0, -1), 180, 1e-3);
  EXPECT_NEAR(PlayerController::HeadingOf(-1, 0), 270, 1e-3);
  EXPECT_NEAR(PlayerController::HeadingOf(1, 1), 45, 1e-3);
}

TEST(PlayerController, WalksWhereItFacesAndTurnsGradually) {
  Rig r;
  r.Frame(30);  // settle on the ground
  Vec3 start = r.player->transform().position();
  std::vector<float> speeds;
  r.playerController->OnMoveSpeedChanged.Subscribe([&](float v) { speeds.push_back(v); });
  r.stick->SetAxes(Vec2(0, 1));
  r.Seconds(1);
  Vec3 p = r.player->transform().position();
  // The tolerance of 0.05 is about three frames of walking, at 1/60 per frame.
  EXPECT_NEAR(p.z - start.z, 1.f, 0.05f);  // moveSpeed 1, full deflection
  EXPECT_NEAR(p.x, start.x, 1e-3f);
  EXPECT_FLOAT_EQ(speeds.back(), 1.f);
  // Full left: the heading swings towards 270 over several frames, tracing an arc.
  r.stick->SetAxes(Vec2(-1, 0));
  r.Frame(3);
  float yaw = r.player->transform().eulerAngles().y;
  // Going from 0 to 270 the short way means 90 degrees backwards through 360. After three frames
  // the yaw lies between 300 and 359, so the turn has begun, is not finished, and did not take the
  // long way round.
  EXPECT_GT(yaw, 300.f);
  EXPECT_LT(yaw, 359.f);
  r.Seconds(2);
  EXPECT_NEAR(r.player->transform().eulerAngles().y, 270.f, 1.f);
  // The target is exact from the start; only the transform's yaw is smoothed towards it, hence the
  // 1 degree tolerance above and none here.
  EXPECT_EQ(r.playerController->targetAngle(), 270.f);
}

TEST(PlayerController, ReleasedMidStepStandsAndKeepsHeading) {
  Rig r;
  r.Frame(30);
  r.stick->SetAxes(Vec2(1, 0));
  r.Seconds(0.5f);
  float heading = r.playerController->targetAngle();
  r.stick->SetAxes(Vec2(0));
  // One frame passes before sampling, so the released stick has been read and stop is the final
  // standing position.
  r.Frame();
  Vec3 stop = r.player->transform().position();
  Quat facing = r.player->transform().rotation();
  // -1 is a value the event does not send here, so ending at 0 proves that the speed was still
  // reported after the release frame.
  float lastSpeed = -1;
  r.playerController->OnMoveSpeedChanged.Subscribe([&](float v) { lastSpeed = v; });
  r.Seconds(0.5f);
  EXPECT_EQ(lastSpeed, 0.f);
  EXPECT_NEAR(glm::length(r.player->transform().position() - stop), 0.f, 1e-4f);
  EXPECT_EQ(r.playerController->targetAngle(), heading);
  // The absolute value is needed because q and -q describe the same rotation; a dot product of 1
  // or -1 means the facing is unchanged.
  EXPECT_NEAR(std::fabs(glm::dot(r.player->transform().rotation(), facing)), 1.f, 1e-5f);
}

TEST(PlayerController, TinyDeflectionStepsWithoutTurningAndFrozenInputStops) {
  Rig r;
  r.Frame(30);
  // Without this the stick's dead zone could swallow a deflection as small as 0.005 before the
  // controller sees it.
  r.stick->deadZone = 0;
  Vec3 start = r.player->transform().position();
  r.stick->SetAxes(Vec2(0.005f, 0));  // below the turning threshold: walks along its facing
  r.Seconds(1);
  Vec3 p = r.player->transform().position();
  // The stick points along x, but the step goes along z, the way the player faces: 0.005 x speed 1
  // x 1 s = 0.005.
  EXPECT_NEAR(p.z - start.z, 0.005f, 1e-3f);
  EXPECT_NEAR(p.x, start.x, 1e-4f);
  EXPECT_EQ(r.playerController->targetAngle(), 0.f);

  r.input->isActive = false;  // a camera cut-scene
  // Full deflection, so that standing still can only come from the inactive handler and not from a
  // weak input.
  r.stick->SetAxes(Vec2(1, 0));
  float lastSpeed = -1;
  r.playerController->OnMoveSpeedChanged.Subscribe([&](float v) { lastSpeed = v; });
  Vec3 before = r.player->transform().position();
  r.Seconds(0.5f);
  EXPECT_EQ(lastSpeed, 0.f);
  EXPECT_EQ(r.player->transform().position(), before);
  r.playerController->UpdateMoveSpeed(4);
  EXPECT_FLOAT_EQ(r.playerController->moveSpeedMultiplier(), 1.3f);
}

TEST(InputHandler, JoystickShownExactlyWhileGameplayRuns) {
  // Uses the bare club fixture, since Rig switches the stick on by itself and would hide what the
  // handler does.
  Club c;
  Scene& s = c.ctx.scene();
  s.BeginBatch();
  auto& gm = s.CreateObject("GameManager").AddComponent<GameManager>();
  auto& gc = s.CreateObject("Gameplay").AddComponent<GameplayController>();
  gm.gameplayController = gc;
  GameObject& stickObj = s.CreateObject("Joystick");
  auto& stick = stickObj.AddComponent<FixedJoystick>();
  s.CreateObject("Input").AddComponent<InputHandler>().joystick = stick;
  s.EndBatch();
  c.Frame();
  EXPECT_FALSE(stickObj.activeSelf());  // hidden from creation, through loading and the menu
  gm.StartGameplay();
  // Showing takes effect within StartGameplay, with no frame in between, while hiding after the
  // finish is given two frames.
  EXPECT_TRUE(stickObj.activeSelf());
  gc.FinishGameplay(false, 0);
  c.Frame(2);
  EXPECT_FALSE(stickObj.activeSelf());
  gm.StartGameplay();
  EXPECT_TRUE(stickObj.activeSelf());
}

TEST(PlayerAnimationController, FeedsMoveSpeedCarryAndAShortUpgradeFlag) {
  Rig r;
  // Built hidden and shown, as content is: settings first, then creation.
  GameObject& body = r.ctx.scene().CreateObject("Body", &r.player->transform(), false);
  Animator& anim = body.AddComponent<Animator>();
  for (const char* n : {"MoveSpeed", "Carry", "Upgrade"}) {
    AnimatorParameter p;
    p.name = n;
    p.type = std::string(n) == "MoveSpeed" ? AnimatorParameter::Type::Float : AnimatorParameter::Type::Bool;
    anim.parameters.push_back(p);
  }
  // A single state with no transitions is enough, as the test reads only the parameters and never
  // the pose.
  anim.states.resize(1);
  anim.states[0].name = "Idle";
  auto& pac = body.AddComponent<PlayerAnimationController>();
  pac.animator = anim;
  pac.playerController = r.playerController;
  pac.playerCarrier = r.carrier;
  body.SetActive(true);
  r.Frame(30);
  r.stick->SetAxes(Vec2(0.6f, 0.8f));
  r.Frame();
  // The axes (0.6, 0.8) have length 1, so the value fed is the stick's magnitude and not one axis.
  // Parameters are read by hash here and by name below, so both must reach the same one.
  EXPECT_NEAR(anim.GetFloat(PlayerAnimationController::MoveSpeedHash()), 1.f, 1e-5f);
  r.stick->SetAxes(Vec2(0.3f, 0));
  r.Frame();
  EXPECT_NEAR(anim.GetFloat("MoveSpeed"), 0.3f, 1e-5f);

  EXPECT_FALSE(anim.GetBool("Carry"));
  r.carrier->AddCollectable(r.Take(CollectableType::Beer));
  // No frame runs between the carrier's change and this check: the flag must follow the carrier at
  // once, and clear again when the last item goes.
  EXPECT_TRUE(anim.GetBool(PlayerAnimationController::CarryHash()));
  bool isNull = true;
  r.carrier->RemoveCollectableLast(isNull);
  EXPECT_FALSE(anim.GetBool("Carry"));

  // The reset runs on unscaled time: a paused game still clears the flag after 0.75 s.
  r.ctx.time().timeScale = 0;
  pac.UpgradeAnim();
  EXPECT_TRUE(anim.GetBool(PlayerAnimationController::UpgradeHash()));
  r.Seconds(0.7f);
  EXPECT_TRUE(anim.GetBool("Upgrade"));
  r.Seconds(0.1f);
  EXPECT_FALSE(anim.GetBool("Upgrade"));
}

TEST(PlayerController, FallsWhileAirborneWithTheStickReleased) {
  Rig r;
  r.Frame(30);
  float ground = r.player->transform().position().y;  // standing, with the capsule's skin
  r.player->transform().SetPosition(Vec3(0, ground + 3, 0));
  r.stick->SetAxes(Vec2(0));
  r.Frame();
  float y0 = r.player->transform().position().y;
  r.Seconds(0.3f);
  float y1 = r.player->transform().position().y;
  EXPECT_LT(y1, y0 - 0.2f);  // about 9.81 x 0.3^2 / 2 = 0.44 down
  // Falling 3 units takes about 0.78 s (the square root of 2 x 3 / 9.81), so 2 s leaves ample time
  // to land and settle.
  r.Seconds(2);
  // Landed: within the controller's skin of the floor, and no longer falling.
  float landed = r.player->transform().position().y;
  EXPECT_NEAR(landed, ground, r.controller->skinWidth);
  r.Seconds(0.5f);
  // Exact equality on purpose: a fall speed that kept building up on the ground, or jitter against
  // the floor, would show as a tiny change in height.
  EXPECT_EQ(r.player->transform().position().y, landed);
  EXPECT_NEAR(r.player->transform().position().x, 0, 1e-3f);
  EXPECT_NEAR(r.player->transform().position().z, 0, 1e-3f);
}
