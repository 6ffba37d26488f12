// One first-time guidance step: a scene object shown while the step is current. The step
// watches one gameplay event while shown and reports itself done through the class-wide
// OnTutorialFinished, once. The screen shows its one-line hint and an arrow over the
// point it is about (ArrowPosition); both are content.
#pragma once
#include <string>

#include "game/Event.h"
#include "platform/base/Math.h"
#include "platform/core/Component.h"

class ArcadeTutorial : public Component {
  NC_CLASS(ArcadeTutorial)
 public:
  struct Statics {
    Event<> OnTutorialFinished;
  };
  // Class-wide: raised by the current step when the player did what it asks.
  static Event<>& OnTutorialFinished();

  ~ArcadeTutorial() override = 0;  // only its step kinds are placed in content

  std::string hint;          // one line for the screen
  Ref<Transform> arrowTarget;  // what the arrow points at; none: no arrow
  float arrowHeight = 2.5f;  // above the target

  // Shows (hides) the step's own object; steps that watch an event (un)subscribe here.
  virtual void OnShow();
  virtual void OnHide();
  // Where the arrow points now, in the world; false: no arrow this frame.
  virtual bool ArrowPosition(Vec3& out) const;

  bool isWatching() const { return _watching; }

 protected:
  // Raises OnTutorialFinished, then stops watching, so a step finishes once.
  void Finish();
  virtual void StopWatching() {}
  bool _watching = false;
};
