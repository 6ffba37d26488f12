// The UI model's walks: refresh (canvas placement, layouts, rectangles), the draw list
// for the front-end, hit testing and clicks, and screen-to-rectangle projection.
//
// Hit test: the topmost element under the point that takes touches (an Image or Text with
// raycastTarget, a Button, a joystick) wins, screen canvases in sorting order, children
// above their parents, later siblings above earlier ones. Elements under a panel group
// that is transparent (alpha 0) or does not block touches are not hit at all: touches
// pass through them. The winning element gives the touch to the first Button or joystick
// on itself or its ancestors; a button that is not interactable (its own flag, or any
// enclosing group's) swallows the touch without clicking.
#pragma once
#include <functional>
#include <vector>

#include "platform/base/Math.h"
#include "platform/ui/RectTransform.h"

class Button;
class Camera;
class Canvas;
class FixedJoystick;
class GameObject;
class Image;
class Input;
class Scene;
class Text;
class Transform;

class Ui {
 public:
  struct Group {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };

  // One element to draw. Pointers are valid until the scene next changes; use them at once.
  struct DrawItem {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    Image* image = nullptr;        // may be null
    Text* text = nullptr;          // may be null
    Vec3 corners[4];               // world corners (screen canvases: pixels, z 0)
    Rect screenRect;               // axis-aligned screen box (world canvases: projected, if a camera was given)
    bool onScreen = true;          // world canvases: in front of the camera
    Group group;                   // effective panel group (alpha multiplies colours)
    int depth = 0;                 // 0 for the canvas itself
  };

  // Places screen canvases over the current screen, lays out layout groups, and brings
  // every rectangle and its Transform into step. Hit tests and the draw list do it first.
  static void Refresh();
  static void RefreshCanvas(Canvas& canvas);

  // Every root canvas in draw order: world canvases first (drawn with the scene), then
  // screen canvases by sorting order, then by when they were enabled. Each canvas's
  // elements follow it depth-first, in sibling order; hidden objects are skipped.
  static std::vector<DrawItem> DrawList(const Camera* worldCamera = nullptr);
  // The list is kept by the UI and rebuilt by the next call.
  static const std::vector<Canvas*>& Canvases();

  static Group EffectiveGroup(const GameObject& object);
  static Canvas* FindCanvas(const GameObject& object);  // nearest enclosing canvas

  static GameObject* Raycast(Vec2 screen);          // topmost element taking touches, or null
  static Button* ButtonAt(Vec2 screen);              // the button a touch there reaches, or null
  static bool Click(Vec2 screen);                    // clicks it when interactable; true if clicked

  // Where a screen point falls in a rectangle's local space (its pivot at the origin).
  // Screen canvases ignore the camera; world canvases use it (null: the canvas's camera,
  // then the main camera). False when the point's ray misses the rectangle's plane.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec2& local);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera = nullptr);

  // Building blocks for code and tests: an object with a RectTransform (and a canvas).
  static GameObject& CreateCanvas(Scene& scene, const std::string& name, bool screenSpace = true);
  static GameObject& CreateElement(Scene& scene, const std::string& name, Transform& parent, Vec2 size = Vec2(100, 100));

  // Frame input step: presses, clicks and joystick drags from the touches.
  static void ProcessTouches(const Input& input);

  // Registration, by the components themselves.
  static void Register(Canvas& c);
  static void Unregister(Canvas& c);
  static void Register(FixedJoystick& j);
  static void Unregister(FixedJoystick& j);

 private:
  static bool IsNested(Canvas& canvas);  // inside another canvas (refreshed and drawn with it)
  static bool Quiet(Canvas& canvas);     // nothing to sync: see RefreshCanvas
};
