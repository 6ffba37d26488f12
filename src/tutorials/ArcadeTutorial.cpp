/*
 * Holds the show, watch and finish cycle that concrete steps extend. OnShow starts watching,
 * Finish raises the shared event, and OnHide ends the watch and deactivates the object.
 */
#include "tutorials/ArcadeTutorial.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

NC_REGISTER(ArcadeTutorial, Component) {
  b.Field("hint", &ArcadeTutorial::hint);
  b.Field("arrowTarget", &ArcadeTutorial::arrowTarget);
  b.Field("arrowHeight", &ArcadeTutorial::arrowHeight);
}

ArcadeTutorial::~ArcadeTutorial() = default;

Event<>& ArcadeTutorial::OnTutorialFinished() { return Ctx().Statics<Statics>().OnTutorialFinished; }

void ArcadeTutorial::OnShow() {
  gameObject().SetActive(true);
  _watching = true;
}

void ArcadeTutorial::OnHide() {
  // A step hidden without ever being shown has no subscription to release.
  if (_watching) StopWatching();
  _watching = false;
  gameObject().SetActive(false);
}

bool ArcadeTutorial::ArrowPosition(Vec3& out) const {
  Transform* t = arrowTarget.Get();
  if (!t) return false;
  out = t->position() + Vec3(0, arrowHeight, 0);
  return true;
}

void ArcadeTutorial::Finish() {
  if (!_watching) return;
  OnTutorialFinished().Raise();
  // A listener may have hidden this step during the raise, which already stopped the watch;
  // without the second check it would be stopped twice.
  if (_watching) StopWatching();
  _watching = false;
}
