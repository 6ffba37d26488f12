#include "platform/base/Math.h"

#include <algorithm>
#include <cmath>

namespace math {

Quat Euler(const Vec3& d) {
  // Same convention as the authoring tools: roll about Z, then pitch about X, then yaw about Y.
  Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 EulerAngles(const Quat& q) {
  // Inverse of Euler() for the Y-X-Z order.
  float sinx = 2.f * (q.w * q.x - q.y * q.z);
  sinx = std::clamp(sinx, -1.f, 1.f);
  float x = std::asin(sinx);
  float y = std::atan2(2.f * (q.w * q.y + q.x * q.z), 1.f - 2.f * (q.x * q.x + q.y * q.y));
  float z = std::atan2(2.f * (q.w * q.z + q.x * q.y), 1.f - 2.f * (q.x * q.x + q.z * q.z));
  auto wrap = [](float deg) { return deg < 0 ? deg + 360.f : deg; };
  return Vec3(wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 f = forward / len;
  // quatLookAtLH maps +Z to the given direction, which is our forward axis.
  if (std::fabs(glm::dot(f, glm::normalize(up))) > 0.9999f) {
    // Looking straight up or down: pitch about X.
    return glm::angleAxis(f.y > 0 ? -1.5707963f : 1.5707963f, Vec3(1, 0, 0));
  }
  return glm::quatLookAtLH(f, up);
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
float MoveTowards(float c, float t, float m) {
  if (std::fabs(t - c) <= m) return t;
  return c + (t > c ? m : -m);
}

}  // namespace math
