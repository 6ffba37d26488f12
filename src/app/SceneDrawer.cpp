#include "app/SceneDrawer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/Gl.h"
#include "app/ShapeRenderer.h"
#include "app/Sparks.h"
#include "platform/view/Animator.h"
#include "player/PlayerController.h"
#include "platform/view/Camera.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/view/ParticleEffect.h"
#include "platform/view/Renderer.h"
#include "platform/core/Scene.h"
#include "platform/base/Time.h"
#include "platform/view/TrailRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Ui.h"

namespace {

constexpr float kFloorY = 0.f;        // the club's floor, where blob shadows lie
constexpr size_t kMaxShadows = 400;   // beyond this many, small things go without
constexpr float kShadowCell = 0.3f;   // small things within one such square share a shadow
constexpr int kPlayerLayer = 8;
constexpr int kCustomerLayer = 14;    // customers stand on the demand-area layer
constexpr int kRoleSearchDepth = 4;   // a figure's body sits a few levels under its root

ShapeRenderer::Shape ShapeOf(Renderer::Shape s) {
  switch (s) {
    case Renderer::Shape::Cylinder: return ShapeRenderer::Shape::Cylinder;
    case Renderer::Shape::Sphere: return ShapeRenderer::Shape::Sphere;
    case Renderer::Shape::Capsule: return ShapeRenderer::Shape::Capsule;
    default: return ShapeRenderer::Shape::Box;
  }
}

uint64_t KeyOf(const GameObject& o) {
  Handle h = o.handle();
  return (uint64_t(h.index) << 32) | h.generation;
}

// The character's animator: on the body itself or on an object a few levels up. A
// disabled one still marks a character (a dealer whose table nobody uses): it is drawn
// standing still, not as a bare capsule.
const Animator* AnimatorFor(const GameObject& o) {
  const Transform* t = &o.transform();
  for (int up = 0; t && up < 3; ++up, t = t->parent())
    if (auto* a = t->gameObject().GetComponent<Animator>()) return a;
  return nullptr;
}

bool HasClass(const GameObject& o, const char* word) {
  for (const auto& c : o.components())
    if (c->GetClass().name.find(word) != std::string::npos) return true;
  return false;
}

// Who a figure is, from its object and the few above it: the player by tag or layer, a
// customer by its layer (seeded by the customer's root, which keeps its clothes through
// the pool), staff by the controllers that drive them; anyone else wears its colour.
Outfit OutfitOf(const GameObject& body, const Color& color) {
  const Transform* t = &body.transform();
  for (int up = 0; t && up < kRoleSearchDepth; ++up, t = t->parent()) {
    const GameObject& o = t->gameObject();
    if (o.tag == "Player" || o.layer == kPlayerLayer) return Outfit::ForPlayer(color);
    if (o.layer == kCustomerLayer) return Outfit::ForCustomer(o.handle().index);
    if (HasClass(o, "Bartender")) return Outfit::ForStaff(Outfit::Role::Bartender, color, o.handle().index);
    if (HasClass(o, "Waiter")) return Outfit::ForStaff(Outfit::Role::Waiter, color, o.handle().index);
  }
  return Outfit::ForStaff(Outfit::Role::Other, color, body.handle().index);
}

// The player's body when `o` is the mount the player shows in its place (the mount
// upgrade hides the body): the rider to draw on the mount, or null.
const Renderer* RiderOf(const GameObject& o) {
  const Transform* parent = o.transform().parent();
  const PlayerController* pc = parent ? parent->gameObject().GetComponent<PlayerController>() : nullptr;
  if (!pc || pc->MeshWithMount.Get() != &o) return nullptr;
  const GameObject* body = pc->MeshWithoutMount.Get();
  return body ? body->GetComponent<Renderer>() : nullptr;
}

}  // namespace

