// Navigation: mesh building from surfaces and obstacles, agents walking on it, rebuilds,
// off-mesh requests, the path query and avoidance between agents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/base/Math.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/core/Scene.h"
#include "support/ExpectError.h"

namespace {

constexpr float kDt = 1.f / 60.f;

struct Box {
  Vec3 position;
  Vec3 size;
  float yaw = 0;  // degrees
};

class NavigationTest : public ::testing::Test {
 protected:
  Context ctx;
  Navigation& nav = ctx.navigation();

  void SetUp() override { ctx.log().StartCapture(); }

  NavMeshSurface& Floor(Vec3 position, Vec3 size) {
    GameObject& o = ctx.scene().CreateObject("Floor");
    o.transform().localPosition = position;
    auto& s = o.AddComponent<NavMeshSurface>();
    s.size = size;
    return s;
  }

  NavMeshObstacle& Obstacle(const Box& b, const char* name = "Obstacle") {
    GameObject& o = ctx.scene().CreateObject(name);
    o.transform().localPosition = b.position;
    o.transform().localRotation = math::Euler(Vec3(0, b.yaw, 0));
    auto& ob = o.AddComponent<NavMeshObstacle>();
    ob.size = b.size;
    return ob;
  }

  NavMeshAgent& Agent(Vec3 at, const char* name = "Agent") {
    GameObject& o = ctx.scene().CreateObject(name);
    o.transform().localPosition = at;
    return o.AddComponent<NavMeshAgent>();
  }

  // Runs frames until `done` or `seconds` pass; `each` sees every frame.
  bool RunUntil(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      ctx.RunFrame(kDt);
      if (each) each();
      if (done()) return true;
    }
    return false;
  }

  static bool Near(const NavMeshAgent& a, Vec3 p, float d) { return glm::length(a.transform().position() - p) < d; }

  // Inside the box's footprint, seen from above (with a margin inward).
  static bool InsideFootprint(const Box& b, Vec3 p, float margin = 0) {
    Vec3 local = glm::inverse(math::Euler(Vec3(0, b.yaw, 0))) * (p - b.position);
    return std::fabs(local.x) < b.size.x * 0.5f - margin && std::fabs(local.z) < b.size.z * 0.5f - margin;
  }
};

// A wall across the floor between start and goal, as a low counter, a tall wall and a
// turned wall: low boxes must block as well as tall ones, and the agent must go round.
TEST_F(NavigationTest, AgentWalksAroundObstacleToItsDestination) {
  const Box cases[] = {
      {{0, 0.25f, 0}, {10, 0.5f, 1}, 0},   // lower than the agent
      {{0, 1.5f, 0}, {10, 3.0f, 1}, 0},    // taller than the agent
      {{0, 0.5f, 0}, {10, 1.0f, 1}, 30},   // turned
  };
  for (const Box& wall : cases) {
    SCOPED_TRACE("wall height " + std::to_string(wall.size.y) + " yaw " + std::to_string(wall.yaw));
    Context local;
    local.log().StartCapture();
    GameObject& f = local.scene().CreateObject("Floor");
    f.AddComponent<NavMeshSurface>().size = Vec3(20, 0, 20);
    GameObject& w = local.scene().CreateObject("Wall");
    w.transform().localPosition = wall.position;
    w.transform().localRotation = math::Euler(Vec3(0, wall.yaw, 0));
    w.AddComponent<NavMeshObstacle>().size = wall.size;
    ASSERT_TRUE(local.navigation().UpdateNav());

    GameObject& a = local.scene().CreateObject("Walker");
    a.transform().localPosition = Vec3(0, 0, -5);
    auto& agent = a.AddComponent<NavMeshAgent>();
    const Vec3 goal(0, 0, 5);
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);

    float widest = 0;
    bool entered = false;
    bool arrived = false;
    for (int i = 0; i < 30 * 60 && !arrived; ++i) {
      local.RunFrame(kDt);
      Vec3 p = a.transform().position();
      widest = std::max(widest, std::fabs(p.x));
      entered = entered || InsideFootprint(wall, p);
      arrived = glm::length(p - goal) < 0.15f;
    }
    EXPECT_TRUE(arrived) << "ended at " << a.transform().position().x << ", " << a.transform().position().z;
    EXPECT_FALSE(entered);
    EXPECT_GT(widest, 4.0f);  // went round an end of the wall
    for (int i = 0; i < 60; ++i) local.RunFrame(kDt);
    EXPECT_FALSE(agent.hasPath());  // holds at its destination
    EXPECT_LT(glm::length(a.transform().position() - goal), 0.06f);
  }
}

