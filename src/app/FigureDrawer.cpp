#include "app/FigureDrawer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "app/ShapeRenderer.h"
#include "platform/view/Animator.h"

namespace {

using S = ShapeRenderer::Shape;
constexpr float kPi = 3.14159265f;

bool Has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

float Approach(float from, float to, float dt) {
  float k = 1 - std::exp(-dt * 10.f);  // about a fifth of a second to settle
  return from + (to - from) * k;
}

Color Shade(const Color& c, float f) { return Color{c.r * f, c.g * f, c.b * f, c.a}; }

glm::mat4 Limb(const glm::mat4& base, const Vec3& joint, float forwardDeg, float sideDeg, float length, float thick) {
  // Positive forward swings the limb's far end towards the figure's front (+z).
  glm::mat4 m = glm::translate(base, joint);
  m = glm::rotate(m, glm::radians(sideDeg), Vec3(0, 0, 1));
  m = glm::rotate(m, glm::radians(-forwardDeg), Vec3(1, 0, 0));
  m = glm::translate(m, Vec3(0, -length * 0.5f, 0));
  return glm::scale(m, Vec3(thick, length, thick));
}

}  // namespace

FigureDrawer::Pose FigureDrawer::PoseOf(const Animator* a) {
  Pose p;
  if (!a) return p;
  // Parameters are read by their declared type, so nothing the content lacks is asked for.
  for (const AnimatorParameter& param : a->parameters) {
    const std::string& n = param.name;
    bool flag = param.type == AnimatorParameter::Type::Bool && a->GetBool(n);
    if (n == "MoveSpeed" && param.type == AnimatorParameter::Type::Float) {
      float v = std::clamp(a->GetFloat(n), 0.f, 1.f);
      p.speed = std::max(p.speed, v);
      if (v > 0.05f) p.walk = 1;
    } else if (n == "Move" && flag) {
      p.walk = 1;
      p.speed = std::max(p.speed, 0.8f);
    } else if (n == "Carry" && flag) {
      p.carry = 1;
    } else if (n == "Sit" && flag) {
      p.sit = 1;
    }
  }
  const std::string& s = a->currentStateName();
  if (Has(s, "Walk") || Has(s, "Move") || Has(s, "Run")) {
    p.walk = 1;
    p.speed = std::max(p.speed, 0.8f);
  }
  if (Has(s, "Carry")) p.carry = 1;
  if (Has(s, "Sit")) p.sit = 1;
  if (Has(s, "Dance") || Has(s, "Pole")) p.dance = 1;
  if (Has(s, "Blackjack") || Has(s, "Arcade") || Has(s, "Foosball") || Has(s, "Play")) p.play = 1;
  if (Has(s, "Drink")) p.drink = 1;
  if (p.sit > 0) p.walk = 0;  // a seated customer keeps still whatever its legs were told
  return p;
}

void FigureDrawer::Begin(float dt) {
  _dt = std::clamp(dt, 0.f, 0.25f);
  ++_frame;
  _drawn = 0;
}

void FigureDrawer::End() {
  std::erase_if(_states, [&](const auto& kv) { return kv.second.frame != _frame; });
}

