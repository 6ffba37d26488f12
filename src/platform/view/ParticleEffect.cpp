/*
 * Keeps an effect's play state and clock: Play starts the clock at zero, Update advances it by
 * scaled or unscaled frame time, and Stop or disabling halts it.
 */
#include "platform/view/ParticleEffect.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Time.h"

NC_REGISTER(ParticleEffect, Component) {
  b.Field("duration", &ParticleEffect::duration);
  b.Field("loop", &ParticleEffect::loop);
  b.Field("playOnAwake", &ParticleEffect::playOnAwake);
  b.Field("useUnscaledTime", &ParticleEffect::useUnscaledTime);
  b.Field("color", &ParticleEffect::color);
  b.Field("particleCount", &ParticleEffect::particleCount);
}

void ParticleEffect::Play() {
  if (!gameObject().activeInHierarchy()) return;
  _playing = true;
  _time = 0;
  // Rises on a restart too, when isPlaying alone would show no change.
  ++_plays;
}

void ParticleEffect::Stop() { _playing = false; }

void ParticleEffect::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() { _playing = false; }

void ParticleEffect::Update() {
  if (!_playing) return;
  const Time& t = Ctx().time();
  _time += useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime;
  // A looping clock is not wrapped, so time() grows past duration.
  if (!loop && _time >= duration) _playing = false;
}
