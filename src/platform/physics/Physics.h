// Colliders, trigger contacts, queries and the character controller.
//
// Colliders register while live. Each step brings their world shapes up to date (only
// colliders whose shape changed are re-inserted in the broadphase grid and re-tested), then
// builds the sorted list of overlapping pairs in which one side is a trigger volume and the
// layer matrix lets the two layers meet. Enter, stay and exit come from diffing that list
// with the previous step's, and are delivered after the list is stored: exits first, then
// enters, then stays (stay every step a pair overlaps, the entering step included), each in
// order of the colliders' stable ids. Callbacks may disable, hide, destroy or spawn
// anything: every delivery re-checks that both colliders are still registered, so a contact
// ended by a callback gets no further calls, and a collider registered by a callback first
// meets others on the next step.
#pragma once
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "platform/physics/LayerMask.h"
#include "platform/base/Math.h"
#include "platform/physics/PhysicsSettings.h"

class Collider;
class CharacterController;
struct ColliderShape;

struct RaycastHit {
  Collider* collider = nullptr;  // valid until the scene changes; keep a Ref to hold on to it
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
};

class Physics {
 public:
  enum class QueryTriggers { Collide, Ignore };

  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  Vec3 gravity{0, -9.81f, 0};
  PhysicsSettings settings;

  void Step(float dt);  // one fixed step: shapes updated, then trigger exit/enter/stay
  // Brings every collider's world shape up to date now (queries do it themselves).
  void SyncTransforms();

  // Nearest hit along the ray within maxDistance; `direction` need not be normalised.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(), LayerMask mask = LayerMask::All(),
               QueryTriggers triggers = QueryTriggers::Collide);
  // Colliders touching the volume, in id order.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::All(),
                                       QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = Quat(1, 0, 0, 0),
                                    LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::Collide);
  static Vec3 ClosestPoint(const ColliderShape& shape, const Vec3& point);

  size_t colliderCount() const;
  size_t triggerPairCount() const;  // overlapping trigger pairs after the last step

 private:
  std::vector<Collider*> Overlap(const ColliderShape& shape, LayerMask mask, QueryTriggers triggers);
  friend class Collider;
  friend class CharacterController;
  void Add(Collider& c);
  // `transformAlive` false: the collider is freed with its object, whose Transform may be
  // gone already, so the Transform is not told to stop watching.
  void Remove(Collider& c, bool transformAlive = true);
  uint32_t MoveController(CharacterController& cc, const Vec3& motion);

  struct World;
  std::unique_ptr<World> _world;
};
