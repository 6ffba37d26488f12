/*
 * Keeps a list of open game controllers, matched by SDL's instance id, and plays each frame's
 * haptic pulses on all of them.
 */
#include "app/Rumble.h"

#include <SDL.h>

#include <algorithm>

#include "platform/services/Haptics.h"

Rumble::Rumble() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

Rumble::~Rumble() {
  for (Pad& p : _pads) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
}

void Rumble::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) return;
  int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  // SDL can also announce a controller that the constructor already opened. The extra open is
  // closed again, so each pad is listed once and its single close balances.
  if (std::any_of(_pads.begin(), _pads.end(), [&](const Pad& p) { return p.instance == id; })) {
    SDL_GameControllerClose(c);
    return;
  }
  _pads.push_back({id, c});
}

void Rumble::HandleEvent(const SDL_Event& e) {
  // `which` is a device index when a controller is added but an instance id when it is removed,
  // hence the two different lookups.
  if (e.type == SDL_CONTROLLERDEVICEADDED) Open(e.cdevice.which);
  if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    auto it = std::find_if(_pads.begin(), _pads.end(), [&](const Pad& p) { return p.instance == e.cdevice.which; });
    if (it != _pads.end()) {
      SDL_GameControllerClose(static_cast<SDL_GameController*>(it->controller));
      _pads.erase(it);
    }
  }
}

void Rumble::Play(Haptics& haptics) {
  for (const Haptics::PulseRecord& p : haptics.TakePulses()) {
    if (!p.played || _pads.empty()) continue;
    // A success is a light tick; a failure a longer, heavier buzz.
    bool ok = p.kind == Haptics::Kind::Success;
    Uint16 low = ok ? 0x3000 : 0xB000, high = ok ? 0x9000 : 0x5000;
    Uint32 ms = ok ? 60 : 160;
    // A new rumble replaces the one running on that pad, so of several pulses in one frame the
    // last is felt.
    for (Pad& pad : _pads) SDL_GameControllerRumble(static_cast<SDL_GameController*>(pad.controller), low, high, ms);
    // Counts pulses, not pads: one pulse on two controllers adds one.
    ++_rumbles;
  }
}
