// A world label faces the screen plane: it takes the camera's forward (never its roll),
// follows the camera when it turns, and keeps facing when what carries it turns.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/base/Math.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/view/Camera.h"
#include "ui/LookToCamera.h"

namespace {

void ExpectFacing(const Transform& label, const Vec3& forward) {
  const Vec3 f = label.forward();
  const Vec3 want = glm::normalize(forward);
  EXPECT_NEAR(f.x, want.x, 1e-4f);
  EXPECT_NEAR(f.y, want.y, 1e-4f);
  EXPECT_NEAR(f.z, want.z, 1e-4f);
  EXPECT_NEAR(label.right().y, 0, 1e-4f) << "no roll from the camera";
}

TEST(LookToCamera, FollowsTheCameraAsItTurnsAndAsItsCarrierTurns) {
  Context ctx;
  Scene& s = ctx.scene();
  s.BeginBatch();
  GameObject& cam = s.CreateObject("Camera");
  cam.tag = "MainCamera";
  cam.AddComponent<Camera>();
  GameObject& carrier = s.CreateObject("Customer");
  GameObject& label = s.CreateObject("Board");
  label.transform().SetParent(&carrier.transform(), false);
  label.AddComponent<LookToCamera>();
  s.EndBatch();

  const Vec3 looks[] = {{0, -1, 1}, {0, -1, 1}, {1, -0.5f, 0.2f}, {-0.3f, -1, -1}};
  const float turns[] = {0, 70, 70, -130};  // the carrier's yaw, degrees
  for (size_t i = 0; i < std::size(looks); ++i) {
    cam.transform().SetRotation(math::LookRotation(looks[i], Vec3(0, 1, 0)));
    carrier.transform().SetEulerAngles(Vec3(0, turns[i], 0));
    ctx.RunFrame(1 / 60.f);
    SCOPED_TRACE(i);
    ExpectFacing(label.transform(), looks[i]);
  }
}

// Labels keep their facing while nothing turns; whatever turns above the label or the
// camera, or a hand that turns the label itself, it faces the camera again.
TEST(LookToCamera, FacesAgainWhateverTurnsAboveItOrAboveTheCamera) {
  Context ctx;
  Scene& s = ctx.scene();
  s.BeginBatch();
  GameObject& mount = s.CreateObject("Mount");
  GameObject& cam = s.CreateObject("Camera", &mount.transform());
  cam.tag = "MainCamera";
  cam.AddComponent<Camera>();
  cam.transform().SetRotation(math::LookRotation(Vec3(0, -1, 1), Vec3(0, 1, 0)));
  GameObject& floor = s.CreateObject("Floor");
  GameObject& carrier = s.CreateObject("Customer", &floor.transform());
  GameObject& label = s.CreateObject("Board", &carrier.transform());
  label.AddComponent<LookToCamera>();
  s.EndBatch();

  struct Step {
    const char* label;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"nothing turned", [] {}},
      {"what carries the carrier turned", [&] { floor.transform().SetEulerAngles(Vec3(0, 50, 0)); }},
      {"the carrier turned", [&] { carrier.transform().SetEulerAngles(Vec3(0, -80, 0)); }},
      {"the label turned by hand", [&] { label.transform().localRotation = math::Euler(Vec3(0, 90, 0)); }},
      {"the camera's mount turned", [&] { mount.transform().SetEulerAngles(Vec3(0, 30, 0)); }},
      {"the camera turned", [&] { cam.transform().localRotation = math::LookRotation(Vec3(1, -1, 0), Vec3(0, 1, 0)); }},
  };
  for (const Step& step : steps) {
    step.change();
    ctx.RunFrame(1 / 60.f);
    SCOPED_TRACE(step.label);
    ExpectFacing(label.transform(), cam.transform().forward());
  }
}

}  // namespace
