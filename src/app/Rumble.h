// Haptic pulses as a short rumble on the connected game controllers; nothing happens
// when none is connected (the pulses are still drained so they do not pile up).
#pragma once
#include <vector>

union SDL_Event;
class Haptics;

class Rumble {
 public:
  Rumble();
  ~Rumble();
  Rumble(const Rumble&) = delete;
  Rumble& operator=(const Rumble&) = delete;

  void HandleEvent(const SDL_Event& e);  // controllers coming and going
  void Play(Haptics& haptics);           // once a drawn frame
  int controllerCount() const { return int(_pads.size()); }
  int rumbles() const { return _rumbles; }  // pulses played so far

 private:
  struct Pad {
    int instance;
    void* controller;  // SDL_GameController
  };
  void Open(int deviceIndex);
  std::vector<Pad> _pads;
  int _rumbles = 0;
};
