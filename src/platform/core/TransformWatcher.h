// Told when a watched Transform's world pose may have changed: the Transform itself or one
// of its parents moved, turned, scaled or was reparented. Called during the write, so it only
// notes the fact; the watcher reads the new pose when it needs it.
#pragma once

class Transform;

class TransformWatcher {
 public:
  // `tag`: what the watcher gave with Transform::Watch (the physics world: a collider slot).
  virtual void OnTransformMoved(Transform& moved, int tag) = 0;

 protected:
  ~TransformWatcher() = default;
};
