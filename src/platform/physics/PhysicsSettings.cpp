/*
 * Edits the layer matrix through one pairwise setter that writes both mirrored bits, keeping it
 * symmetric.
 */
#include "platform/physics/PhysicsSettings.h"

bool PhysicsSettings::SetLayerCollision(int a, int b, bool collide) {
  if (!LayerMask::IsValidLayer(a) || !LayerMask::IsValidLayer(b)) return false;
  if (collide) {
    collisionMatrix[a] |= 1u << b;
    collisionMatrix[b] |= 1u << a;
  } else {
    collisionMatrix[a] &= ~(1u << b);
    collisionMatrix[b] &= ~(1u << a);
  }
  return true;
}

bool PhysicsSettings::SetCollisionMask(int layer, LayerMask mask) {
  if (!LayerMask::IsValidLayer(layer)) return false;
  // Layers absent from the mask are switched off, since each pair is written either way.
  for (int other = 0; other < LayerMask::kLayerCount; ++other) SetLayerCollision(layer, other, mask.Contains(other));
  return true;
}