// Every frame, and at the club's 15 crowd steps a second, where a setting written between
// two steps is read at the next one and the facing turns on between steps.
TEST_F(NavigationTest, AgentFacesItsWalkingDirectionAndHonoursStopAndSpeed) {
  for (float rate : {0.f, 15.f}) {
    SCOPED_TRACE("crowd steps a second: " + std::to_string(rate));
    Context local;
    local.log().StartCapture();
    local.navigation().crowdSettings.updateRate = rate;
    local.scene().CreateObject("Floor").AddComponent<NavMeshSurface>().size = Vec3(30, 0, 30);
    ASSERT_TRUE(local.navigation().UpdateNav());
    GameObject& o = local.scene().CreateObject("Agent");
    o.transform().localPosition = Vec3(-10, 0, 0);
    auto& agent = o.AddComponent<NavMeshAgent>();
    auto run = [&](float seconds, const std::function<bool()>& done, const std::function<void()>& each) {
      for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
        local.RunFrame(kDt);
        if (each) each();
        if (done()) return true;
      }
      return false;
    };
    auto never = [] { return false; };
    agent.speed = 2;
    agent.angularSpeed = 720;
    ASSERT_TRUE(agent.SetDestination(Vec3(10, 0, 0)));
    float top = 0;
    run(3, never, [&] { top = std::max(top, glm::length(agent.velocity())); });
    EXPECT_NEAR(top, 2.0f, 0.05f);
    EXPECT_GT(o.transform().forward().x, 0.99f);  // facing +x, the way it walks
    EXPECT_TRUE(agent.hasPath());
    // What is left is from the last step; the figure is drawn on from there.
    EXPECT_NEAR(agent.remainingDistance(), 10 - o.transform().position().x, 0.05f + (rate > 0 ? agent.speed / rate : 0.f));

    // Stopped: brakes and stays, keeping its path; cleared: walks on.
    agent.isStopped = true;
    run(1, never, {});
    Vec3 held = o.transform().position();
    run(1, never, {});
    EXPECT_LT(glm::length(o.transform().position() - held), 0.01f);
    EXPECT_NEAR(agent.destination().x, 10, 0.01f);

    agent.isStopped = false;
    agent.speed = 4;  // a speed upgrade written into the field
    top = 0;
    // Braking starts on a step, so between steps it may start up to a step's walk early.
    const float arrival = 0.1f + (rate > 0 ? agent.speed / rate / 2 : 0.f);
    EXPECT_TRUE(run(10, [&] { return glm::length(o.transform().position() - Vec3(10, 0, 0)) < arrival; },
                    [&] { top = std::max(top, glm::length(agent.velocity())); }));
    EXPECT_NEAR(top, 4.0f, 0.1f);
  }
}

TEST_F(NavigationTest, StoppingDistanceEndsTheWalkShort) {
  Floor(Vec3(0), Vec3(20, 0, 20));
  ASSERT_TRUE(nav.UpdateNav());
  auto& agent = Agent(Vec3(-5, 0, 0));
  agent.stoppingDistance = 1.5f;
  ASSERT_TRUE(agent.SetDestination(Vec3(5, 0, 0)));
  RunUntil(10, [] { return false; });
  float x = agent.transform().position().x;
  EXPECT_GT(x, 5 - 1.5f - 0.5f);  // braking carries it a little past the stop point
  EXPECT_LT(x, 5 - 1.0f);
  EXPECT_FALSE(agent.hasPath());
}

