// Draws the scene from its components: every shown, enabled Renderer as an instanced
// shape with its colour; characters (a capsule Renderer with an Animator) as posed
// figures (FigureDrawer) in outfits by role (Outfit), the player on its mount riding it;
// furniture, items, pads and the club's lights dressed by the game components they carry
// (PropDrawer); playing particle effects and trails as billboards (those on a screen
// canvas are UiDrawer's); soft blob shadows under figures and under small things off the
// floor, one per stack. The view is the main camera's pose, which the camera rig (blends,
// shakes) has set in its late update. Anything the dressing does not know is drawn as its
// plain shape, so new content shows without changes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "app/CameraFraming.h"
#include "app/FigureDrawer.h"
#include "app/PropDrawer.h"

class Camera;
class Context;
class GameObject;
class ShapeRenderer;

class SceneDrawer {
 public:
  SceneDrawer(Context& ctx, ShapeRenderer& shapes) : _ctx(ctx), _shapes(shapes) {}
  // Clears to the camera's background and draws the 3D pass into the current viewport.
  void Draw(int width, int height);
  // The camera of the last Draw (null when the scene has none); boards project with it.
  const Camera* camera() const { return _camera; }
  size_t renderersDrawn() const { return _renderers; }
  size_t figuresDrawn() const { return _figures.figureCount(); }
  // The player's chest in the last Draw; false when no player was drawn.
  bool playerAt(Vec3& out) const {
    out = _player;
    return _havePlayer;
  }

 private:
  void Walk(GameObject& o, const glm::mat4& parent);
  void Particles(const class ParticleEffect& p, const glm::mat4& world);
  void DrawRider(const GameObject& mount, const class Renderer& r, const class Renderer& body, const glm::mat4& m);
  void Trail(const class TrailRenderer& t);

  Context& _ctx;
  ShapeRenderer& _shapes;
  FigureDrawer _figures;
  PropDrawer _props;
  CameraFraming _framing;
  double _lastUnscaled = -1;
  const Camera* _camera = nullptr;
  double _lastTime = -1;
  size_t _renderers = 0, _shadows = 0;
  std::unordered_set<uint64_t> _shadowCells;  // floor squares that have a small thing's shadow this frame
  Vec3 _player{0, 0, 0};
  bool _havePlayer = false;
};
