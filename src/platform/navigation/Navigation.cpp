// Building the mesh (Recast), querying it (Detour) and moving the crowd (DetourCrowd).
//
// [SECTION] settings records
// [SECTION] helpers
// [SECTION] building the mesh
// [SECTION] queries
// [SECTION] agents
// [SECTION] the crowd step
#include "platform/navigation/Navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/base/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"

// ---- [SECTION] settings records ------------------------------------------------------

NC_ENUM_DEFINE(NavPathStatus, {"Complete", 0}, {"Partial", 1}, {"Invalid", 2})
NC_ENUM_DEFINE(NavAvoidanceQuality, {"None", 0}, {"Low", 1}, {"Medium", 2}, {"Good", 3}, {"High", 4})

NC_RECORD_DEFINE(NavMeshBuildSettings) {
  b.Field("cellSize", &NavMeshBuildSettings::cellSize);
  b.Field("cellHeight", &NavMeshBuildSettings::cellHeight);
  b.Field("agentRadius", &NavMeshBuildSettings::agentRadius);
  b.Field("agentHeight", &NavMeshBuildSettings::agentHeight);
  b.Field("agentMaxClimb", &NavMeshBuildSettings::agentMaxClimb);
  b.Field("agentMaxSlope", &NavMeshBuildSettings::agentMaxSlope);
  b.Field("minRegionArea", &NavMeshBuildSettings::minRegionArea);
  b.Field("mergeRegionArea", &NavMeshBuildSettings::mergeRegionArea);
  b.Field("maxEdgeLength", &NavMeshBuildSettings::maxEdgeLength);
  b.Field("maxEdgeError", &NavMeshBuildSettings::maxEdgeError);
  b.Field("detailSampleDistance", &NavMeshBuildSettings::detailSampleDistance);
  b.Field("detailSampleMaxError", &NavMeshBuildSettings::detailSampleMaxError);
  b.Field("tileSize", &NavMeshBuildSettings::tileSize);
}

NC_RECORD_DEFINE(NavCrowdSettings) {
  b.Field("avoidanceQuality", &NavCrowdSettings::avoidanceQuality);
  b.Field("updateRate", &NavCrowdSettings::updateRate);
  b.Field("maxAgents", &NavCrowdSettings::maxAgents);
  b.Field("maxAgentRadius", &NavCrowdSettings::maxAgentRadius);
  b.Field("avoidanceWallReach", &NavCrowdSettings::avoidanceWallReach);
}

// ---- [SECTION] helpers ---------------------------------------------------------------

namespace {

constexpr unsigned short kWalkFlag = 1;   // every polygon gets it: flag 0 fails the default filter
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCrowdSteps = 4;         // crowd steps per frame at a fixed update rate
constexpr int kMaxTiles = 1 << 12;        // tile ids take 12 of a polygon id's 22 bits at most
constexpr int kMaxNearestPolys = 1024;    // polygons weighed when looking for the nearest point
constexpr float kHoldSlack = 0.02f;       // an agent this close to its end stops steering
constexpr float kResumeSlack = 0.1f;      // ...and walks back once pushed this much further
constexpr float kFinalApproach = 1.0f;    // path length left where avoidance is switched off
// Agents closer than this (sideways) count as on one point, and the later one in crowd
// order is moved off it by kUnstack.
constexpr float kCoincident = 0.005f;
constexpr float kUnstack = 0.05f;

std::string Fmt(const Vec3& v) {
  char b[96];
  std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return b;
}

std::string Name(const Component& c) {
  std::string n(1, '\'');
  n += c.gameObject().Path();
  n += '\'';
  return n;
}

// Agent warnings come during play: they are composed in a kept buffer (the navigation's
// `message`), so saying one allocates nothing once the buffer has its room.
void Put(std::string& out, const char* text) { out += text; }
void Put(std::string& out, int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%d", n);
  out += b;
}
void Put(std::string& out, const Vec3& v) {
  char b[96];
  std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  out += b;
}
void PutPath(std::string& out, const Transform& t) {
  if (const Transform* parent = t.parent()) {
    PutPath(out, *parent);
    out += '/';
  }
  out += t.gameObject().name;
}
void Put(std::string& out, const Component& c) {
  out += '\'';
  PutPath(out, c.gameObject().transform());
  out += '\'';
}
template <class... Parts>
const std::string& Compose(std::string& out, const Parts&... parts) {
  out.clear();
  (Put(out, parts), ...);
  return out;
}

Vec3 ToVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

// Recast reports its failures through its context; keep the last one for our log line.
class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string last;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR || category == RC_LOG_WARNING) last.assign(msg, static_cast<size_t>(len));
  }
};

}  // namespace

// ---- [SECTION] building the mesh -------------------------------------------------------

void Navigation::AddSurface(NavMeshSurface& s) { _surfaces.push_back(Ref<NavMeshSurface>(s)); }
void Navigation::RemoveSurface(NavMeshSurface& s) {
  std::erase_if(_surfaces, [&](const Ref<NavMeshSurface>& r) { return r.Get() == &s || !r; });
}
void Navigation::AddObstacle(NavMeshObstacle& o) { _obstacles.push_back(Ref<NavMeshObstacle>(o)); }
void Navigation::RemoveObstacle(NavMeshObstacle& o) {
  std::erase_if(_obstacles, [&](const Ref<NavMeshObstacle>& r) { return r.Get() == &o || !r; });
}