// An agent held at its destination gives its path up, but a passer-by that shoves it
// away sends it walking back; standing there, it reports no path and a short remainder.
TEST_F(NavigationTest, HeldAgentPushedAwayWalksBackToItsDestination) {
  nav.crowdSettings.avoidanceQuality = NavAvoidanceQuality::None;  // the passer-by walks straight into it
  Floor(Vec3(0), Vec3(20, 0, 20));
  ASSERT_TRUE(nav.UpdateNav());
  const Vec3 spot(0, 0, 0);
  auto& held = Agent(spot, "Held");
  ASSERT_TRUE(held.SetDestination(spot));
  RunUntil(0.5f, [] { return false; });
  ASSERT_FALSE(held.hasPath());
  EXPECT_LT(held.remainingDistance(), 0.05f);

  auto& passer = Agent(Vec3(-6, 0, 0.1f), "Passer");
  ASSERT_TRUE(passer.SetDestination(Vec3(6, 0, 0.1f)));
  float pushed = 0;
  bool walkedBack = false;
  RunUntil(
      8, [] { return false; },
      [&] {
        pushed = std::max(pushed, glm::length(held.transform().position() - spot));
        walkedBack = walkedBack || held.hasPath();
      });
  EXPECT_GT(pushed, 0.3f);  // it was shoved well past the slack it tolerates
  EXPECT_TRUE(walkedBack);
  EXPECT_TRUE(Near(passer, Vec3(6, 0, 0.1f), 0.2f));
  EXPECT_TRUE(Near(held, spot, 0.1f)) << "ended at " << held.transform().position().x << ", "
                                       << held.transform().position().z;
  EXPECT_FALSE(held.hasPath());
  EXPECT_FALSE(held.pathPending());
}

// Rebuilding (a new building appears) keeps every agent where it stands and walking on.
TEST_F(NavigationTest, UpdateNavKeepsAgentsInPlaceWithTheirDestinations) {
  Floor(Vec3(0), Vec3(30, 0, 30));
  ASSERT_TRUE(nav.UpdateNav());
  auto& walker = Agent(Vec3(-10, 0, -10), "Walker");
  auto& stander = Agent(Vec3(6, 0, 6), "Stander");
  const Vec3 goal(10, 0, 10);
  ASSERT_TRUE(walker.SetDestination(goal));
  RunUntil(2, [] { return false; });
  Vec3 before = walker.transform().position();
  ASSERT_GT(glm::length(before - Vec3(-10, 0, -10)), 3.0f);  // on its way

  // New building right on the walker's line and one on top of the standing agent.
  Box onLine{(before + goal) * 0.5f + Vec3(0, 0.5f, 0), {3, 1, 3}, 45};
  Box onStander{{6, 0.5f, 6}, {2, 1, 2}, 0};
  Obstacle(onLine, "Bar");
  Obstacle(onStander, "Table");
  ASSERT_TRUE(nav.UpdateNav());

  EXPECT_LT(glm::length(walker.transform().position() - before), 0.05f);
  EXPECT_TRUE(walker.isOnNavMesh());
  EXPECT_LT(glm::length(walker.destination() - goal), 0.05f);
  EXPECT_TRUE(walker.pathPending() || walker.hasPath());
  // The standing agent is pushed out to the nearest free floor, not lost.
  EXPECT_TRUE(stander.isOnNavMesh());
  EXPECT_FALSE(InsideFootprint(onStander, stander.transform().position()));
  EXPECT_LT(glm::length(stander.transform().position() - Vec3(6, 0, 6)), 1.6f);

  bool entered = false;
  EXPECT_TRUE(RunUntil(15, [&] { return Near(walker, goal, 0.15f); },
                       [&] { entered = entered || InsideFootprint(onLine, walker.transform().position()); }));
  EXPECT_FALSE(entered);
  EXPECT_EQ(nav.agentCount(), 2u);
}

