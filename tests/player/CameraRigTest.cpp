// The camera controller's switches on a real rig.
#include <gtest/gtest.h>

#include "platform/view/Camera.h"
#include "platform/view/CameraBrain.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/view/VirtualCamera.h"
#include "player/CameraController.h"

namespace {
using Type = CameraController::CameraType;

// Builds a scene with a camera brain, the camera controller and four virtual cameras, then checks
// the controller's switches through priorities, blends and shake. Tests call the controller, step
// ctx in frames of 1/60 s and read the outcome back from the cameras and the brain. The controller
// gets its cameras before the first frame, which runs in the constructor, so a test body starts
// with the start camera already on top. The pointers refer to objects made in ctx's scene and must
// not be used after it is gone.
struct RigScene {
  RigScene() : ctx(Options()) {
    Scene& s = ctx.scene();
    s.BeginBatch();
    GameObject& out = s.CreateObject("MainCamera");
    out.tag = "MainCamera";
    out.AddComponent<Camera>();
    brain = &out.AddComponent<CameraBrain>();
    controller = &s.CreateObject("Cameras").AddComponent<CameraController>();
    const char* names[] = {"Start", "Game", "Focus", "Focus2"};
    for (int i = 0; i < 4; ++i) {
      GameObject& v = s.CreateObject(names[i]);
      // The cameras stand 10 apart on x (0, 10, 20, 30), so no two share a pose and a switch
      // always has a distance to cover.
      v.transform().localPosition = Vec3(float(i) * 10, 5, -5);
      cams[i] = &v.AddComponent<VirtualCamera>();
      cams[i]->priority = i == 0 ? 10 : 5;
    }
    controller->startCamera = cams[0];
    controller->gameCamera = cams[1];
    controller->focusCamera = cams[2];
    controller->focusCamera2 = cams[3];
    controller->brain = brain;
    target = &s.CreateObject("Target").transform();
    s.EndBatch();
    ctx.RunFrame(1 / 60.f);
  }
  // Static because the constructor's initialiser list calls it before ctx exists.
  static ContextOptions Options() {
    ContextOptions o;
    o.logToStderr = false;
    return o;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.RunFrame(1 / 60.f);
  }
  Context ctx;
  CameraBrain* brain = nullptr;
  CameraController* controller = nullptr;
  VirtualCamera* cams[4] = {};
  Transform* target = nullptr;
};
}  // namespace

TEST(CameraController, SwitchLowersOnlyTheCameraLeft) {
  RigScene r;
  r.controller->ActivateGameCamera();
  // The camera being left drops to 9, one below the active 10, and not back to its initial 5.
  EXPECT_EQ(r.cams[0]->priority, 9);
  EXPECT_EQ(r.cams[1]->priority, 10);
  EXPECT_EQ(r.cams[2]->priority, 5);  // untouched
  EXPECT_FLOAT_EQ(r.brain->defaultBlendTime, 1.f);
  r.controller->ActivateCamera(Type::GameCamera, 0.75f);  // the active one again: stays active
  EXPECT_EQ(r.cams[1]->priority, 10);
  EXPECT_FLOAT_EQ(r.brain->defaultBlendTime, 0.75f);
  r.controller->ActivateCamera(Type(7), 0);  // outside the list: the start camera
  EXPECT_EQ(r.cams[0]->priority, 10);
  EXPECT_EQ(r.cams[1]->priority, 9);
  EXPECT_EQ(r.controller->GetCamera(Type(7)), r.cams[0]);
}

TEST(CameraController, FocusRequestInterruptsABlendAndStartCuts) {
  RigScene r;
  r.controller->SetCameraTargets(*r.target);
  EXPECT_EQ(r.cams[1]->follow.Get(), r.target);
  r.controller->ActivateGameCamera();
  r.Frames(20);  // a third of the way through the 1 s blend
  EXPECT_TRUE(r.brain->isBlending());
  EXPECT_EQ(r.brain->activeVirtualCamera(), r.cams[1]);
  r.controller->ActivateFocusCamera(*r.target);  // a new focus request mid-blend
  EXPECT_EQ(r.cams[2]->lookAt.Get(), r.target);
  EXPECT_EQ(r.cams[1]->priority, 9);
  // Priorities change inside the call, but the brain's choice is read after a frame has let it
  // update.
  r.Frames(1);
  EXPECT_EQ(r.brain->activeVirtualCamera(), r.cams[2]);
  EXPECT_TRUE(r.brain->isBlending());
  // With the frame above this makes 51 frames, or 0.85 s: past a 0.75 s blend, yet short of the 1
  // s that the game switch uses.
  r.Frames(50);  // 0.75 s blend from the pose of the interruption
  EXPECT_FALSE(r.brain->isBlending());
  r.controller->ActivateGameCamera();
  r.Frames(5);
  r.controller->ActivateStartCamera();  // during a blend: an instant cut
  r.Frames(1);
  EXPECT_EQ(r.brain->activeVirtualCamera(), r.cams[0]);
  EXPECT_FALSE(r.brain->isBlending());
}

TEST(CameraController, ShakeIgnoresASecondCallAndEndsOnTheFirstsTime) {
  RigScene r;
  r.controller->ShakeGameCamera(2.f, 0.5f);
  r.controller->ShakeGameCamera(5.f, 3.f);
  EXPECT_FLOAT_EQ(r.cams[1]->noiseAmplitudeGain, 2.f);
  // 33 frames are 0.55 s, just past the first call's 0.5 s. Had the second call restarted or
  // extended the shake, its 3 s would still be running here.
  r.Frames(33);
  EXPECT_FLOAT_EQ(r.cams[1]->noiseAmplitudeGain, 0.f);
  EXPECT_FALSE(r.controller->isShaking());
}
