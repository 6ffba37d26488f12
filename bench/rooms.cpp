// The grown club at full build: every pad paid (restored from the save), tables, bars,
// token machines and every room, the greedy bot serving drinks and tokens, and N live
// customers spread over the rooms. Reports the game logic's wall cost per frame (p50,
// p99) and the speed ratio a one-core simulator run would reach (game time / wall time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "building/BuildableArea.h"
#include "building/BuildableAreaSave.h"
#include "building/UnlockSystem.h"
#include "customers/CustomerSpawnController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/stores/SaveStore.h"
#include "platform/stores/Stores.h"
#include "sim/Bot.h"
#include "sim/GameBoot.h"

namespace {

// Every pad of the club's unlock order, by the name its saved price is kept under, read
// from a throwaway boot of the content: the benchmark follows the club as it grows.
std::vector<std::string> AllPadSaves() {
  ContextOptions o;
  o.logToStderr = false;
  Context probe(o);
  std::vector<std::string> names;
  if (!BootGame(probe, NC_SOURCE_DIR "/content")) return names;
  if (UnlockSystem* unlocks = UnlockSystem::Current())
    for (const Ref<BuildableArea>& pad : unlocks->unlockOrder)
      if (BuildableArea* a = pad.Get(); a && a->buildableAreaSave.Get())
        names.push_back(a->buildableAreaSave.Get()->gameObject().name);
  return names;
}

void FullClubWithRooms(benchmark::State& state) {
  const int customers = int(state.range(0));
  const std::vector<std::string> pads = AllPadSaves();
  if (pads.empty()) {
    state.SkipWithError("the club has no pads to build");
    return;
  }
  ContextOptions o;
  o.logToStderr = false;
  Context ctx(o);
  for (const std::string& pad : pads)
    ctx.stores().save().Set(pad + "requestedItems", std::vector<BuildableArea::RequestedItem>{});
  if (!BootGame(ctx, NC_SOURCE_DIR "/content")) {
    state.SkipWithError("the club's content does not load");
    return;
  }
  ctx.RunFrame(1 / 60.f);  // the paid pads replay
  UnlockSystem* unlocks = UnlockSystem::Current();
  if (!unlocks || unlocks->OpenPad()) {
    state.SkipWithError("a pad of the club is still open after the restore");
    return;
  }
  CustomerSpawnController* spawner = nullptr;
  for (GameObject* root : ctx.scene().roots())
    for (auto* s : root->GetComponentsInChildren<CustomerSpawnController>(true)) {
      s->maxCustomerCount = customers;
      s->customerSpawnDuration = 0.1f;
      for (auto& [kind, cap] : s->missionMaxCount) cap = customers;
      spawner = s;
    }
  auto bot = Bot::Make("greedy", ctx);
  for (int i = 0; i < 60 * 90; ++i) {  // fill the club and let the lines form
    bot->BeforeFrame();
    ctx.RunFrame(1 / 60.f);
  }
  std::vector<double> ms;
  double live = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bot->BeforeFrame();
    ctx.RunFrame(1 / 60.f);
    double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(d / 1000.0);
    ms.push_back(d);
    live += spawner ? spawner->currentCustomerCount() : 0;
  }
  if (ms.empty()) return;
  double total = std::accumulate(ms.begin(), ms.end(), 0.0);
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
  state.counters["live_customers"] = live / double(ms.size());
  state.counters["speed_x"] = total > 0 ? double(ms.size()) * (1000.0 / 60.0) / total : 0;
}

BENCHMARK(FullClubWithRooms)->Arg(60)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
