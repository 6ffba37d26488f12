// Game logic per frame with a full club: 40 and 160 live customers in a small club of
// tables and a bar, walking, sitting, ordering, being served by a stand-in waiter and
// leaving. The fixture is the customer tests' club; each iteration is one 1/60 s frame.
#include <benchmark/benchmark.h>

#include "../tests/customers/CustomerFixture.h"

using namespace club;

namespace {
void ClubFrames(benchmark::State& state) {
  const int customers = int(state.range(0));
  ClubSetup setup;
  setup.tables = 6;
  setup.seatsPerTable = customers / 8;
  setup.maxCustomers = customers;
  setup.spawnDuration = 0.05f;
  setup.poolSize = customers;
  CustomerClub c(setup);
  c.bundle->missionBundles = {Bundle({Mission(MissionType::GoToTable, 0.5f), Mission(MissionType::Demand, 2), Mission(MissionType::Exit)}),
                              Bundle({Mission(MissionType::Move, 1, c.tables[0]->customerSits[0].sitPoint.Get()),
                                      Mission(MissionType::Exit)})};
  c.bundle->Awake();
  c.Open({CollectableType::Beer, CollectableType::Cocktail});
  for (int i = 0; i < 60 * 20; ++i) {  // fill the club
    c.Frame();
    if (i % 30 == 0) c.ServeAll();
  }
  int frame = 0;
  for (auto _ : state) {
    c.Frame();
    if (++frame % 30 == 0) c.ServeAll();
  }
  std::vector<std::string> v;
  c.spawner->CheckInvariants(v);
  if (!v.empty()) state.SkipWithError(v.front().c_str());
  state.counters["live"] = double(c.spawner->currentCustomerCount());
  state.counters["served"] = double(CustomerController::stats().served);
}
}  // namespace

BENCHMARK(ClubFrames)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