TEST_F(NavigationTest, DestinationOffTheMeshWalksToTheNearestPointAndSaysSo) {
  Floor(Vec3(0), Vec3(10, 0, 10));
  ASSERT_TRUE(nav.UpdateNav());
  auto& agent = Agent(Vec3(0, 0, 0));
  ASSERT_TRUE(agent.SetDestination(Vec3(1, 0, 30)));
  EXPECT_TRUE(ctx.log().Contains("is off the navigation mesh; walking to the nearest point"));
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Partial);
  Vec3 d = agent.destination();
  EXPECT_NEAR(d.x, 1, 0.1f);
  EXPECT_GT(d.z, 4.0f);  // the floor's edge, less the agent radius
  EXPECT_LT(d.z, 5.0f);
  // The game's arrival check measures against destination(): it must come true.
  bool reached = RunUntil(10, [&] { return Near(agent, agent.destination(), 0.1f); });
  EXPECT_TRUE(reached) << "at " << agent.transform().position().x << "," << agent.transform().position().y << ","
                       << agent.transform().position().z << " for " << d.x << "," << d.y << "," << d.z;

  // A target a little inside a wall's clearance band counts as on the mesh: no warning.
  size_t lines = ctx.log().captured().size();
  ASSERT_TRUE(agent.SetDestination(Vec3(4.9f, 0, 0)));
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);
  EXPECT_EQ(ctx.log().captured().size(), lines);
}

TEST_F(NavigationTest, AgentWithoutMeshKeepsItsDestinationUntilTheMeshIsBuilt) {
  Floor(Vec3(0), Vec3(10, 0, 10));
  auto& agent = Agent(Vec3(-3, 0, 0));
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.SetDestination(Vec3(3, 0, 2)));
  EXPECT_TRUE(ctx.log().Contains("not on a navigation mesh"));
  EXPECT_TRUE(agent.pathPending());
  ctx.RunFrame(kDt);
  EXPECT_EQ(agent.transform().position(), Vec3(-3, 0, 0));  // untouched while there is no mesh

  ASSERT_TRUE(nav.UpdateNav());
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_TRUE(RunUntil(10, [&] { return Near(agent, Vec3(3, 0, 2), 0.15f); }));
}

TEST_F(NavigationTest, AgentsJoinOnEnableLeaveOnDisableAndFollowTheirTransform) {
  Floor(Vec3(0), Vec3(20, 0, 20));
  ASSERT_TRUE(nav.UpdateNav());
  auto& agent = Agent(Vec3(-5, 0, 0));
  ASSERT_EQ(nav.agentCount(), 1u);
  agent.gameObject().SetActive(false);
  EXPECT_EQ(nav.agentCount(), 0u);
  EXPECT_FALSE(agent.isOnNavMesh());
  agent.gameObject().SetActive(true);
  EXPECT_EQ(nav.agentCount(), 1u);
  EXPECT_TRUE(agent.isOnNavMesh());

  // Warp: placed at once, path dropped.
  ASSERT_TRUE(agent.SetDestination(Vec3(5, 0, 0)));
  EXPECT_TRUE(agent.Warp(Vec3(0, 0, 7)));
  EXPECT_FALSE(agent.hasPath());
  RunUntil(0.5f, [] { return false; });
  EXPECT_TRUE(Near(agent, Vec3(0, 0, 7), 0.01f));

  // Moved by the game (a tween, a re-parent): the agent goes on from there.
  ASSERT_TRUE(agent.SetDestination(Vec3(5, 0, 5)));
  agent.transform().SetPosition(Vec3(-6, 0, -6));
  ctx.RunFrame(kDt);
  EXPECT_LT(glm::length(agent.transform().position() - Vec3(-6, 0, -6)), 0.1f);
  EXPECT_TRUE(RunUntil(10, [&] { return Near(agent, Vec3(5, 0, 5), 0.15f); }));

  ctx.scene().Destroy(agent.gameObject());
  ctx.RunFrame(kDt);
  EXPECT_EQ(nav.agentCount(), 0u);
}

