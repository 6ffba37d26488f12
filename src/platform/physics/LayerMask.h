// A set of physics layers (0..31) as bits, for queries and the collision matrix.
#pragma once
#include <cstdint>
#include <initializer_list>

struct LayerMask {
  uint32_t bits = ~0u;  // = all layers

  static constexpr int kLayerCount = 32;
  static constexpr LayerMask All() { return LayerMask{~0u}; }
  static constexpr LayerMask None() { return LayerMask{0u}; }
  // Mask of the given layer numbers; numbers outside 0..31 are left out.
  static constexpr LayerMask Of(std::initializer_list<int> layers) {
    LayerMask m{0u};
    for (int l : layers)
      if (IsValidLayer(l)) m.bits |= 1u << l;
    return m;
  }
  static constexpr bool IsValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
  constexpr bool Contains(int layer) const { return IsValidLayer(layer) && (bits >> layer) & 1u; }
  constexpr bool operator==(const LayerMask&) const = default;
};
