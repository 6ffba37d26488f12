// One of a Transform's local values (position, rotation, scale), or of a RectTransform's
// settings. It reads as the plain value everywhere; every assignment of a different value
// tells its owner: a Transform's cached world pose (and, through its pose version, its
// children's) is then redone when next read, its watchers (the physics world) hear of it, and
// the canvas listing it knows to look, so nothing still has to be compared each frame.
//
// Assign whole values (`t.localPosition = p`, `t.localScale *= 2.f`). Writing one axis
// (`t.localPosition.y = 1`) or through a plain reference goes unheard: debug builds report
// the stale pose (or canvas) it leaves the first time it is read.
#pragma once
#include <cstring>

#include "platform/base/Math.h"

namespace transform_value {
// Tells the Transform that owns the value at `value` (its slot: 0 position, 1 rotation,
// 2 scale) that it changed. Defined with Transform, in Transform.h.
struct TellTransform {
  template <int Slot>
  static void Changed(void* value);
};
}  // namespace transform_value

// `Tell::Changed<Slot>(value)` finds the owner from the value's place and tells it.
template <class T, int Slot, class Tell = transform_value::TellTransform>
class TransformValue : public T {
 public:
  TransformValue() = default;
  // Explicit, and no constructors of the value's own: `t.localPosition = {1, 2, 3}` then has
  // one meaning, the tracked assignment of a plain value.
  explicit TransformValue(const T& v) : T(v) {}
  // Copies are plain values: `Vec3 p = t.localPosition`, never a second tracked field.
  TransformValue(const TransformValue&) = delete;

  TransformValue& operator=(const TransformValue& v) { return *this = static_cast<const T&>(v); }
  TransformValue& operator=(const T& v) {
    // Bitwise: -0 over +0 is a change (the cached pose keeps every bit of the old maths).
    if (std::memcmp(static_cast<const T*>(this), &v, sizeof(T)) != 0) {
      T::operator=(v);
      Tell::template Changed<Slot>(this);
    }
    return *this;
  }
  template <class U>
  TransformValue& operator+=(const U& u) {
    T v = *this;
    v += u;
    return *this = v;
  }
  template <class U>
  TransformValue& operator-=(const U& u) {
    T v = *this;
    v -= u;
    return *this = v;
  }
  template <class U>
  TransformValue& operator*=(const U& u) {
    T v = *this;
    v *= u;
    return *this = v;
  }
  template <class U>
  TransformValue& operator/=(const U& u) {
    T v = *this;
    v /= u;
    return *this = v;
  }
  // Reading one axis is fine; writing one would go unheard, so it does not compile.
  const float& operator[](glm::length_t i) const { return static_cast<const T&>(*this)[i]; }
  float& operator[](glm::length_t i) = delete;
};