namespace {

struct RecastData {
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastData() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Everything the mesh is built from, gathered once per rebuild: the floor triangles (each
// wound so that its normal points up: Recast only walks on those) and the obstacles'
// outlines on the floor.
struct Geometry {
  struct Footprint {
    std::vector<float> outline;  // x, y, z per point
    float minY = 0, maxY = 0;
    float lo[2] = {0, 0}, hi[2] = {0, 0};  // world x, z bounds
  };
  struct Quad {
    float corners[12];
    float lo[2], hi[2];
  };
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  std::vector<Quad> quads;
  std::vector<Footprint> obstacles;
  size_t surfaces = 0;  // enabled surfaces, with floor area or not
  std::vector<Vec2> hull;  // one obstacle's outline while gathering
};

// Fills `g` afresh; its buffers (and each footprint's) keep their room, so a rebuild that
// finds nothing changed allocates nothing.
void Gather(const std::vector<NavMeshSurface*>& surfaces, const std::vector<NavMeshObstacle*>& obstacles, Geometry& g) {
  g.verts.clear();
  g.tris.clear();
  g.areas.clear();
  g.quads.clear();
  g.surfaces = surfaces.size();
  for (NavMeshSurface* surface : surfaces) {
    auto c = surface->FloorCorners();
    // A floor of no area (size 0, or scaled to nothing) has nothing to walk on, and Recast
    // cannot rasterise a grid that is 0 cells wide.
    float area = glm::length(glm::cross(c[1] - c[0], c[3] - c[0]));
    if (!(area > 1e-6f)) continue;
    int base = static_cast<int>(g.verts.size() / 3);
    Geometry::Quad q;
    q.lo[0] = q.lo[1] = std::numeric_limits<float>::infinity();
    q.hi[0] = q.hi[1] = -std::numeric_limits<float>::infinity();
    for (int k = 0; k < 4; ++k) {
      const Vec3& v = c[static_cast<size_t>(k)];
      g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
      q.corners[k * 3] = v.x, q.corners[k * 3 + 1] = v.y, q.corners[k * 3 + 2] = v.z;
      q.lo[0] = std::min(q.lo[0], v.x), q.hi[0] = std::max(q.hi[0], v.x);
      q.lo[1] = std::min(q.lo[1], v.z), q.hi[1] = std::max(q.hi[1], v.z);
    }
    g.quads.push_back(q);
    for (int t : {0, 2}) {
      int a = base, b = base + 1 + t / 2, d = base + 2 + t / 2;  // fan (0,1,2) and (0,2,3)
      Vec3 n = glm::cross(c[static_cast<size_t>(b - base)] - c[0], c[static_cast<size_t>(d - base)] - c[0]);
      if (n.y < 0) std::swap(b, d);
      g.tris.insert(g.tris.end(), {a, b, d});
    }
  }
  size_t used = 0;
  for (NavMeshObstacle* o : obstacles) {
    if (used == g.obstacles.size()) g.obstacles.emplace_back();
    Geometry::Footprint& f = g.obstacles[used];
    f.outline.clear();
    std::vector<Vec2>& outline = g.hull;
    o->Footprint(f.minY, f.maxY, outline);
    if (outline.size() < 3) continue;
    ++used;
    f.lo[0] = f.lo[1] = std::numeric_limits<float>::infinity();
    f.hi[0] = f.hi[1] = -std::numeric_limits<float>::infinity();
    for (const Vec2& p : outline) {
      f.outline.insert(f.outline.end(), {p.x, f.minY, p.y});
      f.lo[0] = std::min(f.lo[0], p.x), f.hi[0] = std::max(f.hi[0], p.x);
      f.lo[1] = std::min(f.lo[1], p.y), f.hi[1] = std::max(f.hi[1], p.y);
    }
  }
  g.obstacles.resize(used);
}

// The tile grid over the floor: the mesh's origin and bounds, tiles of `cells` cells.
struct TileGrid {
  float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
  int cells = 0;            // cells along a tile's side
  int tilesX = 0, tilesZ = 0;
  int border = 0;           // cells each tile reaches into its neighbours
  bool operator==(const TileGrid& o) const {
    return std::equal(bmin, bmin + 3, o.bmin) && std::equal(bmax, bmax + 3, o.bmax) && cells == o.cells &&
           tilesX == o.tilesX && tilesZ == o.tilesZ && border == o.border;
  }
  float tileWidth(const NavMeshBuildSettings& s) const { return float(cells) * s.cellSize; }
  // The tile's box with its border, where its inputs are gathered from.
  void Bounds(const NavMeshBuildSettings& s, int tx, int tz, float lo[3], float hi[3]) const {
    const float w = tileWidth(s), pad = float(border) * s.cellSize;
    lo[0] = bmin[0] + float(tx) * w - pad, lo[1] = bmin[1], lo[2] = bmin[2] + float(tz) * w - pad;
    hi[0] = bmin[0] + float(tx + 1) * w + pad, hi[1] = bmax[1], hi[2] = bmin[2] + float(tz + 1) * w + pad;
  }
};

bool MakeGrid(const NavMeshBuildSettings& s, const Geometry& g, TileGrid& grid, std::string& error) {
  if (g.tris.empty()) {
    error = g.surfaces == 0 ? "no enabled NavMeshSurface" : "no enabled NavMeshSurface has any floor area (each is of size 0 or scaled to 0)";
    return false;
  }
  if (std::string problem = s.Problem(); !problem.empty()) {
    error = problem;
    return false;
  }
  for (float v : g.verts)
    if (!std::isfinite(v) || std::fabs(v) > NavMeshBuildSettings::kMaxExtent) {
      error = "a NavMeshSurface reaches past " + std::to_string(int(NavMeshBuildSettings::kMaxExtent)) + " units from the origin";
      return false;
    }
  if (s.tileSize < 8) {
    error = "tileSize must be at least 8 cells";
    return false;
  }
  rcCalcBounds(g.verts.data(), static_cast<int>(g.verts.size() / 3), grid.bmin, grid.bmax);
  // Recast rounds floor heights up to whole cells above bmin; putting the lowest floor a
  // hair under a cell boundary keeps agents on it rather than a cell above it.
  grid.bmin[1] -= s.cellHeight * 9.999f;
  grid.bmax[1] += s.agentHeight + s.cellHeight * 10;
  int w = 0, h = 0;
  rcCalcGridSize(grid.bmin, grid.bmax, s.cellSize, &w, &h);
  if (w < 1 || h < 1) {
    error = "the floor is less than one cell wide; lower cellSize";
    return false;
  }
  grid.cells = s.tileSize;
  grid.tilesX = std::max(1, (w + grid.cells - 1) / grid.cells);
  grid.tilesZ = std::max(1, (h + grid.cells - 1) / grid.cells);
  grid.border = static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3;
  if (grid.tilesX * grid.tilesZ > kMaxTiles) {
    error = "the surfaces span " + std::to_string(grid.tilesX) + " x " + std::to_string(grid.tilesZ) +
            " tiles, more than " + std::to_string(kMaxTiles) + "; raise cellSize or tileSize";
    return false;
  }
  return true;
}

bool Overlaps(const float lo[2], const float hi[2], const float tlo[3], const float thi[3]) {
  return lo[0] <= thi[0] && hi[0] >= tlo[0] && lo[1] <= thi[2] && hi[1] >= tlo[2];
}

// A fingerprint of everything a tile is built from: a tile whose fingerprint holds is
// left as it is by a rebuild.
uint64_t TileFingerprint(const NavMeshBuildSettings& s, const TileGrid& grid, const Geometry& g, int tx, int tz) {
  float lo[3], hi[3];
  grid.Bounds(s, tx, tz, lo, hi);
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&s, sizeof s);
  mix(lo, sizeof lo);
  mix(hi, sizeof hi);
  for (const Geometry::Quad& q : g.quads)
    if (Overlaps(q.lo, q.hi, lo, hi)) mix(q.corners, sizeof q.corners);
  for (const Geometry::Footprint& f : g.obstacles)
    if (Overlaps(f.lo, f.hi, lo, hi)) {
      mix(f.outline.data(), f.outline.size() * sizeof(float));
      mix(&f.maxY, sizeof f.maxY);
    }
  return h | 1;  // never 0, which stands for "not built"
}

// Detour data of one tile; empty when the tile has no walkable floor (then `error` stays
// empty) or on failure (`error` says why).
std::vector<unsigned char> BuildTile(const NavMeshBuildSettings& s, const TileGrid& grid, const Geometry& g, int tx, int tz,
                                     std::string& error) {
  const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  const int walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  const float area = s.cellSize * s.cellSize;
  float lo[3], hi[3];
  grid.Bounds(s, tx, tz, lo, hi);
  const int size = grid.cells + 2 * grid.border;

  BuildContext ctx;
  RecastData d;
  auto fail = [&](const char* step) {
    error = std::string(step) + " failed" + (ctx.last.empty() ? "" : ": " + ctx.last);
    return std::vector<unsigned char>{};
  };
  const int nv = static_cast<int>(g.verts.size() / 3), nt = static_cast<int>(g.tris.size() / 3);
  d.hf = rcAllocHeightfield();
  if (!d.hf || !rcCreateHeightfield(&ctx, *d.hf, size, size, lo, hi, s.cellSize, s.cellHeight)) return fail("heightfield");
  // Triangles outside the tile are clipped away by the rasteriser.
  if (!rcRasterizeTriangles(&ctx, g.verts.data(), nv, g.tris.data(), g.areas.data(), nt, *d.hf, walkableClimb))
    return fail("rasterising the floor");
  rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *d.hf);
  rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *d.hf);
  rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *d.hf);
  d.chf = rcAllocCompactHeightfield();
  if (!d.chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *d.hf, *d.chf))
    return fail("compact heightfield");

  // Obstacles are cut out of the floor rather than rasterised: a box rasterised as
  // triangles is hollow, so floor under a box taller than an agent would stay walkable,
  // and a low box would become a step. Cutting before the erosion keeps agents a radius
  // away from every obstacle edge.
  for (const Geometry::Footprint& f : g.obstacles) {
    if (!Overlaps(f.lo, f.hi, lo, hi)) continue;
    // Floor whose clearance the box takes away: from an agent height below it to its top.
    rcMarkConvexPolyArea(&ctx, f.outline.data(), static_cast<int>(f.outline.size() / 3), f.minY - s.agentHeight, f.maxY,
                         RC_NULL_AREA, *d.chf);
  }
  if (!rcErodeWalkableArea(&ctx, walkableRadius, *d.chf)) return fail("eroding by the agent radius");
  if (!rcBuildDistanceField(&ctx, *d.chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *d.chf, grid.border, static_cast<int>(s.minRegionArea / area),
                      static_cast<int>(s.mergeRegionArea / area)))
    return fail("regions");
  d.cset = rcAllocContourSet();
  if (!d.cset || !rcBuildContours(&ctx, *d.chf, s.maxEdgeError, static_cast<int>(s.maxEdgeLength / s.cellSize), *d.cset))
    return fail("contours");
  if (d.cset->nconts == 0) return {};
  d.pmesh = rcAllocPolyMesh();
  if (!d.pmesh || !rcBuildPolyMesh(&ctx, *d.cset, DT_VERTS_PER_POLYGON, *d.pmesh)) return fail("polygon mesh");
  if (d.pmesh->npolys == 0) return {};
  d.dmesh = rcAllocPolyMeshDetail();
  // Below one cell the detail builder misbehaves (it asks for absurd amounts of memory).
  const float sampleDist = s.cellSize * std::max(1.f, s.detailSampleDistance);
  if (!d.dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *d.pmesh, *d.chf, sampleDist, s.cellHeight * s.detailSampleMaxError, *d.dmesh))
    return fail("detail mesh");
  for (int i = 0; i < d.pmesh->npolys; ++i) {
    d.pmesh->flags[i] = kWalkFlag;
    if (d.pmesh->areas[i] == RC_WALKABLE_AREA) d.pmesh->areas[i] = 0;
  }

  dtNavMeshCreateParams p = {};
  p.verts = d.pmesh->verts;
  p.vertCount = d.pmesh->nverts;
  p.polys = d.pmesh->polys;
  p.polyAreas = d.pmesh->areas;
  p.polyFlags = d.pmesh->flags;
  p.polyCount = d.pmesh->npolys;
  p.nvp = d.pmesh->nvp;
  p.detailMeshes = d.dmesh->meshes;
  p.detailVerts = d.dmesh->verts;
  p.detailVertsCount = d.dmesh->nverts;
  p.detailTris = d.dmesh->tris;
  p.detailTriCount = d.dmesh->ntris;
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  p.tileX = tx;
  p.tileY = tz;
  p.tileLayer = 0;
  rcVcopy(p.bmin, d.pmesh->bmin);
  rcVcopy(p.bmax, d.pmesh->bmax);
  p.cs = s.cellSize;
  p.ch = s.cellHeight;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int bytes = 0;
  if (!dtCreateNavMeshData(&p, &data, &bytes)) {
    error = "packing a tile failed (too many vertices for one tile? lower tileSize)";
    return {};
  }
  std::vector<unsigned char> out(data, data + bytes);
  dtFree(data);
  return out;
}

