// Navigation costs on a club-sized floor (30 x 50 with tables and bar counters): one crowd
// update with agents walking to random points, a rebuild of every tile, and the rebuild
// after one new area.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/base/Random.h"
#include "platform/core/Scene.h"

namespace {

constexpr float kDt = 1.f / 60.f;

void BuildClub(Context& ctx) {
  Scene& scene = ctx.scene();
  scene.CreateObject("Floor").AddComponent<NavMeshSurface>().size = Vec3(30, 0, 50);
  auto box = [&](Vec3 at, Vec3 size) {
    GameObject& o = scene.CreateObject("Box");
    o.transform().localPosition = at;
    o.AddComponent<NavMeshObstacle>().size = size;
  };
  for (int row = 0; row < 6; ++row)  // tables
    for (int col = 0; col < 4; ++col) box(Vec3(-9 + col * 6, 0.4f, -18 + row * 6), Vec3(1.5f, 0.8f, 1.5f));
  box(Vec3(-12, 0.5f, 20), Vec3(1, 1, 8));  // bar counters
  box(Vec3(12, 0.5f, 20), Vec3(1, 1, 8));
  box(Vec3(0, 1.5f, 24), Vec3(10, 3, 1));   // back wall of the stage
}

Vec3 RandomPoint(Random& r) { return Vec3(r.Range(-14.f, 14.f), 0, r.Range(-24.f, 24.f)); }

// The first `seated` agents stay where they arrive (a table's customers), the others walk on.
void Retarget(std::vector<NavMeshAgent*>& agents, Random& r, size_t seated = 0) {
  for (size_t i = 0; i < agents.size(); ++i) {
    NavMeshAgent* a = agents[i];
    if (i < seated && !a->pathPending() && a->remainingDistance() < 0.5f) continue;  // arrived: stays
    if (!a->pathPending() && a->remainingDistance() < 0.5f) a->SetDestination(RandomPoint(r));
  }
}

// Time of Navigation::Update alone (manual time), with agents re-targeted between frames.
void BM_CrowdUpdate(benchmark::State& state) {
  ContextOptions options;
  options.logToStderr = false;
  Context ctx(options);
  Navigation& nav = ctx.navigation();
  nav.crowdSettings.avoidanceQuality = static_cast<NavAvoidanceQuality>(state.range(1));
  nav.crowdSettings.updateRate = static_cast<float>(state.range(2));
  nav.crowdSettings.avoidanceWallReach = static_cast<float>(state.range(4)) / 100.f;
  BuildClub(ctx);
  nav.UpdateNav();
  Random& r = ctx.random();
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject& o = ctx.scene().CreateObject("Agent");
    o.transform().localPosition = RandomPoint(r);
    auto& a = o.AddComponent<NavMeshAgent>();
    a.speed = r.Range(1.5f, 3.5f);
    agents.push_back(&a);
  }
  const size_t seated = agents.size() * size_t(state.range(3)) / 100;
  for (int i = 0; i < 120; ++i) {  // spread out and under way
    Retarget(agents, r);
    nav.Update(kDt);
  }
  for (auto _ : state) {
    Retarget(agents, r, seated);
    auto t0 = std::chrono::steady_clock::now();
    nav.Update(kDt);
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  int walking = 0;
  for (NavMeshAgent* a : agents) walking += a->hasPath() ? 1 : 0;
  state.counters["walking"] = walking;
  state.counters["sat_out_per_step"] =
      nav.crowdSettings.updateRate > 0 ? double(nav.stepsSatOut()) / (double(state.iterations() + 120) * kDt * nav.crowdSettings.updateRate) : 0;
}
// agents, avoidance quality (1 Low .. 4 High), crowd steps per second (0 = every frame),
// percent of agents that stay where they arrive, walls heeded by avoiders (percent of the
// neighbour search); 60 at Low, 10 steps a second, walls over half the search and half of
// them seated is the club's own crowd (15 steps and every wall, before)
BENCHMARK(BM_CrowdUpdate)
    ->ArgNames({"agents", "quality", "rate", "seated", "walls"})
    ->Args({60, 1, 10, 50, 50})
    ->Args({60, 1, 10, 0, 50})
    ->Args({60, 1, 15, 50, 100})
    ->Args({60, 1, 15, 0, 100})
    ->Args({60, 1, 30, 0, 100})
    ->Args({50, 1, 0, 0, 100})
    ->Args({50, 2, 0, 0, 100})
    ->Args({50, 3, 0, 0, 100})
    ->Args({50, 4, 0, 0, 100})
    ->Args({50, 2, 30, 0, 100})
    ->Args({200, 1, 0, 0, 100})
    ->Args({200, 2, 0, 0, 100})
    ->Args({200, 3, 0, 0, 100})
    ->Args({200, 2, 30, 0, 100})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void AddAgents(Context& ctx, int n) {
  Random& r = ctx.random();
  for (int i = 0; i < n; ++i) {
    GameObject& o = ctx.scene().CreateObject("Agent");
    o.transform().localPosition = RandomPoint(r);
    o.AddComponent<NavMeshAgent>();
  }
}

// A rebuild of every tile, with its agents placed again (a new crowd capacity asks for one).
void BM_UpdateNav(benchmark::State& state) {
  ContextOptions options;
  options.logToStderr = false;
  Context ctx(options);
  BuildClub(ctx);
  AddAgents(ctx, int(state.range(0)));
  Navigation& nav = ctx.navigation();
  for (auto _ : state) {
    nav.crowdSettings.maxAgents = nav.crowdSettings.maxAgents == 256 ? 257 : 256;
    benchmark::DoNotOptimize(nav.UpdateNav());
  }
  state.counters["polygons"] = nav.polygonCount();
  state.counters["tiles_built"] = nav.tilesBuiltLastRebuild();
}
BENCHMARK(BM_UpdateNav)->ArgName("agents")->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

// What a paid pad costs: one new area (a bar counter and two tables) appears, and the
// rebuild redoes only the tiles under it; every other iteration takes it away again.
void BM_RebuildOneArea(benchmark::State& state) {
  ContextOptions options;
  options.logToStderr = false;
  Context ctx(options);
  BuildClub(ctx);
  AddAgents(ctx, int(state.range(0)));
  GameObject& area = ctx.scene().CreateObject("NewArea");
  auto box = [&](Vec3 at, Vec3 size) {
    GameObject& o = ctx.scene().CreateObject("Box", &area.transform());
    o.transform().localPosition = at;
    o.AddComponent<NavMeshObstacle>().size = size;
  };
  box(Vec3(6, 0.5f, 10), Vec3(1, 1, 6));
  box(Vec3(1, 0.4f, 9), Vec3(1.5f, 0.8f, 1.5f));
  box(Vec3(1, 0.4f, 13), Vec3(1.5f, 0.8f, 1.5f));
  Navigation& nav = ctx.navigation();
  nav.UpdateNav();
  int tiles = 0, rebuilds = 0;
  for (auto _ : state) {
    area.SetActive(!area.activeSelf());
    benchmark::DoNotOptimize(nav.UpdateNav());
    tiles += nav.tilesBuiltLastRebuild();
    ++rebuilds;
  }
  state.counters["tiles_built"] = rebuilds ? double(tiles) / rebuilds : 0;
  state.counters["polygons"] = nav.polygonCount();
}
BENCHMARK(BM_RebuildOneArea)->ArgName("agents")->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
