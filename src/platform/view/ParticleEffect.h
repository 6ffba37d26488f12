// A particle burst the front-end draws while it plays. Playing again restarts it. Only a
// shown object plays; hiding it stops the effect, and showing it again replays it when
// `playOnAwake` is set.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/base/Math.h"

class ParticleEffect : public Component {
  NC_CLASS(ParticleEffect)
 public:
  float duration = 1;  // seconds of one burst
  bool loop = false;
  bool playOnAwake = false;
  bool useUnscaledTime = false;
  Color color{1, 1, 1, 1};
  int32_t particleCount = 20;  // how busy the front-end draws it

  void Play();
  void Stop();
  bool isPlaying() const { return _playing; }
  float time() const { return _time; }        // seconds since the last Play
  uint32_t playCount() const { return _plays; }  // Play calls that started a burst

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool _playing = false;
  float _time = 0;
  uint32_t _plays = 0;
};
