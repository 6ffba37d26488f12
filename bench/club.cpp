// The whole first club at full build: every pad paid (restored from the save, as a
// returning player's club), 3 bartenders, the greedy bot serving, and N live customers.
// Reports the game logic's wall cost per frame (p50, p99) and per live customer, so that
// 40, 160 and 320 customers show whether the cost stays linear. Heap allocations are
// counted (the game binary's counting operator new): the run fails when a steady frame
// of the full club allocates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "building/BuildableArea.h"
#include "customers/CustomerPool.h"
#include "customers/CustomerSpawnController.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/stores/SaveStore.h"
#include "platform/core/Scene.h"
#include "platform/stores/Stores.h"
#include "platform/navigation/Navigation.h"
#include "sim/AllocationCount.h"
#include "sim/Bot.h"
#include "sim/GameBoot.h"
#include "support/SteadyFrameMain.h"

namespace {

const char* kPads[] = {"PadTable1", "PadBeerBar", "PadTable2", "PadTable3", "PadCocktailBar", "PadTable4",
                       "PadTable5", "PadTable6", "PadWineBar", "PadTable7", "PadTable8", "PadTable9"};

void FullClub(benchmark::State& state) {
  const int customers = int(state.range(0));
  ContextOptions o;
  o.logToStderr = false;
  Context ctx(o);
  for (const char* pad : kPads)
    ctx.stores().save().Set(std::string(pad) + "requestedItems", std::vector<BuildableArea::RequestedItem>{});
  if (!BootGame(ctx, NC_SOURCE_DIR "/content")) {
    state.SkipWithError("the club's content does not load");
    return;
  }
  // The content's crowd is sized for the club's own numbers; settings.json is read at boot, so
  // the room for this club's crowd is set after it and applied before the first frame.
  ctx.navigation().crowdSettings.maxAgents = customers + 64;
  ctx.navigation().UpdateNav();
  ctx.RunFrame(1 / 60.f);  // the paid pads replay (each unlock raises the customer limit)
  for (GameObject* root : ctx.scene().roots())
    for (auto* spawner : root->GetComponentsInChildren<CustomerSpawnController>(true)) {
      spawner->maxCustomerCount = customers;
      spawner->customerSpawnDuration = 0.1f;
      for (auto& [kind, cap] : spawner->missionMaxCount) cap = customers;
      // The pool holds the club's own number; this club is to hold `customers` at once.
      if (CustomerPool* pool = spawner->customerPool()) {
        pool->Grow(size_t(customers));
        spawner->PrewarmPool();
      }
    }
  auto bot = Bot::Make("greedy", ctx);
  CustomerSpawnController* spawner = nullptr;
  for (GameObject* root : ctx.scene().roots())
    if (auto* s = root->GetComponentInChildren<CustomerSpawnController>()) spawner = s;
  // Fill the club: tap to start, then let customers arrive and settle.
  for (int i = 0; i < 60 * 60; ++i) {
    bot->BeforeFrame();
    ctx.RunFrame(1 / 60.f);
  }
  // Steady frames as the simulator's report counts them: a frame that builds a pad (or
  // rebuilds the navigation mesh for one) shows new objects and is left out.
  auto built = std::make_shared<bool>(false);  // the handler outlives this function's locals
  BuildableArea::OnCreateBuilding().Subscribe([built] { *built = true; });
  uint64_t navRebuilds = ctx.navigation().rebuilds();
  std::vector<double> ms;
  ms.reserve(size_t(state.max_iterations));
  int live = 0;
  uint64_t allocations = 0, allocatingFrames = 0, buildFrames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bot->BeforeFrame();
    *built = false;
    uint64_t a0 = allocations::ThisThread();
    ctx.RunFrame(1 / 60.f);
    uint64_t made = allocations::ThisThread() - a0;
    if (uint64_t n = ctx.navigation().rebuilds(); n != navRebuilds) {
      navRebuilds = n;
      *built = true;
    }
    if (*built) ++buildFrames;
    else allocations += made;
    allocatingFrames += made && !*built ? 1 : 0;
    double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(d / 1000.0);
    ms.push_back(d);
    live += spawner ? spawner->currentCustomerCount() : 0;
  }
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
  const double liveMean = double(live) / double(ms.size());
  double mean = 0;
  for (double d : ms) mean += d;
  mean /= double(ms.size());
  state.counters["live_customers"] = liveMean;
  state.counters["us_per_customer"] = liveMean > 0 ? mean * 1000 / liveMean : 0;
  if (allocations::Counted()) {
    const uint64_t steady = ms.size() - buildFrames;
    state.counters["allocs_per_frame"] = steady ? double(allocations) / double(steady) : 0;
    state.counters["allocating_frames"] = double(allocatingFrames);
    state.counters["build_frames"] = double(buildFrames);
    if (allocations) bench_support::MarkSteadyFrameAllocated();
  }
}
// Loading the project's own club: templates, assets, scene, references, class rules.
void LoadClubContent(benchmark::State& state) {
  for (auto _ : state) {
    ContextOptions o;
    o.logToStderr = false;
    Context ctx(o);
    ContentReport report;
    if (!ContentLoader::Load(NC_SOURCE_DIR "/content", ctx.scene(), report)) {
      state.SkipWithError("the club's content does not load");
      return;
    }
    state.PauseTiming();  // tearing the context down is not loading
    ContentLoader::Unload(ctx.scene());
    state.ResumeTiming();
  }
}
BENCHMARK(LoadClubContent)->Unit(benchmark::kMillisecond);

BENCHMARK(FullClub)->ArgName("customers")->Arg(40)->Arg(160)->Arg(320)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::SteadyFrameMain(argc, argv, "club: a steady frame of the full club allocated memory (see allocs_per_frame)");
}
