/*
 * Keeps the book of upgrades by listening to two events and later holds it against the scene. A
 * spend event leaves its amount in _pendingPrice and the purchase event that follows takes it, so
 * the spend must come first. FirstFrame and Finish read the saved levels at either end of the run,
 * and Check compares payments, levels and seats. The report functions need no scene: they work
 * from the collected stats or from finished JSON reports.
 */
#include "sim/UpgradeLedger.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/base/Time.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "sim/UpgradeStats.h"
#include "upgrades/UpgradableSaveData.h"
#include "upgrades/Upgradable.h"
#include "upgrades/UpgradeData.h"
#include "upgrades/UpgradeItem.h"

using nlohmann::json;

namespace {

// Gathers components from every root of the scene, hidden objects included, so callers that want
// only shown ones must filter.
template <class T>
std::vector<T*> Live(Context& ctx) {
  std::vector<T*> out;
  for (GameObject* root : ctx.scene().roots())
    for (T* t : root->GetComponentsInChildren<T>(true))
      if (t->IsCreated()) out.push_back(t);
  return out;
}

// Takes a copy because it sorts. The rank is rounded to the nearest element, without
// interpolation: for 4 values, p 0.5 gives index 2 and p 0.9 gives index 3. An empty list gives 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[size_t(p * double(v.size() - 1) + 0.5)];
}

}  // namespace

UpgradeLedger::UpgradeLedger(Context& ctx, SimUpgradeStats& stats, Note note)
    : _ctx(ctx), _stats(stats), _note(std::move(note)) {}

// The handlers capture `this`, so the ledger and its stats must live as long as these events can
// fire.
void UpgradeLedger::Load(std::function<void(int)> onSpend) {
  UpgradeItem::OnMoneySpend().Subscribe([this, onSpend](int32_t amount) {
    _stats.spent += amount;
    // The spend event does not say which upgrade it paid for, so the amount waits here for the
    // purchase event.
    _pendingPrice = amount;
    if (onSpend) onSpend(amount);
  });
  UpgradeItem::OnUpgradeClicked().Subscribe([this](UpgradeType type) {
    Upgradable* u = Upgradable::ForType(type);
    // The level read here is taken as the one before the purchase: its price is looked up, and
    // level + 1 is recorded as reached.
    int before = u ? u->LevelOf(type) : -1;
    const UpgradeData* data = u ? u->upgradeData.Get() : nullptr;
    // An area without its own price list falls back to the scene's.
    if (!data) data = UpgradeData::InScene(_ctx.scene());
    int listed = data ? data->PriceAt(type, before) : -1;
    // Kept for Check to report later, ten at most, so a systematic mismatch does not flood the
    // output.
    if (listed != _pendingPrice && _priceProblems.size() < 10)
      _priceProblems.push_back(std::string("upgrades: ") + UpgradeTypeName(type) + " at level " + std::to_string(before) +
                               " cost " + std::to_string(_pendingPrice) + " but its price list says " + std::to_string(listed));
    SimUpgradeBought b{UpgradeTypeName(type), before + 1, _ctx.time().time, _pendingPrice};
    _stats.bought.push_back(b);
    // Cleared so that a purchase with no spend before it is booked at 0, not at the previous
    // price.
    _pendingPrice = 0;
    if (_note) _note("UpgradeBought", "\"type\":\"" + std::string(b.type) + "\",\"level\":" + std::to_string(b.level) + ",\"price\":" + std::to_string(b.price));
  });
}

// Adds up every slot of every save component: slots 2, 0 and 3 count as 5.
int64_t UpgradeLedger::SavedLevels(Context& ctx) {
  int64_t sum = 0;
  for (UpgradableSaveData* s : Live<UpgradableSaveData>(ctx))
    for (int32_t v : s->saveData) sum += v;
  return sum;
}

void UpgradeLedger::FirstFrame() {
  _stats.startLevels = SavedLevels(_ctx);
  // Each type is bought on the one component the level lists for it, so the price lists
  // bound the purchases: the book takes its room now, not in the frame of a purchase.
  size_t levels = 0;
  // Two types with maxima 5 and 3 make room for 8 records.
  if (const UpgradeData* data = UpgradeData::InScene(_ctx.scene()))
    for (const auto& [type, info] : data->upgradeInfos) levels += size_t(info.MaxLevel());
  _stats.bought.reserve(_stats.bought.size() + levels);
}
// Reads live components, so it must run before the scene is torn down.
void UpgradeLedger::Finish() { _stats.endLevels = SavedLevels(_ctx); }

