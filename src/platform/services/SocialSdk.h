// Local stand-in for the social SDK. Its settings choose what a start does:
// - Succeed: initialised; the completion callback runs once.
// - Fail: not initialised; the completion callback still runs once (the caller asks
//   IsInitialized() to tell the two apart).
// - HideThenShow: like Succeed, then the SDK's screens cover the game: the hide callback
//   runs with false at once and with true `hiddenFrames` frames later.
// Callbacks run on the main loop: the completion and the first hide callback inside
// Init(), the later show callback inside Pump(), which the owning context runs at the end
// of every frame.
#pragma once
#include <functional>
#include <string>

class Context;

class SocialSdk {
 public:
  enum class Outcome { Succeed, Fail, HideThenShow };
  struct Settings {
    Outcome outcome = Outcome::Succeed;
    std::string applicationId = "0";
    int hiddenFrames = 30;  // HideThenShow: how long the SDK's screens stay up
  };
  Settings settings;

  // With a context, Pump() runs at the end of each of its frames.
  explicit SocialSdk(Context* context = nullptr);

  bool IsInitialized() const { return _initialized; }
  void Init(std::function<void()> onInit, std::function<void(bool isGameShown)> onHideGame);
  void ActivateApp() { ++_activations; }
  void Pump();

  int activations() const { return _activations; }  // app activations reported
  int initCalls() const { return _initCalls; }
  bool gameHidden() const { return _hiddenFramesLeft > 0; }

 private:
  bool _initialized = false;
  int _activations = 0;
  int _initCalls = 0;
  int _hiddenFramesLeft = 0;  // frames until the show callback; 0: not hidden
  std::function<void(bool)> _onHide;
};