// A tile to build and, once built, its Detour data or why it failed.
struct TileJob {
  int tx, tz;
  uint64_t inputs;
  std::vector<unsigned char> data;
  std::string error;
};

// A paid pad changes a few tiles at once and each costs about half a millisecond, so in a
// row they would overrun the frame. Tiles share nothing but read-only inputs: built side by
// side on a few threads, each lands in its own job, and the mesh comes out the same bits.
void BuildTiles(const NavMeshBuildSettings& s, const TileGrid& grid, const Geometry& g, int threadCount,
                std::vector<TileJob>& jobs) {
  constexpr unsigned kMaxBuildThreads = 4;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < jobs.size();)
      jobs[i].data = BuildTile(s, grid, g, jobs[i].tx, jobs[i].tz, jobs[i].error);
  };
  const size_t cores = threadCount > 0 ? static_cast<size_t>(threadCount)
                                       : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxBuildThreads);
  const size_t helpers = jobs.empty() ? 0 : std::min(jobs.size(), cores) - 1;  // this thread builds too
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (size_t i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread to be had: this one builds the rest
    }
  }
  work();
  for (std::thread& t : threads) t.join();
}

void FillAvoidanceLevels(dtCrowd& crowd) {
  // Adaptive sampling: divisions x rings per level, refined `depth` times. Low to High.
  const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
  for (int i = 0; i < 4; ++i) {
    dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(i);
    p.velBias = 0.5f;
    p.adaptiveDivs = divs[i];
    p.adaptiveRings = rings[i];
    p.adaptiveDepth = depth[i];
    crowd.setObstacleAvoidanceParams(i, &p);
  }
}

}  // namespace

struct Navigation::Impl {
  Impl() { message.reserve(1024); }
  std::string message;  // the agent warning being said
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  // The crowd's agents, one array: reached from its first, without a library call apiece.
  dtCrowdAgent* agents = nullptr;
  dtQueryFilter filter;
  NavMeshBuildSettings settings;       // those the current mesh was built with
  float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
  TileGrid grid;                         // the current mesh's tiles...
  std::vector<uint64_t> tileInputs;      // ...and the fingerprint each was built from (0: none)
  int crowdAgents = 0;                   // the crowd's capacity and neighbour radius
  float crowdRadius = 0;
  std::vector<Ref<NavMeshAgent>> slots;  // crowd index -> agent
  // Per crowd index: what the agent was like before the step being taken, and whether the
  // last step it took left it exactly as it found it (see SetAsideResting).
  struct Rest {
    float pos[3] = {0, 0, 0}, center[3] = {0, 0, 0};
    dtPolyRef poly = 0;
    float range = 0;
    int segments = 0;
    bool watched = false;  // a candidate this step: looked at again after it
    bool settled = false;  // the last step changed nothing about it
    bool aside = false;    // left out of this step
  };
  std::vector<Rest> rest;
  std::vector<int> aside;  // crowd indices left out of the step under way
  struct Spot {
    float x, z;  // where an agent stands before the step
    int index;   // its crowd index
  };
  std::vector<Spot> spots;  // every agent in the crowd, for the step under way
  float accumulator = 0;                 // unstepped time at a fixed crowd rate
  uint32_t steps = 0;                    // crowd steps taken
  bool fullSaid = false;                 // the crowd turned an agent away and has had no place free since
  // A rebuild's inputs, kept between rebuilds for their room.
  Geometry geometry;
  std::vector<NavMeshSurface*> surfaces;
  std::vector<NavMeshObstacle*> obstacles;

  ~Impl() { Free(); }
  void Free() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    agents = nullptr;
    query = nullptr;
    mesh = nullptr;
    slots.clear();
    rest.clear();
    aside.clear();
    spots.clear();
  }

  // Agents within this of the floor (sideways, up and down) are on it.
  void NearExtents(float ext[3]) const {
    ext[0] = ext[2] = settings.agentRadius + 2 * settings.cellSize;
    ext[1] = settings.agentHeight;
  }

  // Nearest point of the mesh: first close by, then anywhere. `near` says which.
  bool Nearest(const Vec3& p, dtPolyRef& ref, Vec3& out, bool& near) const {
    if (!query) return false;
    float pos[3] = {p.x, p.y, p.z}, ext[3], pt[3];
    NearExtents(ext);
    near = true;
    // Close by only counts within the box: the polygons it catches may all lie beyond it
    // while a nearer one just misses it.
    if (NearestIn(pos, ext, ref, pt) && std::fabs(pt[0] - pos[0]) <= ext[0] && std::fabs(pt[2] - pos[2]) <= ext[2]) {
      out = ToVec(pt);
      return true;
    }
    near = false;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    // From far off the floor, search from the closest point of the mesh's box: the extents
    // stay the size of the mesh, never the distance to a point a bug sent to 1e30.
    for (int i = 0; i < 3; ++i) {
      pos[i] = std::clamp(pos[i], bmin[i] - 1, bmax[i] + 1);
      ext[i] = (bmax[i] - bmin[i]) + 2;
    }
    if (NearestIn(pos, ext, ref, pt)) {
      out = ToVec(pt);
      return true;
    }
    return false;
  }

  // Among the polygons in the box: the one under the point (by height), else the one whose
  // outline is nearest. (Detour's own nearest-polygon search weighs only some of a
  // polygon's detail edges, and can pick a far corner over a near side.)
  bool NearestIn(const float pos[3], const float ext[3], dtPolyRef& ref, float pt[3]) const {
    dtPolyRef polys[kMaxNearestPolys];
    int count = 0;
    ref = 0;
    query->queryPolygons(pos, ext, &filter, polys, &count, kMaxNearestPolys);
    float best = std::numeric_limits<float>::infinity();
    bool bestOver = false;
    for (int i = 0; i < count; ++i) {
      float c[3];
      bool over = false;
      if (dtStatusFailed(query->closestPointOnPoly(polys[i], pos, c, &over))) continue;
      float d;
      if (over) {
        d = std::fabs(c[1] - pos[1]);
        d *= d;
      } else {
        if (bestOver || dtStatusFailed(query->closestPointOnPolyBoundary(polys[i], pos, c))) continue;
        d = dtVdistSqr(pos, c);
      }
      if ((over && !bestOver) || d < best) {
        best = d;
        bestOver = over;
        ref = polys[i];
        rcVcopy(pt, c);
      }
    }
    if (!ref) return false;
    float onFloor[3];
    if (!bestOver && dtStatusSucceed(query->closestPointOnPoly(ref, pt, onFloor, nullptr))) rcVcopy(pt, onFloor);
    return true;
  }
};

