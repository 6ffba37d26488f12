// Base of every screen panel: shows and hides by fading its panel group's opacity and
// switching its input on (interactable, blocks touches) and off.
#pragma once
#include "game/Event.h"
#include "platform/core/Component.h"
#include "platform/schedule/Routine.h"

class CanvasGroup;

namespace UI {

class UIPanel : public Component {
  NC_CLASS(UIPanel)
 public:
  bool IsShown = false;
  Event<> OnPanelShown;
  Event<> OnPanelHidden;
  bool isFaded = true;  // false: show and hide at once
  float fadeDuration = 0.2f;

  void ShowPanel();
  void HidePanel(bool faded);
  virtual void OnHidePanel(bool faded);
  virtual void OnShowPanel();
  void SetAlpha(float target, float delay);  // the opacity routine
  void SetInteractions();

  CanvasGroup& canvasGroup();  // the required panel group, added if content left it out

 private:
  Routine AlphaRoutine(float target, float delay);
  Ref<CanvasGroup> _canvasGroup;
};

}  // namespace UI
