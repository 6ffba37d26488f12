/*
 * Dresses the scene's plain shapes as club props, built from shapes and floor decals handed to a
 * ShapeRenderer. Begin must come before the drawing calls, which write through the pointer it
 * stores and take their pulses from its time; End drops the pointer. DrawRenderer tries one look
 * after another for a renderer: true means it is dealt with, false means nothing was added and the
 * plain shape is still to be drawn. DrawComponent adds what hangs on a component instead, such as
 * chairs, a bar's light and the outline of an unbuilt building.
 */
#include "app/PropDrawer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "app/ShapeRenderer.h"
#include "app/Sparks.h"
#include "building/BuildableArea.h"
#include "building/BuildableAreaSave.h"
#include "collectables/Collectable.h"
#include "customers/TableController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/view/Renderer.h"
#include "production/BarController.h"
#include "production/BartenderController.h"

namespace {

using S = ShapeRenderer::Shape;
using Surface = ShapeRenderer::Surface;
using Decal = ShapeRenderer::Decal;

// Tolerances and sizes of the dressing, in scene units.
constexpr float kWallMinHeight = 1.8f;   // a box this tall and...
constexpr float kWallMinLength = 5.f;    // ...this long is a wall and gets a neon strip
constexpr float kShelfMinHeight = 1.5f;  // a bar's box this tall is its back shelf
constexpr float kSeatHeight = 0.46f;     // chair seats, where seated figures drop to

Color Hex(unsigned rgb, float a = 1) {
  return Color{float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, a};
}
// Factors over 1 brighten. Each channel is capped by itself, so strong factors also shift the hue:
// (0.8, 0.4, 0.2) by 1.6 gives (1, 0.64, 0.32). Alpha is kept.
Color Shade(const Color& c, float f) { return Color{std::min(1.f, c.r * f), std::min(1.f, c.g * f), std::min(1.f, c.b * f), c.a}; }
Color WithAlpha(const Color& c, float a) { return Color{c.r, c.g, c.b, a}; }

const unsigned kNeon[] = {0xff2fd1, 0x20e3ff, 0x8a5cff, 0xffd23f, 0x2f6bff};

// What a drink looks like lit up: the bar's bottles, neon and light pool.
Color DrinkGlow(CollectableType t) {
  // Types without a case of their own, money among them, fall to green.
  switch (t) {
    case CollectableType::Beer: return Hex(0xffb627);
    case CollectableType::Cocktail: return Hex(0xff4fa3);
    case CollectableType::Vine: return Hex(0xe0245e);
    case CollectableType::GameRoomTicket: return Hex(0x3d8bff);
    case CollectableType::DanceTicket: return Hex(0xb45cf0);
    default: return Hex(0x3ddc84);
  }
}


// Places a unit shape centred on its origin. The scale applies first, so `at` is the shape's
// centre in m's own units and is not stretched by `size`.
glm::mat4 Box(const glm::mat4& m, Vec3 at, Vec3 size) { return glm::scale(glm::translate(m, at), size); }

template <class T>
T* Up(const GameObject& o, int levels) {
  const Transform* t = &o.transform();
  for (int i = 0; t && i <= levels; ++i, t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

// Looks for the word anywhere in object names and component class names, so renaming either can
// change how a prop is drawn. Level 0 tests the object alone, and 3 goes on to three ancestors.
bool NamedOrClassed(const GameObject& o, const char* word, int levels) {
  const Transform* t = &o.transform();
  for (int i = 0; t && i <= levels; ++i, t = t->parent()) {
    if (t->gameObject().name.find(word) != std::string::npos) return true;
    for (const auto& c : t->gameObject().components())
      if (c->GetClass().name.find(word) != std::string::npos) return true;
  }
  return false;
}

// Exactly this class on the object or the few above it (the producer family's upgraders
// share the word but are machines, not stations).
bool HasClassNamed(const GameObject& o, const char* name, int levels) {
  const Transform* t = &o.transform();
  for (int i = 0; t && i <= levels; ++i, t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (c->GetClass().name == name) return true;
  return false;
}

// Scale applies first, then rotation, then position. Ghost starts from this matrix and multiplies
// the children's local values onto it.
glm::mat4 WorldOf(const Transform& t) {
  return glm::scale(glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()), t.lossyScale());
}

void Item(ShapeRenderer& out, CollectableType type, const glm::mat4& m, const Vec3& s, const Color& c) {
  const Color white{0.97f, 0.97f, 0.95f, 1}, glass{0.85f, 0.92f, 1.f, 1};
  switch (type) {
    case CollectableType::Beer:
      // The body runs from -0.5 to 0.3 of the height and the foam from 0.26 to 0.5. The overlap
      // hides the seam, and the handle sticks out to the side.
      out.Add(S::Cylinder, Box(m, Vec3(0, -0.1f * s.y, 0), Vec3(s.x, s.y * 0.8f, s.z)), c);
      out.Add(S::Cylinder, Box(m, Vec3(0, 0.38f * s.y, 0), Vec3(s.x * 1.06f, s.y * 0.24f, s.z * 1.06f)), white);
      out.Add(S::Box, Box(m, Vec3(0.58f * s.x, -0.05f * s.y, 0), Vec3(s.x * 0.25f, s.y * 0.45f, s.z * 0.18f)), Shade(c, 0.8f));
      break;
    case CollectableType::Cocktail:
      // The bowl spans 0.08 to 0.48, the stem -0.425 to 0.125 and the foot ends where the stem
      // begins, at -0.425.
      out.Add(S::Cylinder, Box(m, Vec3(0, 0.28f * s.y, 0), Vec3(s.x * 1.35f, s.y * 0.4f, s.z * 1.35f)), c);
      out.Add(S::Cylinder, Box(m, Vec3(0, -0.15f * s.y, 0), Vec3(s.x * 0.16f, s.y * 0.55f, s.z * 0.16f)), glass);
      out.Add(S::Cylinder, Box(m, Vec3(0, -0.46f * s.y, 0), Vec3(s.x * 0.9f, s.y * 0.07f, s.z * 0.9f)), glass);
      out.Add(S::Sphere, Box(m, Vec3(0.35f * s.x, 0.55f * s.y, 0), Vec3(s.x * 0.3f)), Hex(0xe0201e));
      break;
    case CollectableType::Vine:
      out.Add(S::Cylinder, Box(m, Vec3(0, -0.17f * s.y, 0), Vec3(s.x, s.y * 0.66f, s.z)), c);
      // The label is 4% wider than the bottle, because at the same width the two surfaces would
      // flicker through each other.
      out.Add(S::Cylinder, Box(m, Vec3(0, -0.17f * s.y, 0), Vec3(s.x * 1.04f, s.y * 0.25f, s.z * 1.04f)), Hex(0xf3e6c8));
      out.Add(S::Cylinder, Box(m, Vec3(0, 0.33f * s.y, 0), Vec3(s.x * 0.36f, s.y * 0.34f, s.z * 0.36f)), Shade(c, 0.7f));
      break;
    case CollectableType::GameRoomTicket:
      // Three discs on one axis, each narrower and taller than the one before, so the inner ones
      // show as rings on both faces.
      out.Add(S::Cylinder, Box(m, Vec3(0), Vec3(s.x, s.y, s.z)), c);
      out.Add(S::Cylinder, Box(m, Vec3(0), Vec3(s.x * 0.62f, s.y * 1.1f, s.z * 0.62f)), white);
      out.Add(S::Cylinder, Box(m, Vec3(0), Vec3(s.x * 0.45f, s.y * 1.2f, s.z * 0.45f)), c);
      break;
    case CollectableType::DanceTicket:
      out.Add(S::Box, Box(m, Vec3(0), s), c);
      out.Add(S::Box, Box(m, Vec3(-0.25f * s.x, 0, 0), Vec3(s.x * 0.08f, s.y * 1.1f, s.z * 1.02f)), white);
      break;
    default:  // money: a note with a pale middle band
      out.Add(S::Box, Box(m, Vec3(0), s), c);
      out.Add(S::Box, Box(m, Vec3(0), Vec3(s.x * 0.34f, s.y * 1.08f, s.z * 1.02f)), Hex(0xc8f5d2));
      break;
  }
}

}  // namespace

ShapeRenderer& PropDrawer::out() { return *_out; }

// The renderer is only borrowed, so it has to live until End.
void PropDrawer::Begin(ShapeRenderer& out, float time) {
  _out = &out;
  _time = time;
}

void PropDrawer::End() { _out = nullptr; }

void PropDrawer::DrawPlayerRing(const Vec3& feet, float width) {
  // Swings between 0.5 and 1, which takes the ring's alpha from 0.45 to 0.9.
  float pulse = 0.75f + 0.25f * std::sin(_time * 5.f);
  _out->AddDecal(Decal::Ring, Vec3(feet.x, feet.y + 0.02f, feet.z), width * 1.25f, Hex(0xffd23f, 0.9f * pulse), 0.72f);
  _out->AddDecal(Decal::Light, feet, width * 2.2f, Hex(0xffd23f, 0.18f));
}

// Returns the height of the deck's top in the units of `at`: 0.2 plus half of 0.1, so 0.25. The
// caller can stand something on it.
float PropDrawer::DrawMount(const glm::mat4& at, const Vec3& size, const Color& color) {
  const float deckY = 0.2f, deck = 0.1f;
  _out->Add(S::Cylinder, Box(at, Vec3(0, deckY, 0), Vec3(size.x, deck, size.z)), Shade(color, 1.6f));
  _out->Add(S::Cylinder, Box(at, Vec3(0, deckY - 0.07f, 0), Vec3(size.x * 1.06f, 0.04f, size.z * 1.06f)), Hex(0x20e3ff), Surface::Glow);
  Vec3 c(at[3]);
  // The light lies at world height 0, whatever the height of the mount.
  _out->AddDecal(Decal::Light, Vec3(c.x, 0, c.z), 0.6f * std::max(size.x, size.z), Hex(0x20e3ff, 0.35f));
  return deckY + 0.5f * deck;
}

void PropDrawer::DrawStool(const glm::mat4& feet, float seatHeight) {
  // Built from the floor up in the figure's own frame (feet lifted by the seat's raise).
  Vec3 at(feet[3]);
  glm::mat4 m = glm::translate(glm::mat4(1), Vec3(at.x, 0.f, at.z));  // the floor
  // Keeps only the figure's rotation. A quaternion read from a matrix expects pure rotation, so
  // `feet` must carry no scale.
  m = m * glm::mat4_cast(glm::quat_cast(glm::mat3(feet)));
  const Color seat = Hex(0xb0204a), frame = Hex(0xc8ccd6);
  // For a seat at 0.9 the cushion fills 0.8 to 0.9 and the post below it 0 to 0.8, so they meet
  // exactly.
  out().Add(S::Cylinder, Box(m, Vec3(0, seatHeight - 0.05f, -0.04f), Vec3(0.46f, 0.1f, 0.46f)), seat);
  out().Add(S::Cylinder, Box(m, Vec3(0, (seatHeight - 0.1f) * 0.5f, -0.04f), Vec3(0.07f, seatHeight - 0.1f, 0.07f)), frame);
  out().Add(S::Cylinder, Box(m, Vec3(0, 0.02f, -0.04f), Vec3(0.38f, 0.03f, 0.38f)), frame);
}

void PropDrawer::Floor(const Renderer& r, const glm::mat4& object, const GameObject& o) {
  glm::mat4 model = glm::scale(glm::translate(object, r.center), r.size);
  Bounds b = r.bounds();
  // The upper face in world space, where the light decal has to lie to be seen.
  float top = b.center.y + b.extents.y;
  if (NamedOrClassed(o, "DanceFloor", 3)) {
    _out->Add(S::Box, model, r.color, Surface::DanceFloor);
    float pulse = 0.3f + 0.12f * std::sin(_time * 3.f);
    _out->AddDecal(Decal::Light, Vec3(b.center.x, top, b.center.z), std::max(b.extents.x, b.extents.z) * 1.5f,
                   WithAlpha(Shade(r.color, 1.6f), pulse));
    return;
  }
  // The floor paints its own pools of coloured light (see the tiled surface).
  _out->Add(S::Box, model, r.color, Surface::Tiled);
}

float PropDrawer::PaidFraction(const BuildableArea& pad) {
  const BuildableAreaSave* save = pad.buildableAreaSave.Get();
  // Taking the larger of the two prices keeps the result from going negative. A full price of 200
  // with 50 left gives 0.75, and 250 left gives 0. Without a save, full equals left and the result
  // is 0 as well; a price of 0 skips the division.
  int32_t left = pad.RemainingPrice(), full = save ? std::max(save->FullPrice(), left) : left;
  return full > 0 ? 1.f - float(left) / float(full) : 0.f;
}

// The first match wins, so the order matters: tests by component and name come before those by
// size. A bar's long, tall back shelf would otherwise pass for a wall.
bool PropDrawer::DrawRenderer(const GameObject& o, const Renderer& r, const glm::mat4& object) {
  ShapeRenderer& out = *_out;
  glm::mat4 at = glm::translate(object, r.center);
  Vec3 size = r.size;
  if (auto* item = o.GetComponent<Collectable>()) {
    Item(out, item->collectableType, at, size, r.color);
    return true;
  }
  const Transform* parent = o.transform().parent();
  if (parent) {
    // The pad must point back at this very transform, so its other children are not drawn as
    // plates.
    if (auto* pad = parent->gameObject().GetComponent<BuildableArea>(); pad && pad->quad.Get() == &o.transform()) {
      // The pad: a dark plate inside a ring that fills as the price is paid, and a glow
      // that draws the eye to what to do next.
      float paid = PaidFraction(*pad);
      out.Add(S::Box, glm::scale(at, size), Hex(0x14203a));
      Vec3 c(object * glm::vec4(r.center, 1));
      // Decals take world positions and sizes, unlike the shapes, which take a matrix. The length
      // of the matrix's first column is the object's x scale: a 2 by 3 plate at scale 1.5 gets a
      // radius of 1.5.
      float radius = 0.5f * std::min(size.x, size.z) * glm::length(Vec3(object[0]));
      float y = c.y + 0.5f * size.y + 0.01f;
      out.AddDecal(Decal::Progress, Vec3(c.x, y, c.z), radius, WithAlpha(r.color, 1), paid);
      out.AddDecal(Decal::Ring, Vec3(c.x, y, c.z), radius * 0.62f, Hex(0xffffff, 0.35f), 0.9f);
      float pulse = 0.28f + 0.12f * std::sin(_time * 4.f);
      out.AddDecal(Decal::Light, Vec3(c.x, y, c.z), radius * 2.2f, WithAlpha(r.color, pulse));
      return true;
    }
  }
  if (auto* table = o.GetComponent<TableController>()) {
    // A top on a leg and a foot, standing on the floor at the object's origin; the chairs
    // come with the table's seats.
    (void)table;
    // The top sits at the upper face of the renderer's box, but no lower than 0.75. A box centred
    // at 0.3 and 0.6 tall reaches only 0.6 and is raised.
    float topY = std::max(0.75f, r.center.y + 0.5f * size.y);
    Color top = Shade(r.color, 1.55f);
    out.Add(S::Cylinder, Box(object, Vec3(0, topY - 0.04f, 0), Vec3(size.x * 1.05f, 0.08f, size.z * 1.05f)), top);
    out.Add(S::Cylinder, Box(object, Vec3(0, topY + 0.002f, 0), Vec3(size.x * 0.8f, 0.01f, size.z * 0.8f)), Shade(top, 1.15f));
    out.Add(S::Cylinder, Box(object, Vec3(0, topY * 0.5f, 0), Vec3(0.16f, topY, 0.16f)), Hex(0x2a2a33));
    out.Add(S::Cylinder, Box(object, Vec3(0, 0.02f, 0), Vec3(size.x * 0.5f, 0.04f, size.z * 0.5f)), Hex(0x2a2a33));
    return true;
  }
  // Runs before the shape test below because some room props are cylinders.
  if (RoomProp(o, r, object)) return true;
  if (r.shape != Renderer::Shape::Box) return false;
  Bounds b = r.bounds();
  Vec3 ext = b.extents;
  // Extents are half sizes, so this means more than 5 units both ways and less than 0.6 thick.
  if (ext.x > 2.5f && ext.z > 2.5f && ext.y < 0.3f) {
    Floor(r, object, o);
    return true;
  }
  if (BarController* bar = parent ? parent->gameObject().GetComponent<BarController>() : nullptr) {
    BartenderController* bt = bar->bartenderController.Get();
    // Without a bartender the colour falls back to beer. DrawComponent does the same, so the light
    // on the floor matches the bar.
    Color glow = DrinkGlow(bt ? bt->produceItem : CollectableType::Beer);
    if (size.y >= kShelfMinHeight) {
      // The back shelf: two boards of bottles facing the counter, neon on top.
      out.Add(S::Box, glm::scale(at, size), Shade(r.color, 0.8f));
      // About one bottle per 0.4 units, never fewer than three. A shelf 2.2 wide gets five, 0.44
      // apart, the first at -0.88.
      int n = std::max(3, int(size.x / 0.4f));
      for (int row = 0; row < 2; ++row) {
        // The boards lie 5% of the height below the middle and 22% above it. y is a board's top
        // face, and the bottles, 0.28 tall and centred at y + 0.14, stand on it.
        float y = -0.5f * size.y + size.y * (0.45f + 0.27f * float(row));
        out.Add(S::Box, Box(at, Vec3(0, y - 0.02f, 0.5f * size.z), Vec3(size.x * 0.96f, 0.04f, 0.2f)), Hex(0x3a2418));
        for (int i = 0; i < n; ++i) {
          float x = -0.5f * size.x + (float(i) + 0.5f) * size.x / float(n);
          // Each third bottle is darker, and adding the row shifts the pattern so the dark ones do
          // not line up.
          Color bottle = (i + row) % 3 == 0 ? Shade(glow, 0.7f) : glow;
          out.Add(S::Cylinder, Box(at, Vec3(x, y + 0.14f, 0.5f * size.z + 0.04f), Vec3(0.13f, 0.28f, 0.13f)), bottle);
        }
      }
      out.Add(S::Box, Box(at, Vec3(0, 0.5f * size.y + 0.03f, 0.5f * size.z), Vec3(size.x, 0.06f, 0.06f)), glow, Surface::Glow);
      return true;
    }
    // Parts of a bar no wider than 1 fall through to the tests below.
    if (!o.GetComponent<Collectable>() && size.x > 1.f) {
      // The counter: a bright top, a neon strip along the front and taps in the drink's colour.
      out.Add(S::Box, glm::scale(at, size), r.color);
      out.Add(S::Box, Box(at, Vec3(0, 0.5f * size.y + 0.03f, 0), Vec3(size.x * 1.04f, 0.06f, size.z * 1.1f)), Hex(0x4a2c3e));
      // The counter's top is 1.1 times as deep as its body, so the strip is set at that
      // overhanging edge and not at the body's face.
      out.Add(S::Box, Box(at, Vec3(0, 0.5f * size.y + 0.035f, 0.5f * size.z * 1.1f), Vec3(size.x * 1.04f, 0.065f, 0.03f)), glow, Surface::Glow);
      out.Add(S::Box, Box(at, Vec3(0, -0.3f * size.y, 0.5f * size.z + 0.01f), Vec3(size.x * 0.98f, 0.05f, 0.02f)), glow, Surface::Glow);
      out.Add(S::Box, Box(at, Vec3(0, 0.38f * size.y, 0.5f * size.z + 0.01f), Vec3(size.x * 0.98f, 0.03f, 0.02f)), glow, Surface::Glow);
      for (float x : {-0.35f, -0.2f}) {
        out.Add(S::Cylinder, Box(at, Vec3(x * size.x, 0.5f * size.y + 0.2f, -0.2f * size.z), Vec3(0.06f, 0.34f, 0.06f)), Hex(0xd0d4dc));
        out.Add(S::Sphere, Box(at, Vec3(x * size.x, 0.5f * size.y + 0.4f, -0.2f * size.z), Vec3(0.1f)), glow);
      }
      return true;
    }
  }
  if (size.y >= kWallMinHeight && std::max(ext.x, ext.z) * 2 >= kWallMinLength) {
    out.Add(S::Box, glm::scale(at, size), Shade(r.color, 0.8f));
    // The hash depends only on the object's handle, so a wall keeps its neon colour from frame to
    // frame.
    uint32_t h = Sparks::Hash(o.handle().index);
    Color neon = Hex(kNeon[h % std::size(kNeon)]);
    // Slightly larger than the wall on both sides, so the strip shows all round instead of sinking
    // into it.
    out.Add(S::Box, Box(at, Vec3(0, 0.5f * size.y + 0.04f, 0), Vec3(size.x + 0.05f, 0.08f, size.z + 0.05f)), neon, Surface::Glow);
    out.Add(S::Box, Box(at, Vec3(0, 0.5f * size.y - 0.5f, 0), Vec3(size.x + 0.04f, 0.05f, size.z + 0.04f)), Shade(neon, 0.8f), Surface::Glow);
    return true;
  }
  if (HasClassNamed(o, "UpgradeArea", 1) && std::max(size.x, size.z) > 0.8f && size.y < 0.4f) {
    // An upgrade station: round, green, with an upward chevron ring; never mistaken for a pad.
    Vec3 c(object * glm::vec4(r.center, 1));
    float radius = 0.5f * std::max(size.x, size.z) * glm::length(Vec3(object[0]));
    // Thin plates are drawn at least 0.08 thick so the round base can be seen.
    out.Add(S::Cylinder, Box(at, Vec3(0), Vec3(size.x, std::max(size.y, 0.08f), size.z)), Hex(0x123a2a));
    out.AddDecal(Decal::Ring, Vec3(c.x, c.y + 0.5f * size.y + 0.02f, c.z), radius, Hex(0x3ddc84, 0.95f), 0.8f);
    out.AddDecal(Decal::Light, Vec3(c.x, c.y, c.z), radius * 2.f, Hex(0x3ddc84, 0.25f + 0.1f * std::sin(_time * 3.f)));
    return true;
  }
  return false;
}

// Matches on object and class names and on the box's proportions. True may also come with nothing
// drawn, as for the foosball rods, to keep their plain shape out of the scene.
bool PropDrawer::RoomProp(const GameObject& o, const Renderer& r, const glm::mat4& object) {
  // Rooms are known by the kind of their controller, so any room of a kind reads alike.
  ShapeRenderer& out = *_out;
  glm::mat4 at = glm::translate(object, r.center);
  Vec3 size = r.size;
  bool box = r.shape == Renderer::Shape::Box, flat = size.y < 0.1f;
  if (o.name.find("Screen") != std::string::npos) {
    out.Add(box ? S::Box : S::Cylinder, glm::scale(at, size), r.color, Surface::Glow);
    return true;
  }
  if (flat && box && NamedOrClassed(o, "DanceFloor", 2)) {
    out.Add(S::Box, glm::scale(at, size), r.color, Surface::DanceFloor);
    Vec3 c(object * glm::vec4(r.center, 1));
    float pulse = 0.22f + 0.1f * std::sin(_time * 3.f);
    out.AddDecal(Decal::Light, c, 0.75f * std::max(size.x, size.z) * glm::length(Vec3(object[0])), WithAlpha(Shade(r.color, 1.4f), pulse));
    return true;
  }
  const Transform* parent = o.transform().parent();
  const GameObject* owner = parent ? &parent->gameObject() : nullptr;
  if (!owner) return false;
  // Level 0 looks at the direct parent alone. The height and width limits pick the cabinet and
  // leave out the room's broad parts.
  if (box && size.y > 1.5f && std::max(size.x, size.z) < 1.6f && NamedOrClassed(*owner, "GameRoom", 0)) {
    // An arcade cabinet facing its queue (-z): body, a lit screen, a marquee, a control deck.
    out.Add(S::Box, glm::scale(at, size), Shade(r.color, 0.55f));
    // The panels are 0.02 thick, so centring them 0.01 in front of the cabinet puts their backs
    // exactly on its face.
    float front = -0.5f * size.z - 0.01f;
    out.Add(S::Box, Box(at, Vec3(0, 0.18f * size.y, front), Vec3(size.x * 0.75f, size.y * 0.3f, 0.02f)), Shade(r.color, 1.3f), Surface::Glow);
    out.Add(S::Box, Box(at, Vec3(0, 0.44f * size.y, front), Vec3(size.x * 0.9f, size.y * 0.1f, 0.02f)), r.color, Surface::Glow);
    out.Add(S::Box, Box(at, Vec3(0, -0.08f * size.y, front - 0.12f), Vec3(size.x * 0.85f, 0.06f, 0.26f)), Hex(0x222233));
    for (float x : {-0.2f, 0.1f, 0.25f})
      out.Add(S::Sphere, Box(at, Vec3(x * size.x, -0.08f * size.y + 0.05f, front - 0.12f), Vec3(0.08f)), x < 0 ? Hex(0xff3b3b) : Hex(0xffd23f));
    return true;
  }
  if (box && NamedOrClassed(*owner, "Foosball", 0) && size.y > 0.5f) {
    // The box, a green pitch with white lines, and rods across with little players.
    out.Add(S::Box, glm::scale(at, size), Hex(0x5a3a22));
    out.Add(S::Box, Box(at, Vec3(0, 0.5f * size.y + 0.01f, 0), Vec3(size.x * 0.9f, 0.02f, size.z * 0.85f)), r.color);
    out.Add(S::Box, Box(at, Vec3(0, 0.5f * size.y + 0.025f, 0), Vec3(0.03f, 0.01f, size.z * 0.8f)), Hex(0xffffff));
    for (int i = 0; i < 6; ++i) {
      // Six rods run from -0.4 to 0.4 of the length in steps of 0.16, with the teams taking turns.
      float x = -0.4f * size.x + 0.16f * size.x * float(i);
      Color team = i % 2 ? Hex(0x2f6bff) : Hex(0xff3b3b);
      // The rotation stands last and so acts first: it turns the upright cylinder to lie along z,
      // and only then does the scale stretch it along z. In the other order the rod would be
      // stretched across its axis.
      out.Add(S::Cylinder, Box(at, Vec3(x, 0.5f * size.y + 0.12f, 0), Vec3(0.04f, 0.04f, size.z * 1.3f)) *
                               glm::rotate(glm::mat4(1), glm::radians(90.f), Vec3(1, 0, 0)),
              Hex(0xc8ccd6));
      for (float z : {-0.25f, 0.f, 0.25f})
        out.Add(S::Box, Box(at, Vec3(x, 0.5f * size.y + 0.1f, z * size.z), Vec3(0.06f, 0.14f, 0.06f)), team);
    }
    return true;
  }
  if (o.name == "Rods" && NamedOrClassed(*owner, "Foosball", 0)) return true;  // drawn with the table
  if (r.shape == Renderer::Shape::Cylinder && NamedOrClassed(*owner, "BlackJack", 0)) {
    // Green felt in a dark rim, cards dealt and a stack of chips.
    float h = size.y;
    // As with the tables, the box's upper face gives the height, here no lower than 0.8.
    float topY = std::max(0.8f, r.center.y + 0.5f * h);
    out.Add(S::Cylinder, Box(object, Vec3(0, topY - 0.05f, 0), Vec3(size.x * 1.06f, 0.1f, size.z * 1.06f)), Hex(0x3a2418));
    out.Add(S::Cylinder, Box(object, Vec3(0, topY + 0.005f, 0), Vec3(size.x * 0.94f, 0.02f, size.z * 0.94f)), r.color);
    out.Add(S::Cylinder, Box(object, Vec3(0, topY * 0.5f, 0), Vec3(size.x * 0.3f, topY, size.z * 0.3f)), Hex(0x2a2a33));
    for (int i = 0; i < 3; ++i)
      out.Add(S::Box, Box(object, Vec3(-0.5f + 0.5f * float(i), topY + 0.02f, -0.25f), Vec3(0.16f, 0.01f, 0.22f)), Hex(0xf5f5f5));
    // Chips are 0.03 thick and 0.03 apart, so they stack without gaps.
    for (int i = 0; i < 4; ++i)
      out.Add(S::Cylinder, Box(object, Vec3(0.55f, topY + 0.02f + 0.03f * float(i), 0.3f), Vec3(0.14f, 0.03f, 0.14f)),
              i % 2 ? Hex(0x2d7ff9) : Hex(0xf5f5f5));
    return true;
  }
  if (r.shape == Renderer::Shape::Cylinder && NamedOrClassed(*owner, "PoleDance", 1)) {
    // Only the height tells the pole from its stage; both hang under the same owner.
    if (size.y > 2.f) {  // the pole: chrome that catches the light
      out.Add(S::Cylinder, glm::scale(at, size), Hex(0xf0f0ff), Surface::Glow);
      return true;
    }
    out.Add(S::Cylinder, glm::scale(at, size), r.color);
    Vec3 c(object * glm::vec4(r.center, 1));
    float radius = 0.5f * std::max(size.x, size.z) * glm::length(Vec3(object[0]));
    out.Add(S::Cylinder, Box(at, Vec3(0, 0.5f * size.y + 0.01f, 0), Vec3(size.x * 1.02f, 0.03f, size.z * 1.02f)), Hex(0xff4fd8), Surface::Glow);
    out.AddDecal(Decal::Light, Vec3(c.x, 0, c.z), radius * 2.2f, Hex(0xff4fd8, 0.3f + 0.08f * std::sin(_time * 2.f)));
    // Narrower than the glowing disc and 0.005 higher, so it covers the middle and leaves a lit
    // rim.
    out.Add(S::Cylinder, Box(at, Vec3(0, 0.5f * size.y + 0.02f, 0), Vec3(size.x * 0.9f, 0.02f, size.z * 0.9f)), Shade(r.color, 1.3f));
    return true;
  }
  return false;
}

void PropDrawer::DrawComponent(const Component& c, const glm::mat4& object) {
  ShapeRenderer& out = *_out;
  (void)object;
  if (auto* table = dynamic_cast<const TableController*>(&c)) {
    const Color seat = Hex(0xb0204a), frame = Hex(0x2a2a33);
    for (const CustomerSit& s : table->customerSits) {
      const Transform* p = s.sitPoint.Get();
      if (!p) continue;
      // The seat's forward faces the table: the chair's back stands behind it.
      glm::mat4 m = glm::translate(glm::mat4(1), p->position()) * glm::mat4_cast(p->rotation());
      out.Add(S::Box, Box(m, Vec3(0, kSeatHeight - 0.04f, -0.05f), Vec3(0.52f, 0.08f, 0.5f)), seat);
      out.Add(S::Box, Box(m, Vec3(0, kSeatHeight + 0.3f, -0.3f), Vec3(0.52f, 0.56f, 0.07f)), seat);
      out.Add(S::Cylinder, Box(m, Vec3(0, kSeatHeight * 0.5f, -0.05f), Vec3(0.08f, kSeatHeight, 0.08f)), frame);
      out.Add(S::Cylinder, Box(m, Vec3(0, 0.02f, -0.05f), Vec3(0.4f, 0.03f, 0.4f)), frame);
    }
    return;
  }
  if (auto* bar = dynamic_cast<const BarController*>(&c)) {
    BartenderController* bt = bar->bartenderController.Get();
    Color glow = DrinkGlow(bt ? bt->produceItem : CollectableType::Beer);
    // The point lies 1.5 units along the bar's own forward axis, turned into world space for the
    // decal.
    out.AddDecal(Decal::Light, bar->transform().TransformPoint(Vec3(0, 0, 1.5f)), 3.2f, WithAlpha(glow, 0.3f));
    return;
  }
  if (auto* pad = dynamic_cast<const BuildableArea*>(&c)) {
    // The outline is for a building still to come: once the pad has created it, or its object is
    // active, nothing is added.
    if (!pad->isCreated())
      if (GameObject* target = pad->targetBuilding.Get(); target && !target->activeSelf()) Ghost(*target);
    return;
  }
}

void PropDrawer::Ghost(const GameObject& root) {
  // What the pad will build, as a faint see-through outline of its shapes.
  const Color ghost{0.6f, 0.9f, 1.f, 0.24f};
  struct Open {
    const GameObject* o;
    glm::mat4 m;
  };
  // A stack replaces recursion. Each entry carries its object's finished world matrix, so a child
  // needs only its local values.
  std::vector<Open> open{{&root, WorldOf(root.transform())}};
  while (!open.empty()) {
    // Copied, not referenced: the entry is popped at once, and the pushes below may move the
    // vector's storage.
    Open cur = open.back();
    open.pop_back();
    if (auto* r = cur.o->GetComponent<Renderer>()) {
      S shape = r->shape == Renderer::Shape::Cylinder ? S::Cylinder
                : r->shape == Renderer::Shape::Sphere ? S::Sphere
                : r->shape == Renderer::Shape::Capsule ? S::Capsule
                                                       : S::Box;
      _out->Add(shape, glm::scale(glm::translate(cur.m, r->center), r->size), ghost);
    }
    for (Transform* child : cur.o->transform().children()) {
      const Transform& t = *child;
      // The same order as in WorldOf, position, rotation, scale, so children line up with the
      // root.
      glm::mat4 m = glm::scale(glm::translate(cur.m, t.localPosition) * glm::mat4_cast(t.localRotation), t.localScale);
      open.push_back({&child->gameObject(), m});
    }
  }
}
