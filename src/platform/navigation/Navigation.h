// Navigation mesh and crowd agents.
//
// One navigation mesh serves the whole club: `UpdateNav` voxelises the walkable floor of
// every enabled NavMeshSurface, cuts out the footprint of every enabled NavMeshObstacle,
// erodes the floor by the agent radius and builds a tiled polygon mesh from it. A rebuild
// redoes only the tiles whose floor or obstacles changed (a new building touches a few),
// and one with nothing new to build changes nothing. A
// crowd then moves every enabled NavMeshAgent along paths on that mesh, steering round the
// others, and writes the positions back into the agents' Transforms once a frame (after
// the scheduler, see Context::RunFrame).
//
// Requests that can only get close say so: an off-mesh destination is moved to the
// nearest point of the mesh with a warning, and a path that cannot reach its end is
// reported as Partial.
#pragma once
#include <cstdint>
#include <string>
#include <memory>  // the mesh, query and crowd live behind a pointer so no navigation header leaks
#include <vector>

#include "platform/core/FieldRegistry.h"  // records and enumerations of the settings
#include "platform/base/Math.h"

class NavMeshAgent;
class NavMeshSurface;
class NavMeshObstacle;

enum class NavPathStatus : int32_t {
  Complete = 0,  // the path ends at the requested point
  Partial = 1,   // the path ends as close to the requested point as the mesh allows
  Invalid = 2,   // no path: no mesh, or the start is nowhere near it
};
const EnumInfo& DescribeEnum(NavPathStatus);

// How hard agents look for a way round each other. Most of the crowd's cost is here.
enum class NavAvoidanceQuality : int32_t { None = 0, Low = 1, Medium = 2, Good = 3, High = 4 };
const EnumInfo& DescribeEnum(NavAvoidanceQuality);

// How the mesh is built. Lengths in scene units, angles in degrees.
// Bounds (checked by `nightclub check` and again before every build): cell sizes within
// [kMinCellSize, kMaxCellSize], agent sizes within (0, kMaxAgentSize], surfaces and the
// floor they span no wider than kMaxExtent, and at most kMaxCells cells along a side.
struct NavMeshBuildSettings {
  static constexpr float kMinCellSize = 0.02f, kMaxCellSize = 5.0f;
  static constexpr float kMaxAgentSize = 50.0f;
  static constexpr float kMaxExtent = 10000.0f;
  static constexpr int kMaxCells = 4000;
  // An empty string when every setting is within its bounds, else what is not.
  std::string Problem() const;
  float cellSize = 0.2f;             // horizontal voxel size; smaller is finer and slower
  float cellHeight = 0.1f;           // vertical voxel size
  float agentRadius = 0.4f;          // the floor is eroded by this much from walls and obstacles
  float agentHeight = 2.0f;          // clearance an agent needs under anything overhead
  float agentMaxClimb = 0.3f;        // highest step an agent walks up
  float agentMaxSlope = 45.0f;       // steepest walkable floor
  float minRegionArea = 1.0f;        // square units; smaller islands are dropped
  float mergeRegionArea = 10.0f;     // square units; smaller regions merge with neighbours
  float maxEdgeLength = 12.0f;       // longest polygon edge along walls; 0 = no limit
  float maxEdgeError = 1.3f;         // voxels the outline may stray from the floor's edge
  float detailSampleDistance = 6.0f; // cells between height samples (at least 1)
  float detailSampleMaxError = 1.0f; // cell heights the detail mesh may stray
  int32_t tileSize = 32;             // cells along a tile's side (at least 8); a rebuild
                                     // redoes only the tiles under a change
  bool operator==(const NavMeshBuildSettings&) const = default;
  static const RecordInfo& StaticRecord();
};

struct NavCrowdSettings {
  NavAvoidanceQuality avoidanceQuality = NavAvoidanceQuality::Medium;
  float updateRate = 0;          // crowd steps per second; 0 = one step every frame. Between
                                 // steps the Transforms are interpolated.
  int32_t maxAgents = 256;       // crowd capacity, applied at the next UpdateNav
  float maxAgentRadius = 1.0f;   // largest agent radius the neighbour search covers (UpdateNav)
  static const RecordInfo& StaticRecord();
};