TEST_F(NavigationTest, PathQueryReturnsCornersAndStatus) {
  NavPath path;
  EXPECT_EQ(nav.CalculatePath(Vec3(0), Vec3(1, 0, 1), path), NavPathStatus::Invalid);  // no mesh
  EXPECT_TRUE(path.corners.empty());

  Floor(Vec3(0), Vec3(20, 0, 20));
  Floor(Vec3(40, 0, 0), Vec3(5, 0, 5));  // an island nobody can walk to
  Box wall{{0, 0.5f, 0}, {10, 1, 1}, 0};
  Obstacle(wall);
  ASSERT_TRUE(nav.UpdateNav());

  struct Case {
    Vec3 start, end;
    NavPathStatus status;
    Vec3 last;  // where the corners end
  };
  const Case cases[] = {
      {{0, 0, -5}, {0, 0, 5}, NavPathStatus::Complete, {0, 0, 5}},
      {{0, 0, -5}, {0, 0, 50}, NavPathStatus::Partial, {0, 0, 9.6f}},  // off the mesh
      {{0, 0, -5}, {40, 0, 0}, NavPathStatus::Partial, {9.6f, 0, 0}},  // on the island
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.end.x) + "," + std::to_string(c.end.z));
    EXPECT_EQ(nav.CalculatePath(c.start, c.end, path), c.status);
    EXPECT_EQ(path.status, c.status);
    ASSERT_GE(path.corners.size(), 2u);
    EXPECT_LT(glm::length(path.corners.front() - c.start), 0.05f);
    EXPECT_LT(glm::length(path.corners.back() - c.last), 0.3f);
    // No leg of the path crosses the wall.
    for (size_t i = 1; i < path.corners.size(); ++i)
      for (float t = 0; t <= 1; t += 0.02f)
        EXPECT_FALSE(InsideFootprint(wall, math::Lerp(path.corners[i - 1], path.corners[i], t)));
  }
  nav.CalculatePath(Vec3(0, 0, -5), Vec3(0, 0, 5), path);
  EXPECT_GE(path.corners.size(), 4u);  // round a wall end: at least two turns

  Vec3 hit;
  EXPECT_TRUE(nav.SamplePosition(Vec3(3, 0.5f, 3), 1, hit));
  EXPECT_NEAR(hit.y, 0, 0.15f);
  EXPECT_FALSE(nav.SamplePosition(Vec3(25, 0, 0), 1, hit));
}

// Two agents crossing head-on, and a fast agent overtaking through a slow one's lane.
TEST_F(NavigationTest, AgentsAvoidEachOther) {
  struct Case {
    NavAvoidanceQuality quality;
    float updateRate;
  };
  // Low at 15 steps a second is the club's own crowd: the two walk alone (keeping only
  // the walls close by) until they meet.
  const Case cases[] = {{NavAvoidanceQuality::Medium, 0}, {NavAvoidanceQuality::Low, 30}, {NavAvoidanceQuality::Low, 15},
                        {NavAvoidanceQuality::High, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(DescribeEnum(c.quality).NameOf(static_cast<int32_t>(c.quality))) + " at " +
                 std::to_string(c.updateRate));
    Context local;
    local.log().StartCapture();
    local.navigation().crowdSettings.avoidanceQuality = c.quality;
    local.navigation().crowdSettings.updateRate = c.updateRate;
    local.scene().CreateObject("Floor").AddComponent<NavMeshSurface>().size = Vec3(20, 0, 20);
    ASSERT_TRUE(local.navigation().UpdateNav());
    GameObject& oa = local.scene().CreateObject("A");
    oa.transform().localPosition = Vec3(-6, 0, 0);
    GameObject& ob = local.scene().CreateObject("B");
    ob.transform().localPosition = Vec3(6, 0, 0.05f);
    auto& a = oa.AddComponent<NavMeshAgent>();
    auto& b = ob.AddComponent<NavMeshAgent>();
    ASSERT_TRUE(a.SetDestination(Vec3(6, 0, 0)));
    ASSERT_TRUE(b.SetDestination(Vec3(-6, 0, 0)));
    float closest = 1e9f, sideways = 0;
    bool bothArrived = false;
    Vec3 lastA = oa.transform().position();
    int stillFrames = 0;
    for (int i = 0; i < 20 * 60 && !bothArrived; ++i) {
      local.RunFrame(kDt);
      Vec3 pa = oa.transform().position(), pb = ob.transform().position();
      closest = std::min(closest, std::hypot(pa.x - pb.x, pa.z - pb.z));
      sideways = std::max(sideways, std::fabs(pa.z));
      bool underway = pa.x > -5 && pa.x < 5;
      if (underway && glm::length(pa - lastA) < 1e-6f) ++stillFrames;
      lastA = pa;
      bothArrived = glm::length(pa - Vec3(6, 0, 0)) < 0.2f && glm::length(pb - Vec3(-6, 0, 0)) < 0.2f;
    }
    EXPECT_TRUE(bothArrived);
    EXPECT_GT(closest, 0.9f * (a.radius + b.radius));  // never walked through each other
    EXPECT_GT(sideways, 0.2f);                         // stepped aside to pass
    EXPECT_EQ(stillFrames, 0);                         // interpolated: moves every frame
  }
}

