// Haptic pulses with the vibration switch; the front-end turns pulses into rumble.
// Every pulse is recorded, with `played` false when the switch was off, so tests and the
// front-end see the same list. The front-end drains it with TakePulses().
#pragma once
#include <vector>

class Time;

class Haptics {
 public:
  enum class Kind { Success, Failure };
  struct PulseRecord {
    Kind kind = Kind::Success;
    double time = 0;      // scaled game seconds
    bool played = false;  // the switch was on: the front-end should rumble
  };

  explicit Haptics(const Time* time = nullptr);

  void SetActive(bool active) { _active = active; }
  bool IsActive() const { return _active; }
  void Pulse(Kind kind);

  const std::vector<PulseRecord>& pulses() const { return _pulses; }
  std::vector<PulseRecord> TakePulses();  // every pulse since the last call

 private:
  const Time* _time;
  bool _active = true;
  std::vector<PulseRecord> _pulses;
};