// Room for a full club's agents, so one shown during play (a pooled customer) joins the
// list without growing it.
Navigation::Navigation() : _impl(std::make_unique<Impl>()) { _agents.reserve(1024); }
Navigation::~Navigation() = default;

bool Navigation::hasMesh() const { return _impl->mesh != nullptr; }

int Navigation::polygonCount() const {
  if (!_impl->mesh) return 0;
  const dtNavMesh& m = *_impl->mesh;
  int n = 0;
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (const dtMeshTile* tile = m.getTile(i); tile && tile->header) n += tile->header->polyCount;
  return n;
}

std::vector<Vec3> Navigation::MeshTriangles() const {
  std::vector<Vec3> out;
  if (!_impl->mesh) return out;
  const dtNavMesh& m = *_impl->mesh;
  for (int ti = 0; ti < m.getMaxTiles(); ++ti) {
    const dtMeshTile* tile = m.getTile(ti);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& p = tile->polys[i];
      if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      const dtPolyDetail& pd = tile->detailMeshes[i];
      for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
        for (int k = 0; k < 3; ++k) {
          const float* v = t[k] < p.vertCount ? &tile->verts[p.verts[t[k]] * 3]
                                               : &tile->detailVerts[(pd.vertBase + t[k] - p.vertCount) * 3];
          out.push_back(ToVec(v));
        }
      }
    }
  }
  return out;
}

// A rebuild redoes only the tiles whose inputs changed (a new building's obstacles touch a
// few of them) and re-places only the agents whose path ran over those tiles. The whole
// mesh, query and crowd are made anew only when the grid itself changes: the first build,
// other build settings, a floor that grew, or a new crowd capacity.
bool Navigation::UpdateNav() {
  std::vector<NavMeshSurface*> surfaces;
  for (auto& r : _surfaces)
    if (NavMeshSurface* s = r.Get()) surfaces.push_back(s);
  return UpdateNav(surfaces);
}

bool Navigation::UpdateNav(const std::vector<NavMeshSurface*>& listed) {
  Log& log = Ctx().log();
  Impl& m = *_impl;
  std::vector<NavMeshSurface*>& surfaces = m.surfaces;
  surfaces.clear();
  for (NavMeshSurface* s : listed)
    if (s && s->isActiveAndEnabled() && std::find(surfaces.begin(), surfaces.end(), s) == surfaces.end()) surfaces.push_back(s);
  std::vector<NavMeshObstacle*>& obstacles = m.obstacles;
  obstacles.clear();
  for (auto& r : _obstacles)
    if (NavMeshObstacle* o = r.Get()) obstacles.push_back(o);

  NavMeshBuildSettings settings = surfaces.empty() ? NavMeshBuildSettings{} : surfaces.front()->settings;
  for (NavMeshSurface* s : surfaces)
    if (!(s->settings == settings))
      log.Warning("NavMeshSurface " + Name(*s) + ": build settings differ from those of " + Name(*surfaces.front()) +
                  "; the navigation mesh uses those");

  auto failed = [&](const std::string& error) {
    // A failed rebuild leaves agents walking on what they had.
    log.Error("Navigation: the navigation mesh was not rebuilt (" + error + ")" +
              (m.mesh ? "; the previous mesh stays in use" : "; agents wait for a mesh"));
    return false;
  };
  Geometry& g = m.geometry;
  Gather(surfaces, obstacles, g);
  TileGrid grid;
  std::string error;
  if (!MakeGrid(settings, g, grid, error)) return failed(error);
  g.areas.assign(g.tris.size() / 3, 0);
  rcContext quiet(false);
  rcMarkWalkableTriangles(&quiet, settings.agentMaxSlope, g.verts.data(), static_cast<int>(g.verts.size() / 3),
                          g.tris.data(), static_cast<int>(g.tris.size() / 3), g.areas.data());

  const int maxAgents = std::max(1, crowdSettings.maxAgents);
  const float maxRadius = std::max(0.1f, crowdSettings.maxAgentRadius);
  const bool whole = !m.mesh || !(grid == m.grid) || !(settings == m.settings) || maxAgents != m.crowdAgents ||
                     maxRadius != m.crowdRadius;

  // Build every tile that needs it before touching the mesh, so a failure changes nothing.
  std::vector<TileJob> built;
  const int tileCount = grid.tilesX * grid.tilesZ;
  int polys = 0;
  for (int tz = 0; tz < grid.tilesZ; ++tz)
    for (int tx = 0; tx < grid.tilesX; ++tx) {
      const int i = tz * grid.tilesX + tx;
      uint64_t inputs = TileFingerprint(settings, grid, g, tx, tz);
      if (!whole && m.tileInputs[static_cast<size_t>(i)] == inputs) {
        if (const dtMeshTile* t = m.mesh->getTileAt(tx, tz, 0); t && t->header) polys += t->header->polyCount;
        continue;
      }
      built.push_back({tx, tz, inputs, {}, {}});
    }
  BuildTiles(settings, grid, g, buildThreads, built);
  // Checked in tile order, so the first failure is the one a one-by-one build would report.
  for (const TileJob& b : built) {
    if (!b.error.empty()) return failed(b.error);
    if (!b.data.empty()) polys += reinterpret_cast<const dtMeshHeader*>(b.data.data())->polyCount;
  }
  if (polys == 0) return failed("no walkable floor is left (surfaces too small, or covered by obstacles)");
  _tilesBuilt = static_cast<int>(built.size());
  if (!whole && built.empty()) return true;  // nothing under the mesh changed

  auto add = [&](TileJob& b) {
    if (b.data.empty()) return true;
    // Detour frees the copy it owns with the tile.
    auto* data = static_cast<unsigned char*>(dtAlloc(b.data.size(), DT_ALLOC_PERM));
    std::copy(b.data.begin(), b.data.end(), data);
    if (dtStatusSucceed(m.mesh->addTile(data, static_cast<int>(b.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) return true;
    dtFree(data);
    return false;
  };

  if (whole) {
    // The crowd goes with the mesh; agents are placed again below, where they stand now.
    for (auto& r : _agents)
      if (NavMeshAgent* a = r.Get()) a->_crowdIndex = -1;
    m.Free();
    rcVcopy(m.bmin, grid.bmin);
    rcVcopy(m.bmax, grid.bmax);
    m.settings = settings;
    m.grid = grid;
    m.tileInputs.assign(static_cast<size_t>(tileCount), 0);
    m.crowdAgents = maxAgents;
    m.crowdRadius = maxRadius;
    int tileBits = 0;
    while ((1 << tileBits) < tileCount) ++tileBits;
    dtNavMeshParams params = {};
    rcVcopy(params.orig, grid.bmin);
    params.tileWidth = params.tileHeight = grid.tileWidth(settings);
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    m.mesh = dtAllocNavMesh();
    m.query = dtAllocNavMeshQuery();
    m.crowd = dtAllocCrowd();
    if (!m.mesh || dtStatusFailed(m.mesh->init(&params))) {
      m.Free();
      log.Error("Navigation: the navigation mesh could not be made; agents wait for the next rebuild");
      return false;
    }
    for (TileJob& b : built) {
      if (!add(b)) {
        m.Free();
        log.Error("Navigation: a tile of the navigation mesh could not be loaded; agents wait for the next rebuild");
        return false;
      }
      m.tileInputs[static_cast<size_t>(b.tz * grid.tilesX + b.tx)] = b.inputs;
    }
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, 4096)) || !m.crowd || !m.crowd->init(maxAgents, maxRadius, m.mesh)) {
      m.Free();
      log.Error("Navigation: out of memory for the path query or the crowd");
      return false;
    }
    FillAvoidanceLevels(*m.crowd);
    m.agents = m.crowd->getEditableAgent(0);
    m.fullSaid = false;
    m.slots.assign(static_cast<size_t>(maxAgents), Ref<NavMeshAgent>());
    m.rest.assign(static_cast<size_t>(maxAgents), Impl::Rest{});
    m.aside.reserve(static_cast<size_t>(maxAgents));
    m.spots.reserve(static_cast<size_t>(maxAgents));
    m.accumulator = 0;
    for (auto& r : _agents) {
      NavMeshAgent* a = r.Get();
      if (!a) continue;
      if (PlaceAgent(*a, a->transform().position()) && a->_hasDestination) RequestTarget(*a, a->_requested, false);
    }
  } else {
    // New tiles may move what a step makes of an agent at rest: each takes a whole step again.
    for (Impl::Rest& r : m.rest) r.settled = false;
    for (TileJob& b : built) {
      if (dtTileRef old = m.mesh->getTileRefAt(b.tx, b.tz, 0)) m.mesh->removeTile(old, nullptr, nullptr);
      m.tileInputs[static_cast<size_t>(b.tz * grid.tilesX + b.tx)] = 0;
      if (!add(b)) {
        log.Error("Navigation: a rebuilt tile of the navigation mesh could not be loaded; that part of the floor "
                  "has no mesh until the next rebuild");
        continue;
      }
      m.tileInputs[static_cast<size_t>(b.tz * grid.tilesX + b.tx)] = b.inputs;
    }
    // Agents whose corridor or target lay on a replaced tile hold stale polygon ids: they
    // are placed again where they stand and ask for their destination anew. The others
    // walk on undisturbed.
    for (auto& r : _agents) {
      NavMeshAgent* a = r.Get();
      if (!a) continue;
      bool stale = a->_crowdIndex < 0;
      if (!stale) {
        const dtCrowdAgent& ag = m.agents[a->_crowdIndex];
        const dtPolyRef* path = ag.corridor.getPath();
        for (int k = 0; k < ag.corridor.getPathCount() && !stale; ++k) stale = !m.mesh->isValidPolyRef(path[k]);
        stale = stale || (ag.targetRef && !m.mesh->isValidPolyRef(ag.targetRef)) || ag.state == DT_CROWDAGENT_STATE_INVALID;
      }
      if (stale && PlaceAgent(*a, a->transform().position()) && a->_hasDestination) RequestTarget(*a, a->_requested, false);
    }
  }
  ++_rebuilds;
  log.Info("Navigation: mesh of " + std::to_string(polygonCount()) + " polygons from " +
           std::to_string(surfaces.size()) + " surfaces and " + std::to_string(obstacles.size()) + " obstacles (" +
           std::to_string(built.size()) + " of " + std::to_string(tileCount) + " tiles built)");
  return true;
}

