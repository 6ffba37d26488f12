/*
 * Gives panels their show and hide sequence: the flag is set, the virtual hook changes opacity and
 * input, then the event is raised. With fading on, the hook only starts AlphaRoutine, so the event
 * comes before the fade has ended.
 */
#include "ui/UIPanel.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/schedule/Scheduler.h"
#include "platform/base/Time.h"

namespace UI {

NC_REGISTER(UIPanel, Component) {
  b.Field("isFaded", &UIPanel::isFaded);
  b.Field("fadeDuration", &UIPanel::fadeDuration);
  b.Validate([](const Component& c, const auto& error) {
    if (!c.gameObject().GetComponent<CanvasGroup>()) error("", "a panel needs a CanvasGroup on its object");
  });
}

CanvasGroup& UIPanel::canvasGroup() {
  if (!_canvasGroup) {
    CanvasGroup* g = GetComponent<CanvasGroup>();
    _canvasGroup = g ? g : &gameObject().AddComponent<CanvasGroup>();
  }
  return *_canvasGroup;
}

void UIPanel::ShowPanel() {
  IsShown = true;
  OnShowPanel();
  OnPanelShown.Raise();
}

void UIPanel::HidePanel(bool faded) {
  IsShown = false;
  OnHidePanel(faded);
  OnPanelHidden.Raise();
}

// When faded, input comes on only at the end of the routine; otherwise at once.
void UIPanel::OnShowPanel() {
  if (isFaded) {
    SetAlpha(1, 0);
  } else {
    canvasGroup().alpha = 1;
    SetInteractions();
  }
}

void UIPanel::OnHidePanel(bool faded) {
  if (isFaded && faded) SetAlpha(0, 0);
  else canvasGroup().alpha = 0;
  // Input goes off immediately, even while the opacity is still fading.
  canvasGroup().interactable = false;
  canvasGroup().blocksRaycasts = false;
}

void UIPanel::SetInteractions() {
  canvasGroup().interactable = true;
  canvasGroup().blocksRaycasts = true;
}

void UIPanel::SetAlpha(float target, float delay) { Ctx().scheduler().StartRoutine(*this, AlphaRoutine(target, delay)); }

Routine UIPanel::AlphaRoutine(float target, float delay) {
  if (delay != 0) co_await routine::WaitSeconds(delay);
  float time = 0;
  // Starting from the present opacity avoids a jump: from 0.5 to 1 over 0.2 s, it stands at 0.75
  // after 0.1 s.
  float start = canvasGroup().alpha;
  float distance = target - start;
  while (time < fadeDuration) {
    canvasGroup().alpha = start + time / fadeDuration * distance;
    time += Ctx().time().deltaTime;
    co_await routine::WaitEndOfFrame();
  }
  if (target == 1) SetInteractions();
  // The loop stops short of the target, so it is set exactly here; a `fadeDuration` of 0 skips the
  // loop and comes straight to this.
  canvasGroup().alpha = target;
}

}  // namespace UI
