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
    } else if (n == "IdleVariant") {
      float v = param.type == AnimatorParameter::Type::Int ? float(a->GetInteger(n))
                : param.type == AnimatorParameter::Type::Float ? a->GetFloat(n)
                                                               : -1.f;
      if (v >= 0) p.idleVariant = std::min(2, int(std::lround(v)));
    }
  }
  const std::string& s = a->currentStateName();
  // An idle variation (IdleDanceStep) is standing about, not dancing.
  if (s.rfind("Idle", 0) != 0) {
    if (Has(s, "Walk") || Has(s, "Move") || Has(s, "Run")) {
      p.walk = 1;
      p.speed = std::max(p.speed, 0.8f);
    }
    if (Has(s, "Carry")) p.carry = 1;
    if (Has(s, "Sit")) p.sit = 1;
    if (Has(s, "Dance") || Has(s, "Pole")) p.dance = 1;
    if (Has(s, "Blackjack") || Has(s, "Arcade") || Has(s, "Foosball") || Has(s, "Play")) p.play = 1;
    if (Has(s, "Drink")) p.drink = 1;
  }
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

const FigureDrawer::Pose& FigureDrawer::Draw(ShapeRenderer& out, uint64_t key, const Animator* animator, const glm::mat4& feet, float h,
                        float w, const Outfit& o) {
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

  // Each figure idles on its own clock, so a queue does not sway in step.
  const float t = st.time + float(key % 97u) * 0.37f;
  const float swing = std::sin(st.phase) * p.walk * (25.f + 15.f * p.speed);
  const float standing = std::clamp(1 - p.walk - p.sit - p.dance - p.play, 0.f, 1.f);
  const float hipY = 0.47f * h, shoulderY = 0.79f * h;
  // Seated: the hips come down to a chair's seat.
  const float seatDrop = (hipY - 0.27f * h) * p.sit;
  // Body motion: a bob while walking, a bounce and a sway while dancing, a weight shift
  // while standing about (queueing, waiting at a bar).
  // Standing, the animator's idle variation: a deep breath, a step on the spot, or a look
  // around, so staff waiting for work do not all stand alike.
  const int variant = target.idleVariant;
  const float breathing = variant == 0 ? standing : 0.f, stepping = variant == 1 ? standing : 0.f,
              looking = variant == 2 ? standing : 0.f;
  float bob = std::fabs(std::sin(st.phase)) * 0.035f * h * p.walk + std::fabs(std::sin(t * 4.f)) * 0.05f * h * p.dance +
              std::fabs(std::sin(t * 5.f)) * 0.025f * h * stepping;
  float sway = std::sin(t * 4.f) * 8.f * p.dance + std::sin(t * 1.3f) * 2.5f * standing + std::sin(t * 5.f) * 4.f * stepping;
  glm::mat4 base = glm::translate(feet, Vec3(0, bob - seatDrop, 0));
  base = glm::rotate(base, glm::radians(sway), Vec3(0, 0, 1));

  const float thighLen = 0.25f * h, shinLen = 0.22f * h, armLen = 0.36f * h;
  const float legThick = std::min(0.32f * w, 0.11f * h), armThick = std::min(0.24f * w, 0.085f * h);

  // Legs: thigh and shin. Walking swings the thigh and bends the knee of the leg behind;
  // seated, thighs forward and shins down; dancing, a small step.
  float step = std::sin(t * 8.f) * 12.f * p.dance + std::sin(t * 5.f) * 10.f * stepping;
  for (int side = -1; side <= 1; side += 2) {
    float thigh = (side < 0 ? swing : -swing) + 88.f * p.sit + (side < 0 ? step : -step);
    float knee = std::max(0.f, -std::sin(st.phase + (side < 0 ? 0.f : kPi))) * 45.f * p.walk + 88.f * p.sit;
    glm::mat4 hip = glm::translate(base, Vec3(side * 0.2f * w, hipY, 0));
    hip = glm::rotate(hip, glm::radians(-thigh), Vec3(1, 0, 0));
    out.Add(S::Capsule, glm::scale(glm::translate(hip, Vec3(0, -thighLen * 0.5f, 0)), Vec3(legThick, thighLen + legThick * 0.5f, legThick)),
            o.trousers);
    glm::mat4 kneeM = glm::rotate(glm::translate(hip, Vec3(0, -thighLen, 0)), glm::radians(knee), Vec3(1, 0, 0));
    out.Add(S::Capsule, glm::scale(glm::translate(kneeM, Vec3(0, -shinLen * 0.5f, 0)), Vec3(legThick * 0.92f, shinLen + legThick * 0.5f, legThick * 0.92f)),
            o.trousers);
    glm::mat4 foot = glm::rotate(glm::translate(kneeM, Vec3(0, -shinLen, 0)), glm::radians(-knee + thigh), Vec3(1, 0, 0));
    out.Add(S::Box, glm::scale(glm::translate(foot, Vec3(0, -0.015f * h, 0.035f * h)), Vec3(legThick * 1.05f, 0.045f * h, legThick * 1.7f)),
            o.shoes);
  }

  // Body.
  float breath = 1 + 0.04f * std::sin(t * 2.4f) * breathing;
  glm::mat4 torso = glm::scale(glm::translate(base, Vec3(0, 0.635f * h, 0)), Vec3(0.9f * w * breath, 0.38f * h, 0.62f * w * breath));
  out.Add(S::Capsule, torso, o.shirt);
  const float front = 0.31f * w;  // the torso's front surface, from its axis
  switch (o.role) {
    case Outfit::Role::Bartender: {
      // Waistcoat panel and a bow tie.
      out.Add(S::Box, glm::scale(glm::translate(base, Vec3(0, 0.6f * h, front)), Vec3(0.62f * w, 0.24f * h, 0.04f * w)), o.accent);
      Color tie{0.85f, 0.1f, 0.2f, 1};
      for (float sx : {-1.f, 1.f})
        out.Add(S::Box, glm::scale(glm::translate(base, Vec3(sx * 0.05f * h, 0.77f * h, front * 0.9f)), Vec3(0.07f * h, 0.05f * h, 0.03f * h)), tie);
      break;
    }
    case Outfit::Role::Waiter:
      // Apron from the waist to the knees.
      out.Add(S::Box, glm::scale(glm::translate(base, Vec3(0, 0.42f * h, front + 0.01f * h)), Vec3(0.8f * w, 0.3f * h, 0.03f * w)), o.accent);
      break;
    case Outfit::Role::Customer:
      out.Add(S::Box, glm::scale(glm::translate(base, Vec3(0, 0.5f * h, 0)), Vec3(0.86f * w, 0.035f * h, 0.6f * w)), o.accent);
      break;
    default: break;
  }

  // Head and face.
  float headD = 0.19f * h;
  Vec3 headC(0, 0.9f * h, 0.01f * h);
  glm::mat4 head = glm::rotate(glm::translate(base, headC), glm::radians(std::sin(t * 1.1f) * 40.f * looking), Vec3(0, 1, 0));
  out.Add(S::Sphere, glm::scale(head, Vec3(headD)), o.skin);
  auto hairPiece = [&](Vec3 at, Vec3 size) { out.Add(S::Sphere, glm::scale(glm::translate(head, at), size), o.hairColor); };
  switch (o.hair) {
    case Outfit::Hair::Bald: break;
    case Outfit::Hair::Long:
      hairPiece(Vec3(0, 0.035f * h, -0.012f * h), Vec3(headD * 1.0f, headD * 0.74f, headD * 1.0f));
      out.Add(S::Capsule, glm::scale(glm::translate(head, Vec3(0, -0.05f * h, -0.06f * h)), Vec3(headD * 0.9f, headD * 1.1f, headD * 0.4f)), o.hairColor);
      break;
    case Outfit::Hair::Bun:
      hairPiece(Vec3(0, 0.035f * h, -0.012f * h), Vec3(headD * 0.98f, headD * 0.72f, headD * 0.98f));
      hairPiece(Vec3(0, 0.1f * h, -0.05f * h), Vec3(headD * 0.45f));
      break;
    case Outfit::Hair::Curly:
      hairPiece(Vec3(0, 0.04f * h, -0.015f * h), Vec3(headD * 1.08f, headD * 0.8f, headD * 1.08f));
      for (float sx : {-1.f, 1.f}) hairPiece(Vec3(sx * 0.08f * h, 0.0f, -0.03f * h), Vec3(headD * 0.45f));
      break;
    default: hairPiece(Vec3(0, 0.035f * h, -0.012f * h), Vec3(headD * 0.96f, headD * 0.72f, headD * 0.96f)); break;
  }
  if (o.role == Outfit::Role::Player) {
    // A cap with its peak to the front: the player is the one in the hat.
    // It sits above the brows, so the face stays in view.
    out.Add(S::Sphere, glm::scale(glm::translate(head, Vec3(0, 0.07f * h, -0.005f * h)), Vec3(headD * 1.05f, headD * 0.5f, headD * 1.05f)), o.accent);
    out.Add(S::Box, glm::scale(glm::translate(head, Vec3(0, 0.062f * h, 0.095f * h)), Vec3(headD * 0.8f, 0.012f * h, headD * 0.45f)), o.accent);
  }
  // Eyes white with dark pupils, brows and a mouth: readable as a face at phone size.
  const float faceZ = headD * 0.47f;
  const Color white{0.97f, 0.97f, 1, 1}, pupil{0.06f, 0.06f, 0.09f, 1};
  for (float sx : {-1.f, 1.f}) {
    out.Add(S::Box, glm::scale(glm::translate(head, Vec3(sx * 0.037f * h, 0.004f * h, faceZ - 0.004f * h)), Vec3(0.036f * h, 0.034f * h, 0.012f * h)), white);
    out.Add(S::Box, glm::scale(glm::translate(head, Vec3(sx * 0.035f * h, 0.0f, faceZ + 0.003f * h)), Vec3(0.02f * h, 0.024f * h, 0.01f * h)), pupil);
    out.Add(S::Box, glm::scale(glm::translate(head, Vec3(sx * 0.038f * h, 0.03f * h, faceZ - 0.006f * h)), Vec3(0.038f * h, 0.008f * h, 0.01f * h)),
            Shade(o.hairColor, 0.8f));
  }
  float smile = 0.5f + 0.5f * std::max(p.dance, p.drink);
  out.Add(S::Box, glm::scale(glm::translate(head, Vec3(0, -0.045f * h, faceZ - 0.01f * h)), Vec3(0.045f * h, (0.01f + 0.008f * smile) * h, 0.012f * h)),
          Color{0.55f, 0.12f, 0.15f, 1});

  // Arms: swing against the legs; held out to carry; up and waving to dance; busy in
  // front to play; one raised to the mouth to drink; resting on the table when seated.
  float idle = std::sin(t * 1.7f) * 3.f;
  float rest = -swing * 0.9f + idle;
  float armL = rest, armR = rest;
  float mixCarry = std::clamp(p.carry, 0.f, 1.f);
  armL += (40.f - armL) * p.sit;
  armR += (40.f - armR) * p.sit;
  armL = armL + (75.f - armL) * mixCarry;
  armR = armR + (75.f - armR) * mixCarry;
  float play = std::sin(t * 12.f) * 10.f;
  armL += (55.f + play - armL) * p.play;
  armR += (55.f - play - armR) * p.play;
  armL += (150.f + std::sin(t * 6.f) * 20.f - armL) * p.dance;
  armR += (150.f - std::sin(t * 6.f) * 20.f - armR) * p.dance;
  armR += (145.f - armR) * p.drink;
  float spread = 8.f + 18.f * p.dance - 6.f * mixCarry + 4.f * std::sin(t * 2.4f) * breathing;
  for (int side = -1; side <= 1; side += 2) {
    float fwd = side < 0 ? armL : armR;
    glm::mat4 arm = Limb(base, Vec3(side * (0.5f * w + armThick * 0.3f), shoulderY, 0), fwd, side * spread, armLen, armThick);
    out.Add(S::Capsule, arm, o.shirt);
    Vec3 hand = Vec3(arm * glm::vec4(0, -0.5f, 0, 1));
    out.Add(S::Sphere, glm::scale(glm::translate(glm::mat4(1), hand), Vec3(armThick * 1.25f)), o.skin);
  }
  return p;
}