// ---- [SECTION] queries ---------------------------------------------------------------

NavPathStatus Navigation::CalculatePath(const Vec3& start, const Vec3& end, NavPath& path) const {
  path.corners.clear();
  path.status = NavPathStatus::Invalid;
  const Impl& m = *_impl;
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 s, e;
  bool startNear = false, endNear = false;
  if (!m.Nearest(start, startRef, s, startNear) || !m.Nearest(end, endRef, e, endNear)) return path.status;
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  dtStatus st = m.query->findPath(startRef, endRef, &s.x, &e.x, &m.filter, polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return path.status;
  bool partial = !endNear || dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
  Vec3 last = e;
  if (polys[npolys - 1] != endRef) {
    bool over = false;
    m.query->closestPointOnPoly(polys[npolys - 1], &e.x, &last.x, &over);
  }
  float corners[kMaxPathPolys * 3];
  int ncorners = 0;
  st = m.query->findStraightPath(&s.x, &last.x, polys, npolys, corners, nullptr, nullptr, &ncorners, kMaxPathPolys);
  if (dtStatusFailed(st) || ncorners == 0) return path.status;
  for (int i = 0; i < ncorners; ++i) path.corners.push_back(ToVec(&corners[i * 3]));
  path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return path.status;
}

bool Navigation::SamplePosition(const Vec3& point, float maxDistance, Vec3& hit) const {
  if (!_impl->query || !(maxDistance >= 0)) return false;  // NaN too
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
  const float* lo = _impl->bmin;
  const float* hi = _impl->bmax;
  float reach = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) + 1;
  float d = std::min(maxDistance, reach);
  float ext[3] = {d, d, d}, pt[3];
  dtPolyRef ref = 0;
  if (dtStatusFailed(_impl->query->findNearestPoly(&point.x, ext, &_impl->filter, &ref, pt)) || !ref) return false;
  if (glm::length(ToVec(pt) - point) > maxDistance) return false;
  hit = ToVec(pt);
  return true;
}

// ---- [SECTION] agents ----------------------------------------------------------------

namespace {

// `remaining`: path length left; `holding`: at rest at the end of the path; `largestRadius`:
// the largest agent radius the crowd was made for; `alone`: no other agent was in range at
// the last crowd step; `shortcutStep`: this step may look for a shortcut along the path.
dtCrowdAgentParams MakeParams(const NavMeshAgent& a, bool holding, bool hasDestination, float remaining,
                              NavAvoidanceQuality q, float largestRadius, bool alone, bool shortcutStep) {
  dtCrowdAgentParams p = {};
  p.radius = std::max(0.f, a.radius);
  p.height = std::max(0.01f, a.height);
  p.maxAcceleration = std::max(0.f, a.acceleration);
  p.maxSpeed = (a.isStopped || holding) ? 0.f : std::max(0.f, a.speed);
  float reach = std::max(0.05f, p.radius);
  // An agent at rest (held, stopped, or with nowhere to go) does not steer: its neighbours
  // only push it out of overlaps, so it looks no further than the widest overlap reaches.
  // Parked agents are most of the crowd, and the wide search (neighbours and nearby
  // walls) was most of their cost.
  const bool parked = p.maxSpeed <= 0 || !hasDestination;
  p.collisionQueryRange = parked ? std::min(reach * 8, reach + std::max(reach, largestRadius) + 0.1f) : reach * 8;
  p.pathOptimizationRange = reach * 30;
  // Priority steers how hard an agent pushes away from its neighbours: the important
  // ones (low numbers) hold their line and the others step aside.
  p.separationWeight = static_cast<float>(std::clamp(a.avoidancePriority, 0, 99)) / 25.f;
  // The shortcut past the next corner is a ray cast along the path: every other step (half
  // the agents one step, half the next) finds it a step later at most, for half the cost.
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
  if (shortcutStep) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
  if (p.separationWeight > 0) p.updateFlags |= DT_CROWD_SEPARATION;
  // Sampling for avoidance is the crowd's main cost: only agents on their way with someone
  // to avoid pay it (the path already keeps them off walls). It also keeps an agent a
  // radius away from the mesh's edge, so it is off for the last stretch: a destination by
  // a wall or an obstacle would otherwise never be reached.
  if (q != NavAvoidanceQuality::None && p.maxSpeed > 0 && hasDestination && remaining > kFinalApproach && !alone)
    p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  p.obstacleAvoidanceType = static_cast<unsigned char>(q == NavAvoidanceQuality::None ? 0 : static_cast<int>(q) - 1);
  p.queryFilterType = 0;
  return p;
}

bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
  return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
         a.collisionQueryRange == b.collisionQueryRange &&
         a.maxSpeed == b.maxSpeed && a.separationWeight == b.separationWeight && a.updateFlags == b.updateFlags &&
         a.obstacleAvoidanceType == b.obstacleAvoidanceType;
}

}  // namespace

void Navigation::AddAgent(NavMeshAgent& agent) {
  _agents.push_back(Ref<NavMeshAgent>(agent));
  agent._hasDestination = false;
  agent._holding = false;
  agent._pathStatus = NavPathStatus::Invalid;
  agent._destination = agent.transform().position();
  agent._written = agent._destination;
  if (_impl->crowd) PlaceAgent(agent, agent._destination);
}

void Navigation::RemoveAgent(NavMeshAgent& agent) {
  bool freed = agent._crowdIndex >= 0;
  Unplace(agent);
  agent._waitingForSlot = false;
  std::erase_if(_agents, [&](const Ref<NavMeshAgent>& r) { return r.Get() == &agent || !r; });
  if (!freed) return;
  // The first agent turned away by a full crowd takes the freed slot.
  for (auto& r : _agents)
    if (NavMeshAgent* a = r.Get(); a && a->_waitingForSlot) {
      if (PlaceAgent(*a, a->transform().position()) && a->_hasDestination) RequestTarget(*a, a->_requested, false);
      return;
    }
  _impl->fullSaid = false;  // a place is free: the next time the crowd fills up is said again
}

