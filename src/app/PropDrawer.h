// Makes the club's furniture say what it is, from the game components it carries rather
// than from names, so new content of the same kinds reads right unchanged:
//   items (Collectable)        beer mugs with foam, cocktail glasses, wine bottles, chips,
//                              tickets and money notes in their content colours
//   tables (TableController)   a top on a leg, a chair at every seat
//   bars (BarController)       bottles on the back shelf and neon along the counter in the
//                              drink's colour, and a pool of that colour on the floor
//   pay pads (BuildableArea)   a dark plate with a ring that fills as the price is paid, and
//                              a faint ghost of what the pad will build
//   upgrade stations           a round plate with a green ring (a flat Renderer on or just
//                              under an UpgradeArea)
//   dance floors               lit tiles that change in turns and a glow above them
//   rooms (by their controller) arcade cabinets with lit screens, a foosball pitch with
//                              rods, a blackjack table's felt, cards and chips, a pole
//                              stage with a neon rim; screens glow; a raised seat gets a stool
//   walls                      a neon strip along their top
//   the player                 a bright ring under its feet
// Pools of coloured light lie over the floor between the furniture: the mood of a club at
// night, kept dim enough that the pads, boards and items stay the brightest things.
#pragma once
#include <cstdint>
#include <glm/mat4x4.hpp>

#include "platform/base/Math.h"

class BuildableArea;
class Component;
class GameObject;
class Renderer;
class ShapeRenderer;

class PropDrawer {
 public:
  void Begin(ShapeRenderer& out, float time);
  // For each shown Renderer: true when this drew the object's look itself (instead of the
  // plain shape). `object`: the object's world matrix.
  bool DrawRenderer(const GameObject& o, const Renderer& r, const glm::mat4& object);
  // For each shown, enabled component: what goes with it.
  void DrawComponent(const Component& c, const glm::mat4& object);
  // A figure's feet: the player gets its ring.
  void DrawPlayerRing(const Vec3& feet, float width);
  // The player's mount (a Renderer the player shows in place of its body): a hover board
  // in the mount's colour under `at` (the renderer's centre). Returns the deck's top, the
  // height above `at` the rider stands on.
  float DrawMount(const glm::mat4& at, const Vec3& size, const Color& color);
  // A stool whose seat is `seatHeight` above the floor, under the figure at `feet`.
  void DrawStool(const glm::mat4& feet, float seatHeight);
  void End();
  // How much of a pad's full content price is paid (0..1): the fill of its ring, right
  // from the start of a run that continues an earlier one.
  static float PaidFraction(const BuildableArea& pad);

 private:
  void Floor(const Renderer& r, const glm::mat4& object, const GameObject& o);
  bool RoomProp(const GameObject& o, const Renderer& r, const glm::mat4& object);
  ShapeRenderer& out();
  void Ghost(const GameObject& root);
  ShapeRenderer* _out = nullptr;
  float _time = 0;
};