// A rebuild redoes only the tiles under a change, leaves the agents elsewhere walking, and
// gives the same mesh as building everything again.
TEST_F(NavigationTest, RebuildRedoesOnlyTheTilesUnderAChange) {
  Floor(Vec3(0), Vec3(40, 0, 40));  // 7 x 7 tiles of 32 cells of 0.2
  ASSERT_TRUE(nav.UpdateNav());
  EXPECT_EQ(nav.tilesBuiltLastRebuild(), 49);
  ASSERT_TRUE(nav.UpdateNav());  // nothing new: the mesh stands as it is
  EXPECT_EQ(nav.tilesBuiltLastRebuild(), 0);
  EXPECT_EQ(nav.rebuilds(), 1u);

  auto& walker = Agent(Vec3(-15, 0, -15), "Walker");
  ASSERT_TRUE(walker.SetDestination(Vec3(-15, 0, 15)));
  RunUntil(1, [] { return false; });
  ASSERT_GT(glm::length(walker.velocity()), 1.f);

  Obstacle({{15, 0.5f, 15}, {2, 1, 2}, 0}, "Table");  // far corner, across a tile edge
  ASSERT_TRUE(nav.UpdateNav());
  EXPECT_EQ(nav.rebuilds(), 2u);
  EXPECT_GE(nav.tilesBuiltLastRebuild(), 1);
  EXPECT_LE(nav.tilesBuiltLastRebuild(), 4);
  EXPECT_GT(glm::length(walker.velocity()), 1.f);  // not stopped and placed again
  EXPECT_TRUE(walker.hasPath());

  auto sorted = [](std::vector<Vec3> t) {
    std::sort(t.begin(), t.end(), [](const Vec3& a, const Vec3& b) {
      return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    });
    return t;
  };
  std::vector<Vec3> incremental = sorted(nav.MeshTriangles());
  nav.crowdSettings.maxAgents = 100;  // a new crowd capacity builds every tile afresh
  ASSERT_TRUE(nav.UpdateNav());
  EXPECT_EQ(nav.tilesBuiltLastRebuild(), 49);
  EXPECT_EQ(sorted(nav.MeshTriangles()), incremental);
  EXPECT_TRUE(walker.isOnNavMesh());
}

// Tiles are built side by side on threads: the mesh must come out as one thread builds it.
TEST_F(NavigationTest, TilesBuiltSideBySideMatchOneByOne) {
  Floor(Vec3(0), Vec3(30, 0, 30));
  Floor(Vec3(20, 0.4f, 0), Vec3(10, 0, 6));  // a raised stage across tile edges
  Obstacle({{-6, 0.5f, 3}, {3, 1, 1.5f}, 30});
  Obstacle({{7, 1.5f, -8}, {1, 3, 9}, 0});
  Obstacle({{0.2f, 0.5f, 0.2f}, {2, 1, 2}, 45});
  nav.buildThreads = 1;
  ASSERT_TRUE(nav.UpdateNav());
  const int tiles = nav.tilesBuiltLastRebuild();
  ASSERT_GT(tiles, 8);
  const std::vector<Vec3> oneByOne = nav.MeshTriangles();
  const int polygons = nav.polygonCount();
  for (int threads : {2, 4, 7}) {
    nav.buildThreads = threads;
    nav.crowdSettings.maxAgents += 1;  // a new crowd capacity builds every tile afresh
    ASSERT_TRUE(nav.UpdateNav());
    EXPECT_EQ(nav.tilesBuiltLastRebuild(), tiles) << threads << " threads";
    EXPECT_EQ(nav.polygonCount(), polygons) << threads << " threads";
    EXPECT_TRUE(nav.MeshTriangles() == oneByOne) << threads << " threads";
  }
}