void Navigation::Unplace(NavMeshAgent& agent) {
  if (agent._crowdIndex >= 0 && _impl->crowd) {
    _impl->crowd->removeAgent(agent._crowdIndex);
    _impl->slots[static_cast<size_t>(agent._crowdIndex)].Reset();
  }
  agent._crowdIndex = -1;
}

bool Navigation::PlaceAgent(NavMeshAgent& agent, const Vec3& position) {
  Unplace(agent);
  agent._written = position;  // tried here; moving it again retries
  if (!_impl->crowd) return false;
  dtPolyRef ref = 0;
  Vec3 p;
  bool near = false;
  if (!_impl->Nearest(position, ref, p, near)) {
    Ctx().log().Warning(Compose(_impl->message, "NavMeshAgent ", agent, ": no navigation mesh near ", position,
                                "; it stays there until it is moved or warped onto the mesh"));
    return false;
  }
  if (!near)
    Ctx().log().Warning(Compose(_impl->message, "NavMeshAgent ", agent, ": ", position,
                                " is off the navigation mesh; placed at the nearest point ", p));
  dtCrowdAgentParams params = MakeParams(agent, agent._holding, agent._hasDestination, agent._remaining, crowdSettings.avoidanceQuality,
                                          _impl->crowdRadius, false, true);
  int idx = _impl->crowd->addAgent(&p.x, &params);
  agent._waitingForSlot = idx < 0;
  if (idx < 0) {
    // Said once while the crowd stays full: a pool handing out customers past the crowd's
    // size would otherwise say it (and compose it) for every customer, every time.
    if (!_impl->fullSaid)
      Ctx().log().Error(Compose(_impl->message, "NavMeshAgent ", agent, ": the crowd is full (", _impl->crowdAgents,
                                " agents); it and any turned away after it join as places free up. Raise Navigation "
                                "crowdSettings.maxAgents"));
    _impl->fullSaid = true;
    return false;
  }
  agent._crowdIndex = idx;
  agent._narrowWalls = false;  // a new crowd agent gathers its walls in full
  _impl->rest[static_cast<size_t>(idx)].settled = false;
  _impl->slots[static_cast<size_t>(idx)] = Ref<NavMeshAgent>(agent);
  agent._previous = agent._current = agent._written = p;
  agent.transform().SetPosition(p);
  return true;
}

bool Navigation::RequestTarget(NavMeshAgent& agent, const Vec3& target, bool report) {
  dtPolyRef ref = 0;
  Vec3 p;
  bool near = false;
  if (!_impl->Nearest(target, ref, p, near)) {
    Ctx().log().Warning(Compose(_impl->message, "NavMeshAgent ", agent, ": no point of the navigation mesh near the destination ",
                                target, "; it keeps what it was doing"));
    return false;
  }
  const size_t known = agent._offMeshCount;
  const bool said = std::find(agent._offMeshTargets.begin(), agent._offMeshTargets.begin() + long(known), target) !=
                    agent._offMeshTargets.begin() + long(known);
  if (!near && report && !said) {
    agent._offMeshTargets[agent._offMeshNext] = target;
    agent._offMeshNext = uint8_t((agent._offMeshNext + 1) % agent._offMeshTargets.size());
    if (agent._offMeshCount < agent._offMeshTargets.size()) ++agent._offMeshCount;
    Ctx().log().Warning(Compose(_impl->message, "NavMeshAgent ", agent, ": destination ", target,
                                " is off the navigation mesh; walking to the nearest point ", p));
  }
  if (!_impl->crowd->requestMoveTarget(agent._crowdIndex, ref, &p.x)) {
    Ctx().log().Warning(Compose(_impl->message, "NavMeshAgent ", agent, ": the crowd refused the destination ", p));
    return false;
  }
  agent._requested = target;
  agent._destination = p;
  agent._hasDestination = true;
  agent._holding = false;
  agent._reportedPath = false;
  agent._remaining = std::numeric_limits<float>::infinity();
  agent._pathStatus = near ? NavPathStatus::Complete : NavPathStatus::Partial;
  return true;
}

bool Navigation::SetAgentDestination(NavMeshAgent& agent, const Vec3& target) {
  if (agent._crowdIndex < 0) {
    agent._requested = agent._destination = target;
    agent._hasDestination = true;
    agent._pathStatus = NavPathStatus::Invalid;
    Ctx().log().Warning(Compose(_impl->message, "NavMeshAgent ", agent, ": not on a navigation mesh; the destination ",
                                target, " is kept and walked to once the agent is on one"));
    return false;
  }
  return RequestTarget(agent, target, true);
}

bool Navigation::WarpAgent(NavMeshAgent& agent, const Vec3& position) {
  agent._hasDestination = false;
  agent._holding = false;
  agent._pathStatus = NavPathStatus::Invalid;
  if (!_impl->crowd) {
    // No mesh yet: stand there; the next rebuild places the agent.
    agent.transform().SetPosition(position);
    agent._destination = agent._written = position;
    return false;
  }
  bool ok = PlaceAgent(agent, position);
  agent._destination = ok ? agent._current : position;
  if (!ok) agent.transform().SetPosition(position);
  return ok;
}

void Navigation::ResetAgentPath(NavMeshAgent& agent) {
  agent._hasDestination = false;
  agent._holding = false;
  if (agent._crowdIndex >= 0) _impl->crowd->resetMoveTarget(agent._crowdIndex);
}

Vec3 Navigation::AgentVelocity(const NavMeshAgent& agent) const {
  if (agent._crowdIndex < 0) return Vec3(0);
  return ToVec(_impl->agents[agent._crowdIndex].vel);
}

bool Navigation::AgentPathPending(const NavMeshAgent& agent) const {
  if (!agent._hasDestination) return false;
  if (agent._crowdIndex < 0) return true;  // waits for a mesh
  unsigned char t = _impl->agents[agent._crowdIndex].targetState;
  return t == DT_CROWDAGENT_TARGET_REQUESTING || t == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         t == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool Navigation::AgentHasPath(const NavMeshAgent& agent) const {
  if (!agent._hasDestination || agent._holding || agent._crowdIndex < 0) return false;
  return _impl->agents[agent._crowdIndex].targetState == DT_CROWDAGENT_TARGET_VALID;
}

float Navigation::AgentRemainingDistance(const NavMeshAgent& agent) const {
  constexpr float kUnknown = std::numeric_limits<float>::infinity();
  if (agent._crowdIndex < 0) return agent._hasDestination ? kUnknown : 0.f;
  const dtCrowdAgent& ag = _impl->agents[agent._crowdIndex];
  if (!agent._hasDestination) return 0.f;
  // Held at the end, the crowd no longer walks a path: what is left is the step back.
  if (agent._holding && ag.targetState == DT_CROWDAGENT_TARGET_NONE) return glm::length(agent._holdAt - ToVec(ag.npos));
  if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return kUnknown;
  // The crowd keeps the next few corners; past the last one the rest is taken as straight.
  Vec3 p = ToVec(ag.npos);
  float d = 0;
  for (int i = 0; i < ag.ncorners; ++i) {
    Vec3 c = ToVec(&ag.cornerVerts[i * 3]);
    d += glm::length(c - p);
    p = c;
  }
  if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
    d += glm::length(ToVec(ag.corridor.getTarget()) - p);
  return d;
}

// ---- [SECTION] the crowd step ----------------------------------------------------------

// Agents on one point never come apart by themselves: the crowd steers away from a
// neighbour along the line between the two, and there is none. Avoidance then finds no
// velocity at all (every sample weighs as not a number), and the shoves out of the overlap
// cancel out for an agent with one neighbour before it in crowd order and one after, so a
// walker between two customers queued on its point stood there for good. Of each such
// pair the later agent in crowd order steps off, in a direction fixed by its index (the
// next ones round when a wall is in the way), so the game stays the same run after run.
void Navigation::SeparateCoincident() {
  for (auto& r : _agents) {
    const int i = r.Get()->_crowdIndex;
    if (i < 0) continue;
    dtCrowdAgent& ag = _impl->agents[i];
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
    bool stacked = false;
    for (int k = 0; k < ag.nneis && !stacked; ++k) {
      const dtCrowdAgent& nei = _impl->agents[ag.neis[k].idx];
      stacked = ag.neis[k].idx < i && dtVdist2DSqr(ag.npos, nei.npos) < kCoincident * kCoincident;
    }
    if (!stacked) continue;
    constexpr float kGoldenAngle = 137.50776f;  // degrees: spreads the indices' directions round the circle
    const float start = std::fmod(float(i) * kGoldenAngle, 360.f);
    const float from[3] = {ag.npos[0], ag.npos[1], ag.npos[2]};
    for (int turn = 0; turn < 8; ++turn) {
      const float a = (start + float(turn) * 45.f) * math::kDeg2Rad;
      const float to[3] = {from[0] + kUnstack * std::cos(a), from[1], from[2] + kUnstack * std::sin(a)};
      ag.corridor.movePosition(to, _impl->query, &_impl->filter);
      dtVcopy(ag.npos, ag.corridor.getPos());
      if (dtVdist2DSqr(ag.npos, from) >= kCoincident * kCoincident) break;
    }
  }
}

// The walls round an agent are wanted only by avoidance, yet the crowd gathers them for
// every agent as far as its neighbour search reaches, again each time it has walked a
// quarter of that: for a walker that is alone, on its last stretch or at rest, that was
// the costliest part of its step, for nothing. Such an agent gets the walls of its own
// polygon where it stands, which is cheap and keeps the crowd from gathering them; one
// that starts avoiding has them gathered afresh (see Update). An avoiding agent has them
// gathered as far as `avoidanceWallReach` says, here before the crowd would: the crowd
// then finds them fresh and leaves them.
void Navigation::NarrowUnusedWalls() {
  constexpr float kNear = 0.01f;
  const float reach = std::clamp(crowdSettings.avoidanceWallReach, 0.05f, 1.f);
  const bool narrowAvoiders = reach < 1;
  for (auto& r : _agents) {
    NavMeshAgent& a = *r.Get();
    const int i = a._crowdIndex;
    if (i < 0) continue;
    dtCrowdAgent& ag = _impl->agents[i];
    if (ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
    const bool avoids = ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE;
    if (avoids && !narrowAvoiders) continue;
    // As far as the crowd lets an agent walk before it gathers its walls again.
    const float renew = ag.params.collisionQueryRange * 0.25f;
    if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) > renew * renew) {
      const float range = avoids ? ag.params.collisionQueryRange * reach : kNear;
      ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, range, _impl->query, &_impl->filter);
      a._narrowWalls = !avoids;
    }
  }
}

