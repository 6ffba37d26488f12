// The report's tutorial list: the game time at which each tutorial step finished.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct SimTutorialStep {
  std::string step;  // the step object's name
  double gameSeconds = 0;
};

// Records every step that finishes from now on into `out` (which must outlive the run),
// and tells `onStep` of each.
void WatchTutorialSteps(std::vector<SimTutorialStep>& out, std::function<void(const SimTutorialStep&)> onStep = {});
nlohmann::json TutorialJson(const std::vector<SimTutorialStep>& steps);
