// The level's authored visits. A bundle becomes available once every mission type in it
// has been unlocked by building the matching area; each new customer gets a private copy
// of one available bundle, drawn by weights that favour under-represented categories,
// with a drink drawn for each of its Demand missions among the drinks of the built bars.
#pragma once
#include <string>
#include <vector>

#include "customers/CustomerMission.h"
#include "customers/MissionMaxCount.h"
#include "game/CollectableType.h"
#include "platform/core/Component.h"

class CustomerController;

class MissionBundle : public Component {
  NC_CLASS(MissionBundle)
 public:
  struct MissionBundleData {
    bool isActive = true;
    std::string missionName = "EmptyMission";
    std::vector<CustomerMission> missionTypes;

    // A fresh record (default flag and name) holding copies of the source's missions.
    static MissionBundleData Copy(const MissionBundleData& source);
    // The category: the type of the first mission (Move for an empty bundle).
    MissionType Category() const;
    static const RecordInfo& StaticRecord();
  };

  std::vector<MissionBundleData> missionBundles;  // setting
  std::vector<MissionType> activeMissions;
  std::vector<CollectableType> activeDrinks;  // one entry per registered bar
  std::vector<MissionBundleData> availableMissionBundles;
  std::vector<MissionBundleData> lockedMissionBundles;

  void Awake() override;

  void ActivateMission(MissionType missionType);
  void AddDefaultMissions();
  void UpdateAvailableMissionBundles();
  void AddDrink(CollectableType drink);
  bool IsMissionActive(MissionType missionType) const;
  bool IsDrinkActive(CollectableType drink) const;

  // The weighted draw over the available bundles; never call it with none available.
  const MissionBundleData& GetRandomMissionBundleByPercent(const MissionMaxCount& caps,
                                                           const MissionMaxCount& liveCounts);
  // Draw, copy, hand the copy's missions to `customer` and draw its drinks. The copy is
  // reused: valid until the next draw.
  const MissionBundleData& GetRandomMissionBundle(CustomerController& customer, const MissionMaxCount& caps,
                                           const MissionMaxCount& liveCounts);
  // The drink of one Demand record, by the game data's weights; false when none can be drawn.
  bool DrawDrink(CollectableType& drink);

 private:
  float Weight(const MissionBundleData& bundle, const MissionMaxCount& caps, const MissionMaxCount& liveCounts);
  std::vector<int> _reportedCategories;  // categories whose missing table entry was logged
  MissionBundleData _visit;                   // the last draw's copy
  std::vector<CustomerMission> _spareMissions;  // missions a shorter copy dropped, for reuse
};