TEST_F(NavigationTest, BuildProblemsAreReportedAndLeaveNoMesh) {
  ExpectError announced0("no enabled NavMeshSurface");
  ExpectError announced1("no walkable floor is left");
  EXPECT_FALSE(nav.UpdateNav());
  EXPECT_TRUE(ctx.log().Contains("no enabled NavMeshSurface"));
  EXPECT_FALSE(nav.hasMesh());

  auto& floor = Floor(Vec3(0), Vec3(4, 0, 4));
  Obstacle({{0, 0.5f, 0}, {5, 1, 5}, 0});  // covers all of it
  EXPECT_FALSE(nav.UpdateNav());
  EXPECT_TRUE(ctx.log().Contains("no walkable floor is left"));

  auto& second = Floor(Vec3(20, 0, 0), Vec3(6, 0, 6));
  second.settings.agentRadius = 0.8f;
  EXPECT_TRUE(nav.UpdateNav());
  EXPECT_TRUE(ctx.log().Contains("build settings differ"));
  EXPECT_GT(nav.polygonCount(), 0);
  EXPECT_FALSE(nav.MeshTriangles().empty());

  // A failed rebuild keeps the mesh the agents are walking on.
  auto& agent = Agent(Vec3(20, 0, 0));
  ASSERT_TRUE(agent.isOnNavMesh());
  floor.gameObject().SetActive(false);
  second.gameObject().SetActive(false);
  EXPECT_FALSE(nav.UpdateNav());
  EXPECT_TRUE(ctx.log().Contains("the previous mesh stays in use"));
  EXPECT_TRUE(nav.hasMesh());
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_TRUE(agent.SetDestination(Vec3(21, 0, 1)));
}

TEST_F(NavigationTest, FullCrowdIsReported) {
  ExpectError announced("the crowd is full");
  nav.crowdSettings.maxAgents = 1;
  Floor(Vec3(0), Vec3(10, 0, 10));
  ASSERT_TRUE(nav.UpdateNav());
  auto& first = Agent(Vec3(-2, 0, 0), "First");
  auto& second = Agent(Vec3(2, 0, 0), "Second");
  EXPECT_TRUE(first.isOnNavMesh());
  EXPECT_FALSE(second.isOnNavMesh());
  EXPECT_TRUE(ctx.log().Contains("the crowd is full"));
  // More turned away, or the waiting one moved, while the crowd stays full: said once.
  auto& third = Agent(Vec3(0, 0, -2), "Third");
  second.Warp(Vec3(2, 0, 1));
  EXPECT_FALSE(third.isOnNavMesh());
  EXPECT_EQ(announced.seen(), 1);
  third.gameObject().SetActive(false);
  EXPECT_FALSE(second.SetDestination(Vec3(0, 0, 3)));
  // The slot freed by the first one goes to the waiting one, which then walks.
  first.gameObject().SetActive(false);
  EXPECT_TRUE(second.isOnNavMesh());
  EXPECT_TRUE(RunUntil(5, [&] { return Near(second, Vec3(0, 0, 3), 0.15f); }));
}

}  // namespace

