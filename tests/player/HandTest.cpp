// The on-screen hand pointer: follows the finger, presses while it is down, and stays off
// for good when the game manager's handActive is off.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "player/HandController.h"
#include "player/InputHandler.h"

namespace {
using Phase = Input::TouchPhase;

// Builds a canvas with a hand pointer and its open and pressed images, next to a game manager and
// an input handler, and drives it with synthetic touches. A test feeds a touch, runs a frame so
// that it reaches the hand, then reads the hand's position and which image is enabled. The
// handActive argument is stored on the manager inside the batch, before the constructor's own
// first frame, so the hand starts under the final setting.
struct HandRig {
  explicit HandRig(bool handActive) {
    ctx.log().StartCapture();
    // The touches fed below, up to (410, 880), all lie inside this 720 x 1280 screen.
    ctx.input().SetScreen(Vec2(720, 1280), 160);
    Scene& s = ctx.scene();
    s.BeginBatch();
    auto& gm = s.CreateObject("GameManager").AddComponent<GameManager>();
    gm.handActive = handActive;
    gm.gameplayController = s.CreateObject("Gameplay").AddComponent<GameplayController>();
    s.CreateObject("Input").AddComponent<InputHandler>();
    GameObject& canvasObj = s.CreateObject("Canvas");
    canvasObj.AddComponent<RectTransform>();
    auto& canvas = canvasObj.AddComponent<Canvas>();
    GameObject& handObj = s.CreateObject("Hand", &canvasObj.transform());
    handObj.AddComponent<RectTransform>();
    hand = &handObj.AddComponent<HandController>();
    // Both images are children of the hand, so moving the hand carries them along and only their
    // enabled flags have to change with the press.
    open = &s.CreateObject("Open", &handObj.transform()).AddComponent<Image>();
    down = &s.CreateObject("Down", &handObj.transform()).AddComponent<Image>();
    hand->normalHand = open;
    hand->handDown = down;
    hand->parentCanvas = canvas;
    s.EndBatch();
    Frame();
  }
  void Frame() { ctx.RunFrame(1.f / 60); }
  Vec3 At() const { return hand->transform().position(); }

  Context ctx;
  HandController* hand = nullptr;
  Image* open = nullptr;
  Image* down = nullptr;
};
}  // namespace

TEST(HandController, FollowsTheFingerAndPressesWhileItIsDown) {
  HandRig r(true);
  EXPECT_TRUE(r.open->enabled());
  EXPECT_FALSE(r.down->enabled());
  r.ctx.input().FeedTouch(0, Phase::Began, Vec2(100, 200));
  r.Frame();
  // The expected world position equals the touch's pixel position, so a change to the canvas setup
  // that scales or offsets it breaks these checks.
  EXPECT_NEAR(r.At().x, 100, 1e-3f);
  EXPECT_NEAR(r.At().y, 200, 1e-3f);
  EXPECT_TRUE(r.down->enabled());
  EXPECT_FALSE(r.open->enabled());
  r.ctx.input().FeedTouch(0, Phase::Moved, Vec2(400, 900));
  r.Frame();
  EXPECT_NEAR(r.At().x, 400, 1e-3f);
  EXPECT_NEAR(r.At().y, 900, 1e-3f);
  r.ctx.input().FeedTouch(0, Phase::Ended, Vec2(410, 880));
  r.Frame();
  // The second frame has no touch at all. The hand must show the open image by then and still keep
  // the last position, not jump to the zero that the input handler reports without a finger.
  r.Frame();
  EXPECT_TRUE(r.open->enabled());
  EXPECT_FALSE(r.down->enabled());
  EXPECT_NEAR(r.At().x, 410, 1e-3f);  // stays where the finger left the screen
}

TEST(HandController, OffForGoodWhenTheGameHasNoHand) {
  HandRig r(false);
  EXPECT_FALSE(r.hand->isActive());
  // Taken after the constructor's frame, so the exact comparison at the end shows that the touch
  // did not move the hand at all.
  Vec3 start = r.At();
  r.ctx.input().FeedTouch(0, Phase::Began, Vec2(100, 200));
  r.Frame();
  EXPECT_FALSE(r.open->enabled());
  EXPECT_FALSE(r.down->enabled());
  EXPECT_EQ(r.At(), start);
}
