// Draws the scene from its components: every shown, enabled Renderer as an instanced
// shape with its colour; characters (a capsule Renderer with an Animator) as posed
// figures (FigureDrawer); playing particle effects and trails as billboards; soft blob
// shadows under figures and under small things off the floor. The view is the main
// camera's pose, which the camera rig (blends, shakes) has set in its late update.
// Nothing here knows the game's classes, so new content shows without changes.
#pragma once
#include <cstddef>

#include "app/FigureDrawer.h"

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

 private:
  void Walk(GameObject& o, const glm::mat4& parent);
  void Particles(const class ParticleEffect& p, const glm::mat4& world);
  void Trail(const class TrailRenderer& t);

  Context& _ctx;
  ShapeRenderer& _shapes;
  FigureDrawer _figures;
  const Camera* _camera = nullptr;
  double _lastTime = -1;
  size_t _renderers = 0, _shadows = 0;
};
