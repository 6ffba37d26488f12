#include "sim/TutorialLog.h"

#include <nlohmann/json.hpp>

#include "platform/base/Time.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "tutorials/ArcadeTutorial.h"
#include "tutorials/ArcadeTutorialController.h"

void WatchTutorialSteps(std::vector<SimTutorialStep>& out, std::function<void(const SimTutorialStep&)> onStep) {
  // Subscribed after the controller (created with the scene), so the step named here is
  // the one that just finished: the controller has already moved on, read one back.
  ArcadeTutorial::OnTutorialFinished().Subscribe([&out, onStep] {
    ArcadeTutorialController* c = ArcadeTutorialController::Instance();
    if (!c) return;
    int32_t done = c->unlockIndex() - 1;
    std::string name = "step " + std::to_string(done);
    if (done >= 0 && size_t(done) < c->arcadeTutorials.size())
      if (ArcadeTutorial* s = c->arcadeTutorials[size_t(done)].Get()) name = s->gameObject().name;
    out.push_back({name, Ctx().time().time});
    if (onStep) onStep(out.back());
  });
}

nlohmann::json TutorialJson(const std::vector<SimTutorialStep>& steps) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& s : steps) list.push_back({{"step", s.step}, {"game_seconds", s.gameSeconds}});
  return list;
}
