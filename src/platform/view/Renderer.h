// What the front-end draws for an object: a simple shape of a size and a colour, centred
// at `center` in the object's local space. World bounds follow the Transform (rotation
// and scale included).
#pragma once
#include <cstdint>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Renderer : public Component {
  NC_CLASS(Renderer)
 public:
  enum class Shape : int32_t { Box, Cylinder, Sphere, Capsule };

  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};
  Vec3 center{0, 0, 0};
  Color color{1, 1, 1, 1};  // the material colour

  Color materialColor() const { return color; }
  void SetMaterialColor(const Color& c) { color = c; }
  Bounds localBounds() const { return Bounds{center, size * 0.5f}; }
  // The world-axis box around the shape's local box.
  Bounds bounds() const;
};

const EnumInfo& DescribeEnum(Renderer::Shape);
