// Touch phases over frames, keys, and the fixed joystick driven by drags and by SetAxes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/core/Context.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/input/Input.h"
#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

namespace {
using Phase = Input::TouchPhase;

void Frame(Context& ctx) { ctx.RunFrame(1 / 60.f); }

// The rows are one continuous gesture of finger 3, so their order matters: a row's delta is
// measured from where the row before it left the finger.
TEST(InputTouch, PhasesAdvanceFrameByFrame) {
  Context ctx;
  Input& in = ctx.input();
  struct Step {
    const char* label;
    std::function<void()> feed;
    int count;
    Phase phase;
    Vec2 position, delta;
  };
  const Step steps[] = {
      {"down", [&] { in.FeedTouch(3, Phase::Began, {100, 100}); }, 1, Phase::Began, {100, 100}, {0, 0}},
      {"held still", [] {}, 1, Phase::Stationary, {100, 100}, {0, 0}},
      {"dragged", [&] { in.FeedTouch(3, Phase::Moved, {110, 105}); }, 1, Phase::Moved, {110, 105}, {10, 5}},
      {"two moves in a frame add up", [&] {
         // Both moves fall in one frame, so the delta runs from the last frame's (110, 105) to
         // (120, 100), giving (10, -5) rather than the second move's own (5, -5).
         in.FeedTouch(3, Phase::Moved, {115, 105});
         in.FeedTouch(3, Phase::Moved, {120, 100});
       }, 1, Phase::Moved, {120, 100}, {10, -5}},
      {"moved back where it was", [&] {
         // The phase follows the net movement of the frame: out to 125 and back to 120 is no
         // movement, so two Moved events read as Stationary.
         in.FeedTouch(3, Phase::Moved, {125, 100});
         in.FeedTouch(3, Phase::Moved, {120, 100});
       }, 1, Phase::Stationary, {120, 100}, {0, 0}},
      {"lifted elsewhere", [&] { in.FeedTouch(3, Phase::Ended, {130, 100}); }, 1, Phase::Ended, {130, 100}, {10, 0}},
      {"gone", [] {}, 0, Phase::Canceled, {0, 0}, {0, 0}},
  };
  for (const Step& s : steps) {
    s.feed();
    Frame(ctx);
    ASSERT_EQ(in.touchCount(), s.count) << s.label;
    // Read even when the count is 0: in the last row index 0 is out of range and gives a touch
    // with phase Canceled and zero vectors.
    Input::Touch t = in.GetTouch(0);
    EXPECT_EQ(t.phase, s.phase) << s.label;
    EXPECT_EQ(t.position, s.position) << s.label;
    EXPECT_EQ(t.deltaPosition, s.delta) << s.label;
  }
}

// Events fed before a single frame are not merged: they come out one phase per frame in the order
// they were fed, so a tap shorter than a frame still shows its Began.
TEST(InputTouch, AQuickTapShowsBothItsPhasesAndLaterFingersMoveUp) {
  Context ctx;
  Input& in = ctx.input();
  in.FeedTouch(0, Phase::Began, {10, 10});
  in.FeedTouch(0, Phase::Ended, {12, 10});
  in.FeedTouch(0, Phase::Began, {50, 50});  // a second tap before the first was seen
  Frame(ctx);
  EXPECT_EQ(in.GetTouch(0).phase, Phase::Began);
  Frame(ctx);
  EXPECT_EQ(in.GetTouch(0).phase, Phase::Ended);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(2, 0));
  Frame(ctx);
  EXPECT_EQ(in.GetTouch(0).phase, Phase::Began);
  EXPECT_EQ(in.GetTouch(0).position, Vec2(50, 50));

  // A second finger: the first touch stays index 0 until it lifts.
  in.FeedTouch(1, Phase::Began, {300, 300});
  Frame(ctx);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, 0);
  in.FeedTouch(0, Phase::Ended, {50, 50});
  // In this frame finger 0 has ended but still takes index 0; the next frame drops it and finger 1
  // moves up.
  Frame(ctx);
  Frame(ctx);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 1);
  EXPECT_EQ(in.GetTouch(5).fingerId, -1) << "out of range reads as no touch";

  // Nonsense is ignored: a move or release of a finger that is not down.
  in.FeedTouch(7, Phase::Moved, {1, 1});
  in.FeedTouch(8, Phase::Ended, {1, 1});
  Frame(ctx);
  EXPECT_EQ(in.touchCount(), 1);
}

