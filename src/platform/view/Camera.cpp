/*
 * Keeps the enabled cameras in a list held by the context, which main searches, and maps points
 * between world and screen. Both mappings look along local +z with a vertical field of view, and
 * use the camera's position and rotation but not its scale.
 */
#include "platform/view/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

NC_REGISTER(Camera, Component) {
  b.Field("fieldOfView", &Camera::fieldOfView);
  b.Field("nearClipPlane", &Camera::nearClipPlane);
  b.Field("farClipPlane", &Camera::farClipPlane);
  b.Field("backgroundColor", &Camera::backgroundColor);
}

namespace {
struct CameraList {
  std::vector<Ref<Camera>> cameras;  // in the order they were enabled
};
}  // namespace

// The first active camera tagged MainCamera, in enabling order, wins; without one, the first
// active camera, or null.
Camera* Camera::main() {
  Camera* first = nullptr;
  for (auto& r : Ctx().Statics<CameraList>().cameras) {
    Camera* c = r.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::OnEnable() { Ctx().Statics<CameraList>().cameras.push_back(Ref<Camera>(*this)); }

void Camera::OnDisable() {
  std::erase_if(Ctx().Statics<CameraList>().cameras, [&](const Ref<Camera>& r) { return r.handle() == handle() || !r; });
}

Vec2 Camera::screenSize() const { return Ctx().input().screenSize(); }

Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 screen) const {
  const Transform& t = transform();
  Vec3 v = glm::inverse(t.rotation()) * (world - t.position());
  float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  float aspect = screen.x / screen.y;
  // Keeps the division finite near the camera's own plane and preserves the sign. Points behind
  // come out mirrored; the unclamped depth returned in z tells them apart.
  float z = std::fabs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
  // With a 90 degree field and a 200 by 100 screen, the view point (1, 0.5, 2) gives nx and ny
  // 0.25, so pixel (125, 62.5).
  float nx = v.x / (z * tanHalf * aspect);
  float ny = v.y / (z * tanHalf);
  return Vec3((nx + 1) * 0.5f * screen.x, (ny + 1) * 0.5f * screen.y, v.z);
}

Camera::Ray Camera::ScreenPointToRay(Vec2 p, Vec2 screen) const {
  float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  float aspect = screen.x / screen.y;
  // The reverse mapping at depth 1: that same pixel gives (0.5, 0.25, 1).
  Vec3 dir((p.x / screen.x * 2 - 1) * tanHalf * aspect, (p.y / screen.y * 2 - 1) * tanHalf, 1);
  const Transform& t = transform();
  Ray r;
  r.direction = glm::normalize(t.rotation() * dir);
  r.origin = t.position() + r.direction * (nearClipPlane / glm::length(dir));
  return r;
}