void FigureDrawer::Draw(ShapeRenderer& out, uint64_t key, const Animator* animator, const glm::mat4& feet, float h,
                        float w, const Color& shirt) {
  ++_drawn;
  auto [it, fresh] = _states.try_emplace(key);
  State& st = it->second;
  Pose target = PoseOf(animator);
  if (fresh) st.pose = target;
  Pose& p = st.pose;
  p.walk = Approach(p.walk, target.walk, _dt);
  p.carry = Approach(p.carry, target.carry, _dt);
  p.sit = Approach(p.sit, target.sit, _dt);
  p.dance = Approach(p.dance, target.dance, _dt);
  p.play = Approach(p.play, target.play, _dt);
  p.drink = Approach(p.drink, target.drink, _dt);
  p.speed = Approach(p.speed, target.speed, _dt);
  st.frame = _frame;
  st.time += _dt;
  st.phase = std::fmod(st.phase + _dt * (5.f + 6.f * p.speed) * (p.walk > 0.01f ? 1.f : 0.f), 2 * kPi);

  const float t = st.time;
  const float swing = std::sin(st.phase) * p.walk * (25.f + 15.f * p.speed);
  // Body motion: a bob while walking, a bounce and a sway while dancing.
  float bob = std::fabs(std::sin(st.phase)) * 0.035f * h * p.walk + std::fabs(std::sin(t * 4.f)) * 0.05f * h * p.dance;
  float sway = std::sin(t * 4.f) * 8.f * p.dance;
  glm::mat4 base = glm::translate(feet, Vec3(0, bob, 0));
  base = glm::rotate(base, glm::radians(sway), Vec3(0, 0, 1));

  const Color skin{0.96f, 0.78f, 0.62f, 1};
  const Color pants = Shade(Color{shirt.r * 0.4f + 0.12f, shirt.g * 0.4f + 0.12f, shirt.b * 0.4f + 0.22f, 1}, 0.8f);
  const float hipY = 0.47f * h, shoulderY = 0.79f * h;
  const float legLen = 0.47f * h, armLen = 0.36f * h;
  const float legThick = std::min(0.32f * w, 0.11f * h), armThick = std::min(0.24f * w, 0.085f * h);

  // Legs: swing while walking, forward while seated, a small step while dancing.
  float step = std::sin(t * 8.f) * 12.f * p.dance;
  float legL = swing + 85.f * p.sit + step, legR = -swing + 85.f * p.sit - step;
  out.Add(S::Capsule, Limb(base, Vec3(-0.2f * w, hipY, 0), legL, 0, legLen, legThick), pants);
  out.Add(S::Capsule, Limb(base, Vec3(0.2f * w, hipY, 0), legR, 0, legLen, legThick), pants);

  // Body and head.
  glm::mat4 torso = glm::scale(glm::translate(base, Vec3(0, 0.635f * h, 0)), Vec3(0.9f * w, 0.38f * h, 0.62f * w));
  out.Add(S::Capsule, torso, shirt);
  float headD = 0.19f * h;
  Vec3 headC(0, 0.9f * h, 0.01f * h);
  out.Add(S::Sphere, glm::scale(glm::translate(base, headC), Vec3(headD)), skin);
  out.Add(S::Sphere, glm::scale(glm::translate(base, headC + Vec3(0, 0.035f * h, -0.012f * h)), Vec3(headD * 0.96f, headD * 0.72f, headD * 0.96f)),
          Color{0.22f, 0.14f, 0.1f, 1});
  // Eyes show which way the figure faces.
  for (float side : {-1.f, 1.f})
    out.Add(S::Box, glm::scale(glm::translate(base, headC + Vec3(side * 0.035f * h, 0.0f, headD * 0.46f)), Vec3(0.026f * h)),
            Color{0.08f, 0.08f, 0.1f, 1});

  // Arms: swing against the legs; held out to carry; up and waving to dance; busy in
  // front to play; one raised to the mouth to drink.
  float idle = std::sin(t * 1.7f) * 3.f;
  float rest = -swing * 0.9f + idle;
  float armL = rest, armR = rest;
  float mixCarry = std::clamp(p.carry, 0.f, 1.f);
  armL = armL + (75.f - armL) * mixCarry;
  armR = armR + (75.f - armR) * mixCarry;
  float play = std::sin(t * 12.f) * 10.f;
  armL += (55.f + play - armL) * p.play;
  armR += (55.f - play - armR) * p.play;
  armL += (150.f + std::sin(t * 6.f) * 20.f - armL) * p.dance;
  armR += (150.f - std::sin(t * 6.f) * 20.f - armR) * p.dance;
  armR += (145.f - armR) * p.drink;
  float spread = 8.f + 18.f * p.dance - 6.f * mixCarry;
  out.Add(S::Capsule, Limb(base, Vec3(-0.5f * w - armThick * 0.3f, shoulderY, 0), armL, -spread, armLen, armThick), shirt);
  out.Add(S::Capsule, Limb(base, Vec3(0.5f * w + armThick * 0.3f, shoulderY, 0), armR, spread, armLen, armThick), shirt);
  // Hands.
  for (int side = -1; side <= 1; side += 2) {
    float fwd = side < 0 ? armL : armR;
    glm::mat4 arm = Limb(base, Vec3(side * (0.5f * w + armThick * 0.3f), shoulderY, 0), fwd, side * spread, armLen, armThick);
    Vec3 hand = Vec3(arm * glm::vec4(0, -0.5f, 0, 1));
    out.Add(S::Sphere, glm::scale(glm::translate(glm::mat4(1), hand), Vec3(armThick * 1.25f)), skin);
  }
  if (p.drink > 0.5f) {
    glm::mat4 arm = Limb(base, Vec3(0.5f * w + armThick * 0.3f, shoulderY, 0), armR, spread, armLen, armThick);
    Vec3 hand = Vec3(arm * glm::vec4(0, -0.6f, 0, 1));
    out.Add(S::Cylinder, glm::scale(glm::translate(glm::mat4(1), hand + Vec3(0, 0.04f * h, 0)), Vec3(0.06f * h, 0.1f * h, 0.06f * h)),
            Color{0.95f, 0.7f, 0.2f, 1});
  }
}
