// An upgrade station: a floor pad beside an area. One second (real time) after its start
// it announces its page (the upgrade types it offers, in row order, under its id). When
// the player has stood on it for 0.3 s it asks for its page to open; stepping off asks
// for it to close (also when it never opened).
#pragma once
#include <cstdint>
#include <vector>

#include "game/Event.h"
#include "platform/core/Component.h"
#include "upgrades/UpgradeType.h"

class ParticleEffect;

class UpgradeArea : public Component {
  NC_CLASS(UpgradeArea)
 public:
  struct Statics {
    Event<const std::vector<UpgradeType>&, int32_t> OnAreaCreated;
    Event<bool, int32_t> OnPanelStateChanged;
  };
  // Class-wide: a station announces its page (types, id).
  static Event<const std::vector<UpgradeType>&, int32_t>& OnAreaCreated();
  // Class-wide: a station asks to open (true) or close (false) its page.
  static Event<bool, int32_t>& OnPanelStateChanged();

  static constexpr float kStandSeconds = 0.3f;
  static constexpr float kAnnounceDelay = 1.f;

  int32_t id = 0;
  std::vector<UpgradeType> upgradeTypes;
  Ref<ParticleEffect> particleSystem;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  void PlayParticle();
  bool isActive() const { return _isActive; }

 private:
  // Update counts down only while the player stands on the station: it leaves the Update
  // phase otherwise. Called after every write of the two.
  void WatchCountdown() { SetWantsUpdate(_isActive && _time > 0); }
  bool _isActive = false;
  float _time = 0;
};
