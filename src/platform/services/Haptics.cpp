/*
 * Stamps each pulse with the game time and switch state at that moment; taking the list leaves it
 * empty.
 */
#include "platform/services/Haptics.h"

#include <utility>

#include "platform/base/Time.h"

Haptics::Haptics(const Time* time) : _time(time) {}

void Haptics::Pulse(Kind kind) { _pulses.push_back({kind, _time ? _time->time : 0.0, _active}); }

std::vector<Haptics::PulseRecord> Haptics::TakePulses() { return std::exchange(_pulses, {}); }