void UpgradeLedger::Check(const std::function<void(const std::string&)>& violation) const {
  for (const std::string& p : _priceProblems) violation(p);
  int64_t paid = 0;
  for (const SimUpgradeBought& b : _stats.bought) paid += b.price;
  // Catches money spent without a matching purchase: spends of 50 and 70 followed by one purchase
  // book 70 against 120 spent.
  if (paid != _stats.spent)
    violation("upgrades: " + std::to_string(_stats.spent) + " spent on upgrades but the purchases' prices add up to " + std::to_string(paid));
  for (Upgradable* u : Live<Upgradable>(_ctx)) {
    if (!u->gameObject().activeInHierarchy()) continue;
    const UpgradeData* data = u->upgradeData.Get();
    UpgradableSaveData* save = u->upgradableSaveData.Get();
    // Without both a save and a price list the loop does not run; the seat check below still does.
    for (size_t slot = 0; save && data && slot < save->saveData.size(); ++slot) {
      UpgradeType type;
      if (!u->SlotType(slot, type)) continue;
      const UpgradeInfo* info = data->Find(type);
      int32_t level = save->saveData[slot];
      // A type missing from the price list is checked only for a negative level.
      if (level < 0 || (info && level > info->MaxLevel()))
        violation("upgrades: " + u->gameObject().Path() + " saved level " + std::to_string(level) + " of " +
                  UpgradeTypeName(type) + " is outside 0.." + std::to_string(info ? info->MaxLevel() : 0));
    }
    std::string seats = u->SeatProblem();
    if (!seats.empty()) violation("upgrades: " + u->gameObject().Path() + ": " + seats);
  }
}

// The report must already hold money.spent as a number. Pads get what is left of it: 1000 spent
// with 300 on upgrades leaves 700.
void UpgradeLedger::AddToReport(json& report, const SimUpgradeStats& s) {
  json list = json::array();
  for (const SimUpgradeBought& b : s.bought)
    list.push_back({{"type", std::string(b.type)}, {"level", b.level}, {"game_seconds", b.gameSeconds}, {"price", b.price}});
  report["upgrades"] = list;
  report["money"]["spent_on_upgrades"] = s.spent;
  report["money"]["spent_on_pads"] = report["money"]["spent"].get<int64_t>() - s.spent;
  report["start"]["upgrade_levels"] = s.startLevels;
  report["end"]["upgrade_levels"] = s.endLevels;
}

void UpgradeLedger::PrintSummary(const std::vector<json>& reports) {
  std::vector<double> counts, spent, kinds;
  std::map<std::string, std::vector<double>> firstBuy;
  for (const json& r : reports) {
    // Runs without an upgrade list, such as failed ones, are left out of every figure.
    if (!r.contains("upgrades")) continue;
    std::map<std::string, double> first;
    for (const json& u : r["upgrades"]) {
      std::string t = u["type"].get<std::string>();
      // Purchases are listed in the order they were made, so the first one seen of a type is the
      // earliest.
      if (!first.count(t)) first[t] = u["game_seconds"].get<double>();
    }
    // Only runs that bought the type add a time, so its median covers just the number of runs
    // printed beside it.
    for (auto& [t, s] : first) firstBuy[t].push_back(s);
    counts.push_back(double(r["upgrades"].size()));
    kinds.push_back(double(first.size()));
    spent.push_back(r["money"].value("spent_on_upgrades", 0.0));
  }
  if (counts.empty()) return;
  std::printf("upgrades bought: median %.0f (p10 %.0f, p90 %.0f), %.0f kinds (median); spent on upgrades: median %.0f\n",
              Percentile(counts, 0.5), Percentile(counts, 0.1), Percentile(counts, 0.9), Percentile(kinds, 0.5),
              Percentile(spent, 0.5));
  for (auto& [t, times] : firstBuy)
    std::printf("  first %-22s %2zu runs, median %7.1f s\n", t.c_str(), times.size(), Percentile(times, 0.5));
}