void SceneDrawer::Draw(int width, int height) {
  Time& time = _ctx.time();
  float dt = _lastTime < 0 ? 0.f : float(time.time - _lastTime);
  _lastTime = time.time;

  float realDt = _lastUnscaled < 0 ? 0.f : float(time.unscaledTime - _lastUnscaled);
  _lastUnscaled = time.unscaledTime;
  Camera* main = Camera::main();
  _camera = main;
  float aspect = height > 0 ? float(width) / float(height) : 1.f;
  if (main) _framing.Apply(_ctx, *main, aspect, realDt);
  Vec3 eye(0, 18, -14), forward = glm::normalize(Vec3(0, -18, 14)), up(0, 1, 0);
  float fov = 50, nearClip = 0.3f, farClip = 300;
  Color bg{0.08f, 0.06f, 0.12f, 1};
  if (_camera) {
    const Transform& t = _camera->transform();
    eye = t.position();
    forward = t.forward();
    up = t.up();
    fov = _camera->fieldOfView;
    nearClip = _camera->nearClipPlane;
    farClip = _camera->farClipPlane;
    bg = _camera->backgroundColor;
  }
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Left-handed like the world: +x right, +y up, +z into the screen.
  glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(fov, 1.f, 170.f)), aspect, nearClip, farClip);
  glm::mat4 view = glm::lookAtLH(eye, eye + forward, up);

  _shapes.Begin(view, proj, eye);
  _shapes.SetTime(float(time.unscaledTime));
  _props.Begin(_shapes, float(time.unscaledTime));
  _figures.Begin(dt);
  _renderers = _shadows = 0;
  _shadowCells.clear();
  _havePlayer = false;
  for (GameObject* root : _ctx.scene().roots()) Walk(*root, glm::mat4(1));
  _figures.End();
  _props.End();
  _shapes.End();
}

void SceneDrawer::Walk(GameObject& o, const glm::mat4& parent) {
  if (!o.activeInHierarchy()) return;
  const Transform& t = o.transform();
  glm::mat4 m = glm::translate(parent, t.localPosition) * glm::mat4_cast(t.localRotation);
  m = glm::scale(m, t.localScale);
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* r = dynamic_cast<const Renderer*>(c.get())) {
      ++_renderers;
      const Animator* anim = r->shape == Renderer::Shape::Capsule ? AnimatorFor(o) : nullptr;
      if (anim) {
        // A character: the figure stands on the capsule's bottom, facing the object's +z.
        glm::mat4 feet = glm::translate(m, r->center - Vec3(0, r->size.y * 0.5f, 0));
        Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
        feet = glm::scale(feet, Vec3(1) / glm::max(scale, Vec3(1e-4f)));
        float h = r->size.y * scale.y, w = std::max(r->size.x * scale.x, r->size.z * scale.z);
        Outfit outfit = OutfitOf(o, r->color);
        const Animator* posing = anim->isActiveAndEnabled() ? anim : nullptr;
        const FigureDrawer::Pose& pose = _figures.Draw(_shapes, KeyOf(o), posing, feet, h, w, outfit);
        Vec3 at(feet[3]);
        // Seated with the body raised off the floor (a stage's or a game table's seat): a
        // stool under the hips, so nobody sits on air.
        if (pose.sit > 0.5f && at.y > kFloorY + 0.12f) _props.DrawStool(feet, at.y - kFloorY + 0.27f * h);
        if (_shadows++ < kMaxShadows) _shapes.AddShadow(Vec3(at.x, kFloorY, at.z), w * 0.85f);
        if (outfit.role == Outfit::Role::Player) {
          _props.DrawPlayerRing(Vec3(at.x, kFloorY, at.z), w);
          _player = at + Vec3(0, 0.6f * h, 0);
          _havePlayer = true;
        }
        continue;
      }
      if (const Renderer* body = RiderOf(o)) {
        DrawRider(o, *r, *body, m);
        continue;
      }
      Bounds b = r->bounds();
      Vec3 ext = b.extents;
      if (!_props.DrawRenderer(o, *r, m)) {
        glm::mat4 model = glm::scale(glm::translate(m, r->center), r->size);
        _shapes.Add(ShapeOf(r->shape), model, r->color);
      }
      // Small things off the floor (items in hand, flying notes) get a shadow to sit on; a
      // stack or a pile casts one, not one per item blended over the same spot.
      float footprint = std::max(ext.x, ext.z);
      if (footprint < 0.6f && b.center.y - ext.y > kFloorY + 0.2f && _shadows < kMaxShadows) {
        auto cell = [](float v) { return uint64_t(uint32_t(int32_t(std::floor(v / kShadowCell)))); };
        if (_shadowCells.insert(cell(b.center.x) << 32 | cell(b.center.z)).second) {
          ++_shadows;
          _shapes.AddShadow(Vec3(b.center.x, kFloorY, b.center.z), footprint * 1.3f);
        }
      }
    } else if (auto* p = dynamic_cast<const ParticleEffect*>(c.get())) {
      // Effects on a screen canvas (confetti) belong to the screen: UiDrawer draws them.
      const Canvas* canvas = Ui::FindCanvas(o);
      if (p->isPlaying() && !(canvas && canvas->isScreenSpace())) Particles(*p, m);
    } else if (auto* tr = dynamic_cast<const TrailRenderer*>(c.get())) {
      Trail(*tr);
    } else {
      _props.DrawComponent(*c, m);
    }
  }
  for (Transform* child : t.children()) Walk(child->gameObject(), m);
}

