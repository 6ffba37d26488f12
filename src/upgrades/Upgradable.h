// Base of every upgradable area (a bar, a room, a ticket machine, the player, a waiter).
// It knows the upgrade types it offers with their current levels (`upgrades`), hears every
// purchase (UpgradeItem::OnUpgradeClicked) and upgrades when it offers the type, plays a
// short camera tour towards itself, runs the designer's per-level actions, and keeps its
// levels in fixed slots of its UpgradableSaveData.
//
// Levels start at their content values, are replaced by saved ones before the first
// frame, and grow by one per purchase. The components enforce no maximum themselves: the
// panel stops at the end of the price list. A saved level above its type's maximum (a
// price list that shrank since) is clamped, with one error line.
//
// Designer actions are numbered by the level reached: buying level L + 1 runs the actions
// of level L + 1, and loading a saved level L replays levels 1..L of the kinds the member
// replays, so a restarted game shows what the run that bought them showed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/Event.h"
#include "platform/base/Math.h"
#include "platform/core/Component.h"
#include "platform/core/SerializedDictionary.h"
#include "upgrades/UpgradeActions.h"
#include "upgrades/UpgradeType.h"

class LevelManager;
class ParticleEffect;
class UpgradableSaveData;
class UpgradeData;

class Upgrades : public SerializedDictionary<UpgradeType, int32_t> {};

class Upgradable : public Component {
  NC_CLASS(Upgradable)
 public:
  struct Statics {
    Event<bool> isUpgradeShown;
  };
  // Class-wide: false when an upgrade's camera tour starts, true when it ends.
  static Event<bool>& isUpgradeShown();

  // Seconds of game time between a purchase and its level step (the tour is under way).
  static constexpr float kLevelStepDelay = 0.75f;
  static constexpr float kTourSeconds = 2.f;

  std::vector<UpgradeActions> upgradeActions;
  Upgrades upgrades;  // emptied on creation, filled by the member before its first frame
  Ref<UpgradableSaveData> upgradableSaveData;
  Ref<UpgradeData> upgradeData;  // the price asset, for the maxima of saved levels
  Ref<ParticleEffect> upgradeParticle;

  void Awake() override;

  virtual void SaveData() = 0;
  virtual void LoadData() = 0;
  virtual void UpgradeWithKey(UpgradeType upgradeType) = 0;
  virtual void OnUpgrade();
  virtual void ApplyUpgradeAction(int32_t index, int32_t level);
  void CheckUpgrade(UpgradeType upgradeType);

  // The types its settings make it offer (the bar's depend on its drink), for content
  // checks and tools; `upgrades` holds the same keys once the component has started.
  virtual std::vector<UpgradeType> OfferedTypes() const = 0;
  // How many seats a capacity type can open; -1 for types that open none.
  virtual int32_t SeatCount(UpgradeType) const { return -1; }
  // The type whose level a save slot holds; false for a slot no type prices.
  virtual bool SlotType(size_t slot, UpgradeType& type) const = 0;
  // Seats shown against the capacity level (members with seats); empty when they agree.
  virtual std::string SeatProblem() const { return {}; }

  // The current level of an offered type, or -1.
  int32_t LevelOf(UpgradeType type) const;
  // The most levels the price asset sells of `type` (0 when it prices none).
  int32_t MaxLevelOf(UpgradeType type) const;
  // The component the active level lists for `type`, or nullptr.
  static Upgradable* ForType(UpgradeType type);
  static LevelManager* ActiveLevel();

 protected:
  // Seeds slot `slot` with `level` when the save has no such entry yet, otherwise reads
  // the saved entry into `level` (clamped to its type's maximum). True when it was read:
  // members push only saved values into what they drive.
  bool LoadSlot(size_t slot, int32_t& level);
  // Slots 0 and 1 (a third slot is left as it is), then the save component. Members write
  // their dictionary entries just before.
  void WriteSlots(int32_t level0, int32_t level1);
  void PlayParticle();
  void PlayParticleAt(const Vec3& position);
  void ReplayActions(int32_t index, int32_t level);  // levels 1..level of one kind
  void AfterLevelStepDelay(std::function<void()> step);
};