// The pointer is fed as a pressed state with a position, and the phase comes from what changed:
// newly pressed is Began, same place Stationary, new place Moved, no longer pressed Ended.
TEST(InputTouch, PointerFeedingMakesTheSameTouches) {
  Context ctx;
  Input& in = ctx.input();
  in.FeedPointer(true, {5, 5});
  Frame(ctx);
  EXPECT_EQ(in.GetTouch(0).phase, Phase::Began);
  in.FeedPointer(true, {5, 5});
  Frame(ctx);
  EXPECT_EQ(in.GetTouch(0).phase, Phase::Stationary);
  in.FeedPointer(true, {9, 2});
  Frame(ctx);
  EXPECT_EQ(in.GetTouch(0).phase, Phase::Moved);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(4, -3));
  in.FeedPointer(false, {9, 2});
  // A repeated release adds nothing: one Ended frame follows, then the touch is gone.
  in.FeedPointer(false, {9, 2});
  Frame(ctx);
  EXPECT_EQ(in.GetTouch(0).phase, Phase::Ended);
  Frame(ctx);
  EXPECT_EQ(in.touchCount(), 0);
}

// GetKeyDown holds just for the frame in which the press shows, while GetKey stays true until the
// release frame, where GetKeyUp is true instead.
TEST(InputKeys, DownHeldAndUp) {
  Context ctx;
  Input& in = ctx.input();
  in.FeedKey(Input::Key::V, true);
  Frame(ctx);
  EXPECT_TRUE(in.GetKeyDown(Input::Key::V));
  EXPECT_TRUE(in.GetKey(Input::Key::V));
  EXPECT_FALSE(in.GetKeyDown(Input::Key::W));
  Frame(ctx);
  EXPECT_FALSE(in.GetKeyDown(Input::Key::V));
  EXPECT_TRUE(in.GetKey(Input::Key::V));
  in.FeedKey(Input::Key::V, true);  // key repeat is not a new press
  Frame(ctx);
  EXPECT_FALSE(in.GetKeyDown(Input::Key::V));
  in.FeedKey(Input::Key::V, false);
  Frame(ctx);
  EXPECT_TRUE(in.GetKeyUp(Input::Key::V));
  EXPECT_FALSE(in.GetKey(Input::Key::V));
  // Pressed and released between two frames: the press is still seen.
  in.FeedKey(Input::Key::Escape, true);
  in.FeedKey(Input::Key::Escape, false);
  Frame(ctx);
  EXPECT_TRUE(in.GetKeyDown(Input::Key::Escape));
  Frame(ctx);
  EXPECT_FALSE(in.GetKey(Input::Key::Escape));
}

// A 200 x 200 stick centred at (360, 200) on the default screen, radius 100.
struct StickFixture {
  Context ctx;
  GameObject* canvas = nullptr;
  GameObject* stickObject = nullptr;
  FixedJoystick* stick = nullptr;
  RectTransform* handle = nullptr;

  StickFixture() {
    canvas = &Ui::CreateCanvas(ctx.scene(), "Canvas");
    stickObject = &Ui::CreateElement(ctx.scene(), "Joystick", canvas->transform(), Vec2(200, 200));
    auto* rt = stickObject->GetComponent<RectTransform>();
    // Anchored to the middle of the canvas's bottom edge: half of 720 gives x 360, and the offset
    // of 200 gives y 200.
    rt->anchorMin = rt->anchorMax = Vec2(0.5f, 0);
    rt->anchoredPosition = Vec2(0, 200);
    stickObject->AddComponent<Image>();
    GameObject& h = Ui::CreateElement(ctx.scene(), "Handle", stickObject->transform(), Vec2(80, 80));
    h.AddComponent<Image>();  // touches on the handle reach the stick beneath it
    handle = h.GetComponent<RectTransform>();
    stick = &stickObject->AddComponent<FixedJoystick>();
    stick->handleRect = handle;
    stick->deadZone = 0.1f;
  }
  // Runs a frame after feeding finger 0, so the stick has handled the event when this returns.
  void Touch(Phase p, Vec2 at) {
    ctx.input().FeedTouch(0, p, at);
    ctx.RunFrame(1 / 60.f);
  }
};

