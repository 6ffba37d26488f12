/*
 * Compares a Transform's address and version with those last kept; null counts as unchanged if
 * null was what was kept.
 */
#include "platform/view/PoseWatch.h"

#include "platform/core/Transform.h"

uint64_t PoseWatch::VersionOf(const Transform& t) const {
  return _parts == Parts::Rotation ? t.rotationVersion() : t.poseVersion();
}

bool PoseWatch::Unchanged(const Transform* t) const {
  if (!_kept || t != _transform) return false;
  return !t || VersionOf(*t) == _version;
}

void PoseWatch::Keep(const Transform* t) {
  _transform = t;
  _version = t ? VersionOf(*t) : 0;
  _kept = true;
}