// Agents standing on exactly one point (customers let through a door together, or pushed
// into the same corner) must come apart and walk on: with no offset between them the
// crowd's steering finds no direction, and one left there with a path would stand still
// for ever. In the last cases the walker's crowd neighbours on either side of it in
// order hold at the door, so the crowd's own shoves from the two cancel out.
TEST_F(NavigationTest, CoincidentAgentsSeparateAndReachTheirTargets) {
  const Vec3 door(1, 0, 1), corner(9.9f, 0, 9.9f);  // the corner is off the mesh's eroded edge
  struct Case {
    const char* name;
    Vec3 at;
    Vec3 targets[3];
    NavAvoidanceQuality quality;
  };
  const Case cases[] = {
      {"three ways", door, {{5, 0, 0}, {-5, 0, 3}, {0, 0, -5}}, NavAvoidanceQuality::Medium},
      {"between two holding", door, {door, {-5, 0, 4}, door}, NavAvoidanceQuality::Medium},
      {"between two holding, low quality", door, {door, {6, 0, -3}, door}, NavAvoidanceQuality::Low},
      {"between two holding, high quality", door, {door, {-2, 0, -6}, door}, NavAvoidanceQuality::High},
      {"between two holding, no avoidance", door, {door, {-5, 0, 4}, door}, NavAvoidanceQuality::None},
      {"between two holding in a corner", corner, {corner, {-5, 0, 4}, corner}, NavAvoidanceQuality::Medium},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Context local;
    local.log().StartCapture();
    local.navigation().crowdSettings.avoidanceQuality = c.quality;
    local.scene().CreateObject("Floor").AddComponent<NavMeshSurface>().size = Vec3(20, 0, 20);
    ASSERT_TRUE(local.navigation().UpdateNav());
    NavMeshAgent* agents[3];
    for (int i = 0; i < 3; ++i) {
      GameObject& o = local.scene().CreateObject("Customer" + std::to_string(i));
      o.transform().localPosition = c.at;
      agents[i] = &o.AddComponent<NavMeshAgent>();
    }
    ASSERT_EQ(agents[0]->transform().position(), agents[2]->transform().position());
    // Agents held at the corner stand where the mesh let them.
    const Vec3 held = agents[0]->transform().position();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(agents[i]->SetDestination(c.targets[i]));
    auto holds = [&](int i) { return c.targets[i] == c.at; };
    auto distance = [&](int i) {
      return glm::length(agents[i]->transform().position() - (holds(i) ? held : c.targets[i]));
    };
    // The two that hold at the door share it: they end side by side round it.
    auto there = [&](int i) { return distance(i) < (holds(i) ? 1.0f : 0.2f); };
    for (int f = 0; f < 15 * 60 && !(there(0) && there(1) && there(2)); ++f) local.RunFrame(kDt);
    for (int i = 0; i < 3; ++i) {
      Vec3 p = agents[i]->transform().position();
      EXPECT_TRUE(there(i)) << "customer " << i << " ended at " << p.x << ", " << p.z;
    }
  }
}

// An agent put on the very point where another stands parked (no destination, or held at
// its own) walks off to its target, and the parked one ends where it was.
TEST_F(NavigationTest, AgentOnAParkedAgentsPointWalksOff) {
  for (bool parkedHasDestination : {false, true}) {
    SCOPED_TRACE(parkedHasDestination ? "parked at its destination" : "parked without a destination");
    Context local;
    local.log().StartCapture();
    local.scene().CreateObject("Floor").AddComponent<NavMeshSurface>().size = Vec3(20, 0, 20);
    ASSERT_TRUE(local.navigation().UpdateNav());
    const Vec3 door(1, 0, 1), target(-5, 0, 4);
    auto& parked = local.scene().CreateObject("Waiting").AddComponent<NavMeshAgent>();
    parked.Warp(door);
    if (parkedHasDestination) ASSERT_TRUE(parked.SetDestination(door));
    for (int f = 0; f < 30; ++f) local.RunFrame(kDt);
    ASSERT_FALSE(parked.hasPath());
    GameObject& o = local.scene().CreateObject("Walker");
    o.transform().localPosition = parked.transform().position();
    auto& walker = o.AddComponent<NavMeshAgent>();
    ASSERT_TRUE(walker.SetDestination(target));
    bool arrived = false;
    for (int f = 0; f < 10 * 60 && !arrived; ++f) {
      local.RunFrame(kDt);
      arrived = glm::length(o.transform().position() - target) < 0.2f;
    }
    EXPECT_TRUE(arrived) << "ended at " << o.transform().position().x << ", " << o.transform().position().z;
    for (int f = 0; f < 3 * 60; ++f) local.RunFrame(kDt);
    EXPECT_LT(glm::length(parked.transform().position() - door), parkedHasDestination ? 0.15f : 0.9f);
  }
}