TEST(Joystick, DragGivesAxesInTheUnitCircleWithADeadZone) {
  StickFixture f;
  struct Case {
    Vec2 at, axes;
  };
  // An axis is the offset from (360, 200) divided by the radius 100. For (460, 300) the offset
  // (100, 100) is longer than the radius and is cut to length 1, 0.70711 each way; (300, 120) lies
  // exactly on the circle. Past the dead zone the value is not rescaled: 11 units give 0.11. The
  // last row also sets up the handle check after the loop.
  const Case cases[] = {
      {{360, 200}, {0, 0}},         {{410, 200}, {0.5f, 0}},   {{365, 200}, {0, 0}},  // inside the dead zone
      {{371, 200}, {0.11f, 0}},     {{560, 200}, {1, 0}},      // clamped to the circle
      {{460, 300}, {0.70711f, 0.70711f}}, {{300, 120}, {-0.6f, -0.8f}},
      {{360, 900}, {0, 1}},         // far outside the stick: still driven by the same finger
  };
  f.Touch(Phase::Began, {360, 200});
  EXPECT_TRUE(f.stick->isHeld());
  for (const Case& c : cases) {
    f.Touch(Phase::Moved, c.at);
    EXPECT_NEAR(f.stick->Horizontal(), c.axes.x, 1e-4f) << c.at.x << "," << c.at.y;
    EXPECT_NEAR(f.stick->Vertical(), c.axes.y, 1e-4f) << c.at.x << "," << c.at.y;
  }
  EXPECT_NEAR(f.handle->anchoredPosition.y, 100, 1e-3f) << "the handle shows the deflection";
  f.Touch(Phase::Ended, {360, 900});
  EXPECT_FALSE(f.stick->isHeld());
  EXPECT_EQ(f.stick->Direction(), Vec2(0, 0));
  EXPECT_EQ(f.handle->anchoredPosition, Vec2(0, 0));

  // A touch that starts beside the stick does not drive it, wherever it goes later.
  f.Touch(Phase::Began, {600, 1000});
  // The same point gave 0.5 in the table above; here it gives nothing, because a finger is taken
  // at its Began or not at all.
  f.Touch(Phase::Moved, {410, 200});
  EXPECT_FALSE(f.stick->isHeld());
  EXPECT_EQ(f.stick->Direction(), Vec2(0, 0));
}

TEST(Joystick, ScaledScreenGivesTheSameAxes) {
  StickFixture f;
  f.ctx.input().SetScreen(Vec2(1440, 2560), 640);  // everything twice as big
  // The centre is now at (720, 400) and the radius is 200 pixels, so the drag of 100 gives 0.5.
  f.Touch(Phase::Began, {720, 400});
  f.Touch(Phase::Moved, {820, 400});
  EXPECT_NEAR(f.stick->Horizontal(), 0.5f, 1e-4f);
}

TEST(Joystick, SetAxesFeedsItUntilAFingerTakesOverAndHidingLetsGo) {
  StickFixture f;
  // Takes effect without a frame, and goes through the same limits as a drag: (2, 0) is cut to
  // length 1 and 0.05 falls in the dead zone.
  f.stick->SetAxes({0.3f, 0.4f});
  EXPECT_NEAR(f.stick->Horizontal(), 0.3f, 1e-6f);
  EXPECT_NEAR(f.stick->Vertical(), 0.4f, 1e-6f);
  f.stick->SetAxes({2, 0});
  EXPECT_EQ(f.stick->Direction(), Vec2(1, 0));
  f.stick->SetAxes({0.05f, 0});
  EXPECT_EQ(f.stick->Direction(), Vec2(0, 0));
  // Stays in place under the finger below and is what the stick returns to when it lifts.
  f.stick->SetAxes({0, -1});

  f.Touch(Phase::Began, {360, 200});
  f.Touch(Phase::Moved, {410, 200});
  EXPECT_EQ(f.stick->Direction(), Vec2(0.5f, 0)) << "a finger wins over the fed axes";
  f.Touch(Phase::Ended, {410, 200});
  EXPECT_EQ(f.stick->Direction(), Vec2(0, -1)) << "then the fed axes come back";

  f.Touch(Phase::Began, {360, 200});
  f.Touch(Phase::Moved, {410, 200});
  // Hiding drops the fed axes along with the finger: the direction is zero here, not (0, -1), and
  // stays so after the stick is shown again.
  f.stickObject->SetActive(false);
  EXPECT_EQ(f.stick->Direction(), Vec2(0, 0));
  f.stickObject->SetActive(true);
  // The finger was not lifted, so there is no new Began, and a move alone does not take hold of
  // the stick.
  f.Touch(Phase::Moved, {460, 200});
  EXPECT_FALSE(f.stick->isHeld()) << "hiding released the finger";
  EXPECT_EQ(f.stick->Direction(), Vec2(0, 0));
}

TEST(Joystick, AButtonOverTheStickTakesTheTouch) {
  StickFixture f;
  // A later child of the same canvas, centred on the stick and covering x 330 to 390, so it gets
  // the touch first.
  GameObject& b = Ui::CreateElement(f.ctx.scene(), "Button", f.canvas->transform(), Vec2(60, 60));
  auto* rt = b.GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = Vec2(0.5f, 0);
  rt->anchoredPosition = Vec2(0, 200);
  b.AddComponent<Image>();
  int clicks = 0;
  b.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
  f.Touch(Phase::Began, {360, 200});
  EXPECT_FALSE(f.stick->isHeld());
  f.Touch(Phase::Ended, {360, 200});
  EXPECT_EQ(clicks, 1);
  f.Touch(Phase::Began, {440, 200});  // on the stick, beside the button
  EXPECT_TRUE(f.stick->isHeld());
  // Deflected by the press alone, with no move fed: 440 is 80 units right of the centre.
  EXPECT_NEAR(f.stick->Horizontal(), 0.8f, 1e-4f);
}

}  // namespace