namespace {

bool Zero(const float v[3]) {
  // +0 bit for bit: the crowd's own step leaves a still agent's velocities at +0.
  return !std::signbit(v[0]) && !std::signbit(v[1]) && !std::signbit(v[2]) && v[0] == 0 && v[1] == 0 && v[2] == 0;
}
bool SameBits(const float a[3], const float b[3]) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

// At rest by the crowd's own rules: no target, not moving, not steering, so its step
// changes nothing unless another agent comes within its neighbour search.
bool Still(const dtCrowdAgent& ag) {
  return ag.state == DT_CROWDAGENT_STATE_WALKING && ag.targetState == DT_CROWDAGENT_TARGET_NONE &&
         !(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) && !ag.partial && Zero(ag.vel) && Zero(ag.dvel);
}

}  // namespace

// Most of the crowd stands (seated, queued, held at a counter), and a crowd step still
// runs each one through its walls, its neighbours, collisions and a move along the mesh,
// to leave it where it was. An agent whose last step changed nothing about it, that is
// still at rest, on the same polygon and walls, and has no other agent within its
// neighbour search, would come out of this step the same again: it sits the step out
// (the crowd passes over agents that are not walking). The others still meet it as
// before: it stays in the crowd's grid with its place and velocity, and what they do
// never moves it unless one of them comes within its reach, which brings it back.
void Navigation::SetAsideResting() {
  Impl& m = *_impl;
  // The crowd's agents lie in one array: reached from its first, without a call apiece.
  dtCrowdAgent* const agents = m.agents;
  m.aside.clear();
  m.spots.clear();
  for (auto& r : _agents)
    if (const int i = r.Get()->_crowdIndex; i >= 0) {
      const float x = agents[i].npos[0], z = agents[i].npos[2];
      // An agent somewhere past any number cannot be said to be far from anyone: all step.
      if (!std::isfinite(x) || !std::isfinite(z)) {
        for (Impl::Rest& rest : m.rest) rest.settled = false;
        m.spots.clear();
        return;
      }
      m.spots.push_back({x, z, i});
    }
  // Along x, so each agent's neighbours are looked for among the few beside it.
  std::sort(m.spots.begin(), m.spots.end(), [](const Impl::Spot& a, const Impl::Spot& b) {
    return a.x < b.x || (a.x == b.x && a.index < b.index);
  });
  for (size_t n = 0; n < m.spots.size(); ++n) {
    const Impl::Spot& spot = m.spots[n];
    dtCrowdAgent& ag = agents[spot.index];
    Impl::Rest& rest = m.rest[static_cast<size_t>(spot.index)];
    rest.aside = false;
    rest.watched = Still(ag);
    if (!rest.watched) {
      rest.settled = false;
      continue;
    }
    const float range = ag.params.collisionQueryRange;
    if (rest.settled && SameBits(ag.npos, rest.pos) && SameBits(ag.boundary.getCenter(), rest.center) &&
        ag.corridor.getFirstPoly() == rest.poly && ag.boundary.getSegmentCount() == rest.segments && range == rest.range) {
      // Nobody within its neighbour search (with a margin): the step would find none.
      const float reach = range + 1e-3f;
      auto near = [&](const Impl::Spot& o) {
        const float dx = o.x - spot.x, dz = o.z - spot.z;
        return dx * dx + dz * dz <= reach * reach;
      };
      bool alone = true;
      for (size_t k = n + 1; alone && k < m.spots.size() && m.spots[k].x - spot.x <= reach; ++k) alone = !near(m.spots[k]);
      for (size_t k = n; alone && k-- > 0 && spot.x - m.spots[k].x <= reach;) alone = !near(m.spots[k]);
      if (alone) {
        rest.aside = true;
        ag.state = DT_CROWDAGENT_STATE_OFFMESH;
        m.aside.push_back(spot.index);
        ++_satOut;
        continue;
      }
    }
    dtVcopy(rest.pos, ag.npos);
    dtVcopy(rest.center, ag.boundary.getCenter());
    rest.poly = ag.corridor.getFirstPoly();
    rest.segments = ag.boundary.getSegmentCount();
    rest.range = range;
  }
}

void Navigation::TakeBackResting(float dt) {
  Impl& m = *_impl;
  dtCrowdAgent* const agents = m.agents;
  for (int i : m.aside) {
    dtCrowdAgent& ag = agents[i];
    ag.state = DT_CROWDAGENT_STATE_WALKING;
    ag.nneis = 0;               // what its search would have found
    ag.targetReplanTime += dt;  // the one thing the step changes in a walking agent at rest
  }
  for (const Impl::Spot& spot : m.spots) {
    Impl::Rest& rest = m.rest[static_cast<size_t>(spot.index)];
    if (!rest.watched || rest.aside) continue;
    const dtCrowdAgent& ag = agents[spot.index];
    rest.settled = Still(ag) && ag.nneis == 0 && SameBits(ag.npos, rest.pos) &&
                   SameBits(ag.boundary.getCenter(), rest.center) && ag.corridor.getFirstPoly() == rest.poly &&
                   ag.boundary.getSegmentCount() == rest.segments && ag.params.collisionQueryRange == rest.range;
  }
}