void SceneDrawer::DrawRider(const GameObject& mount, const Renderer& r, const Renderer& body, const glm::mat4& m) {
  // The player rides its mount standing, so it still reads as the player, not as a box.
  glm::mat4 at = glm::translate(m, r.center);
  float deckTop = _props.DrawMount(at, r.size, r.color);
  Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
  glm::mat4 feet = glm::scale(glm::translate(at, Vec3(0, deckTop, 0)), Vec3(1) / glm::max(scale, Vec3(1e-4f)));
  Vec3 bodyScale = body.transform().lossyScale();
  float h = body.size.y * bodyScale.y, w = std::max(body.size.x * bodyScale.x, body.size.z * bodyScale.z);
  _figures.Draw(_shapes, KeyOf(mount), nullptr, feet, h, w, Outfit::ForPlayer(body.color));
  Vec3 base(m[3]);
  if (_shadows++ < kMaxShadows) _shapes.AddShadow(Vec3(base.x, kFloorY, base.z), std::max(r.size.x, r.size.z) * 0.7f);
  _props.DrawPlayerRing(Vec3(base.x, kFloorY, base.z), w);
  _player = Vec3(feet[3]) + Vec3(0, 0.6f * h, 0);
  _havePlayer = true;
}

void SceneDrawer::Particles(const ParticleEffect& p, const glm::mat4& world) {
  // A burst of sparks thrown up and out, falling back, fading; looping effects keep each
  // spark on its own phase so the stream never pulses.
  Vec3 origin(world[3]);
  float scale = std::max(0.2f, glm::length(Vec3(world[0])));
  int n = std::clamp(p.particleCount, 0, 200);
  for (int i = 0; i < n; ++i) {
    auto [seed, tt, life] = Sparks::Of(p, i, n);
    if (life >= 1) continue;
    float a = Sparks::Unit(seed) * 6.2831853f, spread = 0.3f + 0.7f * Sparks::Unit(seed);
    float speed = (1.8f + 2.2f * Sparks::Unit(seed)) * scale;
    Vec3 v(std::cos(a) * spread, 1.2f + Sparks::Unit(seed), std::sin(a) * spread);
    Vec3 pos = origin + v * speed * tt * 0.6f + Vec3(0, -3.5f * scale, 0) * tt * tt;
    Color c = p.color;
    c.a *= 1 - life * life;
    _shapes.AddBillboard(pos, (0.12f + 0.1f * Sparks::Unit(seed)) * scale * (1 - 0.5f * life), c);
  }
}

void SceneDrawer::Trail(const TrailRenderer& tr) {
  const auto& pts = tr.points();
  float life = std::max(0.01f, tr.time);
  for (size_t i = 0; i < pts.size(); ++i) {
    float fade = 1 - std::clamp(pts[i].age / life, 0.f, 1.f);
    Color c = tr.color;
    c.a *= fade;
    _shapes.AddBillboard(pts[i].position, tr.width * (0.4f + 0.6f * fade), c);
    if (i + 1 < pts.size()) {
      // Fill the gap to the next point so the ribbon reads as one stroke.
      Vec3 d = pts[i + 1].position - pts[i].position;
      int steps = std::min(8, int(glm::length(d) / std::max(0.02f, tr.width * 0.5f)));
      for (int s = 1; s < steps; ++s)
        _shapes.AddBillboard(pts[i].position + d * (float(s) / float(steps)), tr.width * (0.4f + 0.6f * fade), c);
    }
  }
}
