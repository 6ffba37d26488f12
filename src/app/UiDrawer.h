// Draws the UI model (Ui::DrawList) with Dear ImGui's draw lists: world canvases first
// (boards over pads and customers, projected to the screen, farthest first), then screen
// canvases in their order. Images are rectangles, rounded when sliced, cut by their fill;
// sprites are painted icons (IconPainter); texts use a scalable font, fitted to their
// rectangle; panel groups' alpha fades everything below them; buttons get a pressable
// lip; joysticks show a ring and a knob at their deflection.
#pragma once
#include <cstddef>

#include "platform/base/Math.h"

struct ImDrawList;
struct ImFont;
class Camera;

class UiDrawer {
 public:
  // Before ImGui's first frame: bakes the game font (falls back to ImGui's own font).
  void LoadFonts();
  // `screen`: framebuffer pixels; `pointScale`: framebuffer pixels per ImGui unit.
  void Draw(ImDrawList* list, Vec2 screen, float pointScale, const Camera* camera);
  ImFont* Font(float pixels, bool bold) const;
  size_t itemsDrawn() const { return _items; }

 private:
  ImFont* _bold[4] = {};
  ImFont* _regular[4] = {};
  size_t _items = 0;
};
