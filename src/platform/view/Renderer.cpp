/*
 * Registers the shape's settings and derives its world box from the local one.
 */
#include "platform/view/Renderer.h"

#include "platform/core/GameObject.h"

NC_ENUM_DEFINE(Renderer::Shape, {"Box", 0}, {"Cylinder", 1}, {"Sphere", 2}, {"Capsule", 3})

NC_REGISTER(Renderer, Component) {
  b.Field("shape", &Renderer::shape);
  b.Field("size", &Renderer::size);
  b.Field("center", &Renderer::center);
  b.Field("color", &Renderer::color);
}

Bounds Renderer::bounds() const {
  const Transform& t = transform();
  Vec3 e = size * 0.5f;
  Bounds b{t.TransformPoint(center - e), Vec3(0)};
  // Each bit of i picks one axis's sign: 5 (binary 101) is +x, -y, +z. Corner 0 already seeded the
  // box.
  for (int i = 1; i < 8; ++i) {
    Vec3 corner = center + Vec3(i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z);
    b.Encapsulate(t.TransformPoint(corner));
  }
  return b;
}
