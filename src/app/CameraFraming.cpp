#include "app/CameraFraming.h"

#include <algorithm>
#include <cmath>

#include "building/BuildableArea.h"
#include "collectables/PlayerCarrier.h"
#include "game/GameManager.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/view/Camera.h"

namespace {
constexpr float kMargin = 0.75f;        // of the half-view the two points may use
constexpr float kMaxPullShare = 0.7f;   // the most the view backs off, as a share of its distance
constexpr float kGoalRange = 18.f;      // goals farther than this from the player are not framed
constexpr float kBoardHeight = 2.6f;    // the pad's price board floats this high
constexpr float kEase = 2.5f;           // per second
constexpr float kLean = 0.35f;          // share of the goal's sideways offset the view leans by
constexpr float kMaxLean = 4.f;         // scene units
}  // namespace

float CameraFraming::PullBack(const Vec3& eye, const Vec3& forward, const Vec3& up, float fov, float aspect,
                              const Vec3* points, int count, float margin) {
  Vec3 f = glm::normalize(forward);
  Vec3 r = glm::normalize(glm::cross(up, f));  // left-handed: right = up x forward
  Vec3 u = glm::cross(f, r);
  float ty = std::tan(glm::radians(std::clamp(fov, 1.f, 170.f)) * 0.5f) * margin, tx = ty * aspect;
  float need = 0;
  for (int i = 0; i < count; ++i) {
    Vec3 d = points[i] - eye;
    float z = glm::dot(d, f), x = std::fabs(glm::dot(d, r)), y = std::fabs(glm::dot(d, u));
    need = std::max({need, x / tx - z, y / ty - z});
  }
  return std::max(0.f, need);
}

void CameraFraming::Apply(Context& ctx, Camera& camera, float aspect, float dt) {
  Transform& t = camera.transform();
  // The rig writes the pose in its late update; a frame without one keeps what we set, so
  // the pull is always measured from the rig's own pose.
  Vec3 base = _have && t.position() == _lastSet ? _lastBase : t.position();
  GameManager* gm = GameManager::Instance();
  const PlayerCarrier* player = nullptr;
  const BuildableArea* goal = nullptr;
  float target = 0, leanTarget = 0;
  if (gm && gm->CurrentGameState() == GameState::Gameplay) {
    for (GameObject* root : ctx.scene().roots()) {
      if (!player) player = root->GetComponentInChildren<PlayerCarrier>();
      if (player) break;
    }
    if (player) {
      Vec3 at = player->transform().position();
      float best = kGoalRange;
      for (GameObject* root : ctx.scene().roots())
        for (BuildableArea* pad : root->GetComponentsInChildren<BuildableArea>())
          if (!pad->isCreated()) {
            float d = glm::length(pad->transform().position() - at);
            if (d < best) best = d, goal = pad;
          }
      if (goal) {
        // Lean sideways towards the goal first, then back off as far as both still need.
        Vec3 right = glm::normalize(glm::cross(t.up(), t.forward()));
        leanTarget = std::clamp(glm::dot(goal->transform().position() - at, right) * kLean, -kMaxLean, kMaxLean);
        Vec3 leaned = base + right * leanTarget;
        Vec3 pts[3] = {at + Vec3(0, 1, 0), goal->transform().position(), goal->transform().position() + Vec3(0, kBoardHeight, 0)};
        float distance = glm::length(base - at);
        target = std::min(PullBack(leaned, t.forward(), t.up(), camera.fieldOfView, aspect, pts, 3, kMargin),
                          distance * kMaxPullShare);
      }
    }
  }
  float k = 1 - std::exp(-std::max(0.f, dt) * kEase);
  _pull += (target - _pull) * k;
  _lean += (leanTarget - _lean) * k;
  Vec3 right = glm::normalize(glm::cross(t.up(), t.forward()));
  Vec3 eye = base + right * _lean - glm::normalize(t.forward()) * _pull;
  t.SetPosition(eye);
  _have = true;
  _lastBase = base;
  _lastSet = t.position();
}
