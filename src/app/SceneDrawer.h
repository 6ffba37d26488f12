// Draws the scene from its renderers and the UI model from its canvases, and turns mouse,
// touch and keys into the engine's input.
#pragma once

union SDL_Event;
class Context;
class ShapeRenderer;

class SceneDrawer {
 public:
  SceneDrawer(Context& ctx, ShapeRenderer& shapes);
  void HandleEvent(const SDL_Event* e);
  void FeedInput(int width, int height);  // before each game frame
  void Paused(Context& ctx);               // Escape: the stores commit while paused
  void Draw(int width, int height);
  void DrawUi(int width, int height, bool paused);

 private:
  Context& _ctx;
  ShapeRenderer& _shapes;
};
