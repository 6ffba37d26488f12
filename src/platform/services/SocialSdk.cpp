/*
 * Plays a start out synchronously from the settings, then counts end-of-frame pumps down to the
 * call that shows the game again.
 */
#include "platform/services/SocialSdk.h"

#include "platform/core/Context.h"

SocialSdk::SocialSdk(Context* context) {
  if (context) context->AddEndOfFrameHook([this] { Pump(); });
}

void SocialSdk::Init(std::function<void()> onInit, std::function<void(bool)> onHideGame) {
  ++_initCalls;
  // Once initialised it stays so: a later Init() with Fail does not undo it.
  _initialized = _initialized || settings.outcome != Outcome::Fail;
  if (onInit) onInit();
  if (settings.outcome == Outcome::HideThenShow && _initialized) {
    _onHide = std::move(onHideGame);
    _hiddenFramesLeft = settings.hiddenFrames > 1 ? settings.hiddenFrames : 1;  // shown again at a later frame
    if (_onHide) _onHide(false);
  }
}

void SocialSdk::Pump() {
  if (_hiddenFramesLeft == 0 || --_hiddenFramesLeft > 0) return;
  // Moved out before the call, so a callback that calls Init() again can store a new one that
  // survives.
  auto onHide = std::move(_onHide);
  _onHide = nullptr;
  if (onHide) onHide(true);
}
