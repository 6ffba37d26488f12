// Physics content settings: which layer pairs may meet, and the broadphase cell size.
// The matrix is symmetric; by default every pair meets. A pair that may not meet gets no
// trigger events and no character-controller contact.
#pragma once
#include <array>
#include <cstdint>

#include "platform/physics/LayerMask.h"

class PhysicsSettings {
 public:
  PhysicsSettings() { collisionMatrix.fill(~0u); }

  // Both directions at once. Layers outside 0..31 are refused (false, nothing changes).
  bool SetLayerCollision(int a, int b, bool collide);
  bool IgnoreLayerCollision(int a, int b, bool ignore = true) { return SetLayerCollision(a, b, !ignore); }
  bool LayersCollide(int a, int b) const {
    return LayerMask::IsValidLayer(a) && LayerMask::IsValidLayer(b) && ((collisionMatrix[a] >> b) & 1u);
  }
  // Layers that `layer` may meet.
  LayerMask CollisionMask(int layer) const {
    return LayerMask::IsValidLayer(layer) ? LayerMask{collisionMatrix[layer]} : LayerMask::None();
  }
  // Replace a whole row (and the matching column). Returns false for a bad layer number.
  bool SetCollisionMask(int layer, LayerMask mask);

  std::array<uint32_t, LayerMask::kLayerCount> collisionMatrix;  // row a, bit b: a meets b
  float cellSize = 4;  // = 4 // broadphase grid cell edge, in scene units
};
