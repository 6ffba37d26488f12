// A figure that walks on the navigation mesh: it joins the crowd when enabled, leaves it
// when disabled, and its Transform follows the crowd's position (and, with
// `updateRotation`, its walking direction) every frame.
//
// Settings may be changed at any time (a speed upgrade writes `speed`); the crowd picks
// them up in its next update. Moving the Transform from outside (a tween, a re-parent that
// changes the world position) places the agent there, keeping its destination.
#pragma once
#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "platform/navigation/Navigation.h"  // NavPathStatus

class NavMeshAgent : public Component {
  NC_CLASS(NavMeshAgent)
 public:
  float speed = 3.5f;            // top walking speed, units per second
  float angularSpeed = 120.0f;   // degrees per second the facing turns toward the walking direction
  float acceleration = 8.0f;     // units per second squared, speeding up and braking
  float stoppingDistance = 0.0f; // the agent holds still once its path is this short
  float radius = 0.4f;           // body radius others keep away from
  float height = 2.0f;
  int32_t avoidancePriority = 50;  // 0..99; lower is more important: it gives way less
  bool updateRotation = true;      // the facing follows the walking direction
  bool isStopped = false;          // holds still (braking) but keeps its path and destination

  void OnEnable() override;
  void OnDisable() override;

  // Walks to `target`, or to the nearest point of the mesh when `target` is off it (logged,
  // and `pathStatus()` reads Partial). False, with a log line, when the agent is not on a
  // mesh or no point of the mesh is near `target`; the agent then keeps what it was doing.
  bool SetDestination(const Vec3& target);
  // Puts the agent at `position` (the nearest point of the mesh) and drops its path.
  bool Warp(const Vec3& position);
  void ResetPath();

  Vec3 destination() const { return _destination; }  // the point on the mesh being walked to
  Vec3 velocity() const;
  float remainingDistance() const;  // along the path; infinity while no path is known
  bool hasPath() const;             // a path is being walked (not yet within stoppingDistance)
  bool pathPending() const;         // a path was asked for and is still being computed
  NavPathStatus pathStatus() const { return _pathStatus; }
  bool isOnNavMesh() const { return _crowdIndex >= 0; }

 private:
  friend class Navigation;
  int _crowdIndex = -1;           // slot in the crowd; -1 while not on a mesh
  bool _hasDestination = false;   // a destination is set (kept across rebuilds)
  bool _holding = false;          // within stoppingDistance of the destination
  bool _reportedPath = false;     // the outcome of the current path request was checked
  bool _waitingForSlot = false;   // turned away by a full crowd
  bool _narrowWalls = false;      // the crowd holds only the walls close by (not avoiding)
  float _holdFrom = 0;            // path length left when holding began
  float _remaining = 0;           // path length left after the last crowd step
  Vec3 _holdAt{0, 0, 0};          // where the path ended when holding began
  Vec3 _destination{0, 0, 0};
  Vec3 _requested{0, 0, 0};       // what the game asked for: asked again after a rebuild
  // Off-mesh destinations already reported, the last few: a waiter's round asks for the
  // same bar points again and again, and each is said once.
  std::array<Vec3, 4> _offMeshTargets{};
  uint8_t _offMeshCount = 0, _offMeshNext = 0;
  NavPathStatus _pathStatus = NavPathStatus::Invalid;
  Vec3 _previous{0, 0, 0};        // crowd positions before and after the last step, for
  Vec3 _current{0, 0, 0};         // interpolating between crowd steps
  Vec3 _written{0, 0, 0};         // last position written into the Transform
  Vec3 _shown{0, 0, 0};           // the crowd position that write came from
  bool _untouched = false;        // this frame found the Transform where it was written
  Vec2 _headingOf{0, 0};          // crowd velocity (x, z) the walking direction is from,
  float _heading = 0;             // ...that direction's yaw in degrees...
  bool _walkingOn = false;        // ...and whether it is fast enough to turn the figure
  float _yaw = 0;                 // degrees the crowd last turned the figure to...
  Quat _turnedTo{0, 0, 0, 0};     // ...and the local rotation that gave (none yet)
};