// A path from the path query: the corners to walk through, start and end included.
struct NavPath {
  std::vector<Vec3> corners;
  NavPathStatus status = NavPathStatus::Invalid;
};

class Navigation {
 public:
  Navigation();
  ~Navigation();
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  // Crowd behaviour; avoidance quality and update rate apply from the next Update.
  NavCrowdSettings crowdSettings;
  // Threads a rebuild builds its tiles on; 0 takes one per core, up to 4. The mesh is the
  // same bits however many.
  int buildThreads = 0;

  // Moves the agents by `dt` scaled seconds and writes their Transforms. Called once a
  // frame by Context::RunFrame after the scheduler.
  void Update(float dt);

  // Rebuilds the mesh from the enabled surfaces and obstacles. Every agent keeps its
  // place (moved to the nearest point of the new mesh) and its destination. Returns false,
  // with a log line, when no mesh could be built; agents then wait for the next rebuild.
  bool UpdateNav();
  // The same from the listed surfaces only (enabled ones, the first one's settings).
  bool UpdateNav(const std::vector<NavMeshSurface*>& surfaces);

  // Path from `start` to `end`, both moved to the nearest point of the mesh. `path` gets
  // the corners; the result is also in `path.status`.
  NavPathStatus CalculatePath(const Vec3& start, const Vec3& end, NavPath& path) const;
  // Nearest point of the mesh within `maxDistance` of `point`; false when there is none.
  // The search never reaches past the mesh's own bounds, however far `maxDistance` goes.
  bool SamplePosition(const Vec3& point, float maxDistance, Vec3& hit) const;

  bool hasMesh() const;
  int polygonCount() const;
  // The mesh as a triangle list (three points each), for drawing it.
  std::vector<Vec3> MeshTriangles() const;
  size_t agentCount() const { return _agents.size(); }
  // Rebuilds that changed the mesh (an UpdateNav with nothing new to build does not count).
  uint64_t rebuilds() const { return _rebuilds; }
  int tilesBuiltLastRebuild() const { return _tilesBuilt; }  // 0 when nothing had changed

 private:
  friend class NavMeshAgent;
  friend class NavMeshSurface;
  friend class NavMeshObstacle;
  struct Impl;

  void AddAgent(NavMeshAgent& agent);
  void RemoveAgent(NavMeshAgent& agent);
  void AddSurface(NavMeshSurface& s);
  void RemoveSurface(NavMeshSurface& s);
  void AddObstacle(NavMeshObstacle& o);
  void RemoveObstacle(NavMeshObstacle& o);

  bool PlaceAgent(NavMeshAgent& agent, const Vec3& position);  // into the crowd, at the nearest point
  void Unplace(NavMeshAgent& agent);
  bool RequestTarget(NavMeshAgent& agent, const Vec3& target, bool report);
  void SeparateCoincident();  // before each crowd step: agents on one point step apart
  void NarrowUnusedWalls();   // ...and agents that avoid no one keep only the walls close by
  void FollowPath(NavMeshAgent& agent);

  bool SetAgentDestination(NavMeshAgent& agent, const Vec3& target);
  bool WarpAgent(NavMeshAgent& agent, const Vec3& position);
  void ResetAgentPath(NavMeshAgent& agent);
  Vec3 AgentVelocity(const NavMeshAgent& agent) const;
  float AgentRemainingDistance(const NavMeshAgent& agent) const;
  bool AgentPathPending(const NavMeshAgent& agent) const;
  bool AgentHasPath(const NavMeshAgent& agent) const;

  std::unique_ptr<Impl> _impl;
  std::vector<Ref<NavMeshAgent>> _agents;      // enabled agents, in the order they came
  std::vector<Ref<NavMeshSurface>> _surfaces;  // enabled surfaces
  std::vector<Ref<NavMeshObstacle>> _obstacles;
  uint64_t _rebuilds = 0;
  int _tilesBuilt = 0;
};
