// Draws the UI model (Ui::DrawList) with Dear ImGui's draw lists: world canvases first
// (boards over pads and customers, projected to the screen, farthest first), then screen
// canvases in their order. Images are rectangles, rounded when sliced, cut by their fill;
// sprites are painted icons (IconPainter); texts use a scalable font, fitted to their
// rectangle; panel groups' alpha fades everything below them; buttons get a pressable
// lip; particle effects on screen canvases burst as confetti from their rectangle; joysticks show a ring and a knob at their deflection while a finger holds them
// (the ring comes to where the finger went down and goes when it lifts). A world board
// that would leave the screen is slid back inside whole, so none is cut at the top.
#pragma once
#include <cstddef>

#include "platform/base/Math.h"

struct ImDrawList;
struct ImVec2;
struct ImFont;
class Camera;

class UiDrawer {
 public:
  // How far a board spanning [lo, hi] at or just past an edge must move to lie inside the
  // view less `margin` (ImGui units, y down): sideways either way, down from the top, never
  // up from the bottom; a board larger than the view keeps its top-left edge inside.
  // `top`: where the screen's top panels end; boards stay below it.
  static ImVec2 BoardShift(ImVec2 lo, ImVec2 hi, ImVec2 view, float margin, float top = 0);
  // Before ImGui's first frame: bakes the game font (falls back to ImGui's own font).
  void LoadFonts();
  // `screen`: framebuffer pixels; `pointScale`: framebuffer pixels per ImGui unit.
  void Draw(ImDrawList* list, Vec2 screen, float pointScale, const Camera* camera);
  ImFont* Font(float pixels, bool bold) const;
  // A world point boards must not hide (the player): a board over it is drawn see-through.
  void SetKeepClear(bool on, const Vec3& world) {
    _keepClear = on;
    _keepClearAt = world;
  }
  size_t itemsDrawn() const { return _items; }

 private:
  ImFont* _bold[4] = {};
  ImFont* _regular[4] = {};
  size_t _items = 0;
  bool _keepClear = false;
  Vec3 _keepClearAt{0, 0, 0};
};
