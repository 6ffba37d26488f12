// Vector, quaternion and colour types shared by the engine and the logic.
#pragma once
#include <glm/vec2.hpp>   // screen and joystick axes
#include <glm/vec3.hpp>   // positions, scales
#include <glm/vec4.hpp>   // colours
#include <glm/gtc/quaternion.hpp>  // rotations

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

namespace math {
inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;
Quat Euler(const Vec3& degrees);     // yaw-pitch-roll in degrees, applied Z, X, Y
Vec3 EulerAngles(const Quat& q);     // degrees
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
float Clamp01(float v);
float Lerp(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float MoveTowards(float current, float target, float maxDelta);
}  // namespace math
