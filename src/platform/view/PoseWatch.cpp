#include "platform/view/PoseWatch.h"

#include "platform/core/Transform.h"
#include "platform/view/SameBits.h"

bool PoseWatch::Unchanged(const Transform* t) const {
  if (_length < 0) return false;
  int n = 0;
  for (; t; t = t->parent(), ++n) {
    if (n == _length) return false;
    const Level& l = _levels[n];
    if (l.transform != t || !SameBits(l.rotation, t->localRotation)) return false;
    if (_parts == Parts::Full && (!SameBits(l.position, t->localPosition) || !SameBits(l.scale, t->localScale))) return false;
  }
  return n == _length;
}

void PoseWatch::Keep(const Transform* t) {
  _length = 0;
  for (; t; t = t->parent()) {
    if (_length == kKept) {
      _length = -1;
      return;
    }
    Level& l = _levels[_length++];
    l.transform = t;
    l.rotation = t->localRotation;
    l.position = t->localPosition;
    l.scale = t->localScale;
  }
}
