// The simulator's book of upgrades: records every purchase (type, level reached, game
// time, price), the money the panel spends, and the sum of all saved levels at the start
// and the end of a run; checks that saved levels stay within their maxima, that the seats
// shown match each capacity level, and that every price paid was the price list's.
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "upgrades/UpgradeType.h"

class Context;
struct SimUpgradeStats;

class UpgradeLedger {
 public:
  using Note = std::function<void(const std::string& event, const std::string& fields)>;
  // `note` hears each purchase as a trace event; empty when nothing records them (the
  // event's text is then never built).
  UpgradeLedger(Context& ctx, SimUpgradeStats& stats, Note note);
  // Subscribes to the panel's events; `onSpend` hears every amount spent on upgrades.
  void Load(std::function<void(int)> onSpend);
  void FirstFrame();  // the saved areas have been rebuilt: the starting levels
  void Finish();
  void Check(const std::function<void(const std::string&)>& violation) const;

  static int64_t SavedLevels(Context& ctx);
  // The report's upgrade fields, added to a run's report.
  static void AddToReport(nlohmann::json& report, const SimUpgradeStats& stats);
  // Lines for the --runs summary, from the runs' reports.
  static void PrintSummary(const std::vector<nlohmann::json>& reports);

 private:
  Context& _ctx;
  SimUpgradeStats& _stats;
  Note _note;
  int _pendingPrice = 0;
  std::vector<std::string> _priceProblems;
};
