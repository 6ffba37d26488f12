/*
 * Keeps one index into an ordered list of steps and shows the step at that index. Awake restores
 * the index from preferences and sets every step's visibility; after that, each finish event runs
 * Advance, which hides, counts up, shows and stores.
 */
#include "tutorials/ArcadeTutorialController.h"

#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/Stores.h"
#include "tutorials/ArcadeTutorial.h"

NC_REGISTER(ArcadeTutorialController, Component) {
  b.Field("arcadeTutorials", &ArcadeTutorialController::arcadeTutorials);
  b.Validate([](const Component& c, const auto& error) {
    auto& t = static_cast<const ArcadeTutorialController&>(c);
    for (size_t i = 0; i < t.arcadeTutorials.size(); ++i)
      if (t.arcadeTutorials[i].handle().IsNone())
        error("/arcadeTutorials/" + std::to_string(i), "a tutorial list entry needs its step");
  });
}

namespace {
struct Statics {
  Ref<ArcadeTutorialController> instance;
};
}  // namespace

ArcadeTutorialController* ArcadeTutorialController::Instance() { return Ctx().Statics<Statics>().instance.Get(); }

void ArcadeTutorialController::Awake() {
  Ctx().Statics<Statics>().instance = Ref<ArcadeTutorialController>(this);
  Ref<ArcadeTutorialController> self(this);
  ArcadeTutorial::OnTutorialFinished().Subscribe([self] {
    // The listener looks the controller up at each event, so it does nothing once the controller
    // is gone.
    if (ArcadeTutorialController* c = self.Get()) c->Advance();
  });
  _unlockIndex = Ctx().stores().preferences().GetInt(kIndexKey, 0);
  // Only a negative index is reset. One at or past the end is kept and means that every step is
  // done, so the loop below hides them all.
  if (_unlockIndex < 0) {
    Ctx().log().Error(std::string(kIndexKey) + " " + std::to_string(_unlockIndex) +
                      " is below 0; the tutorial starts again from its first step");
    _unlockIndex = 0;
  }
  for (size_t i = 0; i < arcadeTutorials.size(); ++i) {
    ArcadeTutorial* step = arcadeTutorials[i].Get();
    if (!step) continue;
    if (int32_t(i) == _unlockIndex) step->OnShow();
    else step->OnHide();
  }
}

ArcadeTutorial* ArcadeTutorialController::Current() const {
  if (_unlockIndex < 0 || size_t(_unlockIndex) >= arcadeTutorials.size()) return nullptr;
  return arcadeTutorials[size_t(_unlockIndex)].Get();
}

void ArcadeTutorialController::Advance() {
  // Stops the index growing past the end when another finish event arrives after the last step.
  if (_unlockIndex >= int32_t(arcadeTutorials.size())) return;
  // Hiding comes before the increment because Current reads the index. With three steps and index
  // 2, step 2 is hidden, the index becomes 3, Current returns null and 3 is stored, so a restart
  // shows none.
  if (ArcadeTutorial* step = Current()) step->OnHide();
  ++_unlockIndex;
  if (ArcadeTutorial* next = Current()) next->OnShow();
  Ctx().stores().preferences().SetInt(kIndexKey, _unlockIndex);
}