void Navigation::Update(float dt) {
  std::erase_if(_agents, [](const Ref<NavMeshAgent>& r) { return !r; });
  if (dt <= 0 || !_impl->crowd) return;
  dtCrowd& crowd = *_impl->crowd;
  const NavAvoidanceQuality quality = crowdSettings.avoidanceQuality;

  // The crowd steps due this frame, counted as the stepping below counts them: the crowd
  // reads its agents' settings only when it steps, so on a frame without a step they are
  // not worked out at all.
  const bool everyFrame = crowdSettings.updateRate <= 0;
  const float step = everyFrame ? dt : 1.f / crowdSettings.updateRate;
  int due = 1;
  if (!everyFrame) {
    float left = _impl->accumulator + dt;
    for (due = 0; left >= step && due < kMaxCrowdSteps; ++due) left -= step;
  }

  // Agents moved by the game since the last write are placed where it put them.
  for (auto& r : _agents) {
    NavMeshAgent& a = *r.Get();
    Vec3 at = a.transform().position();
    a._untouched = at == a._written;
    if (!a._untouched && glm::length(at - a._written) > 1e-3f) {
      a._untouched = false;
      if (PlaceAgent(a, at) && a._hasDestination) RequestTarget(a, a._requested, false);
    }
    if (a._crowdIndex < 0 || due == 0) continue;
    const dtCrowdAgent& ag = _impl->agents[a._crowdIndex];
    const bool shortcutStep = ((_impl->steps + uint32_t(a._crowdIndex)) & 1u) == 0;
    dtCrowdAgentParams p = MakeParams(a, a._holding, a._hasDestination, a._remaining, quality, _impl->crowdRadius,
                                      ag.nneis == 0, shortcutStep);
    const dtCrowdAgentParams& was = ag.params;
    if (!SameParams(p, was)) {
      // Setting off again: the walls were gathered for the short search of an agent at
      // rest, so they are gathered afresh for the walk.
      // The same when it starts avoiding others with only the walls close by kept
      // (NarrowUnusedWalls).
      const bool avoids = p.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE;
      if (p.collisionQueryRange > was.collisionQueryRange || (avoids && a._narrowWalls)) {
        _impl->agents[a._crowdIndex].boundary.reset();
        a._narrowWalls = false;
      }
      crowd.updateAgentParameters(a._crowdIndex, &p);
    }
  }

  float alpha = 1;
  if (!everyFrame) _impl->accumulator += dt;
  for (int i = 0; i < due; ++i) {
    SeparateCoincident();
    NarrowUnusedWalls();
    if (setAsideResting) SetAsideResting();
    crowd.update(step, nullptr);
    if (setAsideResting) TakeBackResting(step);
    ++_impl->steps;
    if (!everyFrame) _impl->accumulator -= step;
    for (auto& r : _agents)
      if (NavMeshAgent* a = r.Get(); a->_crowdIndex >= 0) {
        a->_previous = everyFrame ? ToVec(_impl->agents[a->_crowdIndex].npos) : a->_current;
        a->_current = ToVec(_impl->agents[a->_crowdIndex].npos);
      }
  }
  if (!everyFrame) {
    _impl->accumulator = std::min(_impl->accumulator, step);  // a long frame drops what it cannot step
    alpha = _impl->accumulator / step;
  }
  const bool stepped = due > 0;

  for (auto& r : _agents) {
    NavMeshAgent& a = *r.Get();
    if (a._crowdIndex < 0) continue;
    const dtCrowdAgent& ag = _impl->agents[a._crowdIndex];
    // Between crowd steps nothing the crowd knows has moved: what the path has to say, and
    // whether the agent holds, came out the same last frame (a request the game made since
    // waits for the next step), so only the drawn position and the facing go on.
    if (stepped) FollowPath(a);
    const float remaining = a._remaining;

    Vec3 pos = alpha >= 1 ? a._current : math::Lerp(a._previous, a._current, alpha);
    Transform& t = a.transform();
    // An agent at rest is not written again: the write and the read back walk its parents.
    if (!a._untouched || pos != a._shown) {
      t.SetPosition(pos);
      a._written = t.position();
      a._shown = pos;
    }

    // The facing follows the walk, but not over the last radius of the path, so a turn
    // the game makes on arrival is not fought.
    // The walking direction changes only when the crowd steps: it is worked out again only
    // when the velocity it came from has changed.
    if (a._headingOf.x != ag.vel[0] || a._headingOf.y != ag.vel[2]) {
      a._headingOf = Vec2(ag.vel[0], ag.vel[2]);
      a._heading = std::atan2(ag.vel[0], ag.vel[2]) * math::kRad2Deg;
      a._walkingOn = std::hypot(ag.vel[0], ag.vel[2]) > 0.1f;
    }
    if (a.updateRotation && a._walkingOn && AgentHasPath(a) && remaining > a.radius) {
      // The yaw this agent last turned to is kept with the rotation that gave: while nothing
      // else has turned the figure, it is read from there rather than out of the rotation,
      // and a figure already facing its way is not written again.
      float current = a._yaw;
      const bool turnedElsewhere = t.localRotation != a._turnedTo;
      if (turnedElsewhere) {
        Vec3 f = t.forward();
        current = std::atan2(f.x, f.z) * math::kRad2Deg;
      }
      float delta = std::remainder(a._heading - current, 360.f);
      float turn = std::clamp(delta, -a.angularSpeed * dt, a.angularSpeed * dt);
      if (turn != 0 || turnedElsewhere) {
        float yaw = std::remainder(current + turn, 360.f);
        t.SetRotation(glm::angleAxis(yaw * math::kDeg2Rad, Vec3(0, 1, 0)));
        a._yaw = yaw;
        a._turnedTo = t.localRotation;
      }
    }
  }
}

// After a crowd step: says once per request when the destination turns out to be out of
// reach, and holds the agent still at the end of its path (walking back if pushed away).
void Navigation::FollowPath(NavMeshAgent& a) {
  dtCrowd& crowd = *_impl->crowd;
  const dtCrowdAgent& ag = _impl->agents[a._crowdIndex];
  if (a._hasDestination && !a._reportedPath) {
    if (ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
      a._reportedPath = true;
      if (ag.partial) {
        a._pathStatus = NavPathStatus::Partial;
        Ctx().log().Warning("NavMeshAgent " + Name(a) + ": destination " + Fmt(a._destination) +
                            " cannot be reached; walking as close as the mesh allows " +
                            Fmt(ToVec(ag.corridor.getTarget())));
      }
    } else if (ag.targetState == DT_CROWDAGENT_TARGET_FAILED) {
      a._reportedPath = true;
      a._pathStatus = NavPathStatus::Invalid;
      Ctx().log().Warning("NavMeshAgent " + Name(a) + ": no path to the destination " + Fmt(a._destination) +
                          "; it stops where it is");
    }
  }

  float remaining = AgentRemainingDistance(a);
  a._remaining = remaining;
  const float stop = std::max(a.stoppingDistance, kHoldSlack);
  if (a._hasDestination && a._holding && ag.targetState == DT_CROWDAGENT_TARGET_NONE) {
    // Parked at the end of its path: pushed far enough away, it asks for the way back.
    if (remaining > std::max(stop, a._holdFrom) + kResumeSlack) RequestTarget(a, a._requested, false);
  } else if (a._hasDestination && ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
    // Start braking early enough to come to rest at the stopping distance.
    float v2 = dtVdot(ag.vel, ag.vel);
    float braking = a.acceleration > 0 ? v2 / (2 * a.acceleration) : 0.f;
    if (!a._holding && remaining <= stop + braking) {
      a._holding = true;
      a._holdFrom = remaining;
      // Its path is done with: the crowd would otherwise keep finding corners and
      // shortcuts for it every step, for an agent that no longer moves (most of them).
      a._holdAt = ToVec(ag.corridor.getTarget());
      crowd.resetMoveTarget(a._crowdIndex);
    } else if (a._holding && remaining > std::max(stop, a._holdFrom) + kResumeSlack) {
      a._holding = false;
    }
  }
}

std::string NavMeshBuildSettings::Problem() const {
  auto num = [](float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return std::string(b);
  };
  auto within = [&](const char* name, float v, float lo, float hi) -> std::string {
    if (std::isfinite(v) && v >= lo && v <= hi) return {};
    return std::string(name) + " " + num(v) + " is out of range " + num(lo) + " to " + num(hi);
  };
  for (std::string p : {within("cellSize", cellSize, kMinCellSize, kMaxCellSize),
                        within("cellHeight", cellHeight, kMinCellSize, kMaxCellSize),
                        within("agentRadius", agentRadius, 0, kMaxAgentSize),
                        within("agentHeight", agentHeight, kMinCellSize, kMaxAgentSize),
                        within("agentMaxClimb", agentMaxClimb, 0, kMaxAgentSize),
                        within("agentMaxSlope", agentMaxSlope, 0, 90),
                        within("minRegionArea", minRegionArea, 0, kMaxExtent),
                        within("mergeRegionArea", mergeRegionArea, 0, kMaxExtent),
                        within("maxEdgeLength", maxEdgeLength, 0, kMaxExtent),
                        within("maxEdgeError", maxEdgeError, 0.1f, 100),
                        within("detailSampleDistance", detailSampleDistance, 0, 1000),
                        within("detailSampleMaxError", detailSampleMaxError, 0, 1000)})
    if (!p.empty()) return p;
  return {};
}
