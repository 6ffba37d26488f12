// A perspective camera looking along its Transform's forward (+z), up +y. Screen points are
// pixels from the bottom-left corner; the screen defaults to the input's (720 x 1280
// portrait unless the front-end says otherwise).
#pragma once
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Camera : public Component {
  NC_CLASS(Camera)
 public:
  struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
  };

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.1f, 0.1f, 0.12f, 1};

  // The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
  static Camera* main();

  Vec2 screenSize() const;
  // x, y in pixels; z the distance in front of the camera (negative: behind it).
  Vec3 WorldToScreenPoint(const Vec3& world) const { return WorldToScreenPoint(world, screenSize()); }
  Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screen) const;
  Ray ScreenPointToRay(Vec2 point) const { return ScreenPointToRay(point, screenSize()); }
  Ray ScreenPointToRay(Vec2 point, Vec2 screen) const;

  void OnEnable() override;
  void OnDisable() override;
};
