// Draws the current tutorial step during gameplay: its one-line hint on a banner just
// under the money counter (well clear of the joystick at the bottom), and a bobbing arrow
// over the point the step is about. A point off the screen gets an edge arrow turned
// towards it. Nothing is drawn when no step is current.
#pragma once
#include "platform/base/Math.h"

struct ImDrawList;
class Camera;
class UiDrawer;

class TutorialDrawer {
 public:
  // `screen`: framebuffer pixels; `pointScale`: framebuffer pixels per ImGui unit.
  static void Draw(ImDrawList* list, Vec2 screen, float pointScale, const Camera* camera, const UiDrawer& fonts,
                   double seconds);
};
