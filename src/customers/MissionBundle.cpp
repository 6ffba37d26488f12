/*
 * Keeps the pool of visits a customer can be given and draws from it. Awake puts the active
 * authored bundles on the locked list; each newly activated mission type then moves over the
 * bundles whose types are now all active. A draw weighs the available bundles by how far their
 * category is below its cap, copies the winner, adds drinks to its Demand missions and passes the
 * missions to the customer. Locked and available entries are copies, so the authored list stays as
 * it was. The registered validator checks that authored list, also against what the club can
 * build.
 */
#include "customers/MissionBundle.h"

#include <algorithm>

#include "customers/CustomerController.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/core/Context.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "rooms/RoomRules.h"

namespace {
// The "?" stands in for a null name, which must not be appended to a std::string.
const char* NameOf(MissionType t) {
  const char* n = DescribeEnum(t).NameOf(int32_t(t));
  return n ? n : "?";
}

// The area a mission type needs built before its bundle can ever be drawn.
const char* PlaceClassOf(MissionType t) {
  switch (t) {
    case MissionType::GoToTable: return "TableController";
    case MissionType::GoToPoleDance: return "PoleDanceController";
    case MissionType::GoToDance: return "DanceFloorController";
    case MissionType::GoToGameRoom: return "GameRoomController";
    case MissionType::BlackJack: return "BlackJackController";
    case MissionType::Foosball: return "FoosballController";
    // No area to check for: Move, Exit and Sit, for instance, are activated by AddDefaultMissions
    // without any building.
    default: return nullptr;
  }
}
}  // namespace

const RecordInfo& MissionBundle::MissionBundleData::StaticRecord() {
  static const RecordInfo info = [] {
    RecordInfo r;
    r.name = "MissionBundleData";
    RecordBuilder<MissionBundleData> b(r);
    b.Field("isActive", &MissionBundleData::isActive);
    b.Field("missionName", &MissionBundleData::missionName);
    b.Field("missionTypes", &MissionBundleData::missionTypes);
    return r;
  }();
  return info;
}

NC_REGISTER(MissionBundle, Component) {
  b.Field("missionBundles", &MissionBundle::missionBundles);
  // The run-time lists are not saved: Awake empties them, and later activations and AddDrink calls
  // fill them again.
  b.Field("activeMissions", &MissionBundle::activeMissions).NotSaved();
  b.Field("activeDrinks", &MissionBundle::activeDrinks).NotSaved();
  b.Field("availableMissionBundles", &MissionBundle::availableMissionBundles).NotSaved();
  b.Field("lockedMissionBundles", &MissionBundle::lockedMissionBundles).NotSaved();
  // A Move needs somewhere to go; the other missions find their place at run time.
  b.Validate([](const Component& c, const auto& error) {
    auto& m = static_cast<const MissionBundle&>(c);
    for (size_t i = 0; i < m.missionBundles.size(); ++i) {
      const auto& bundle = m.missionBundles[i];
      const std::string at = "/missionBundles/" + std::to_string(i);
      if (bundle.isActive && bundle.missionTypes.empty()) error(at + "/missionTypes", "an active bundle needs at least one mission");
      for (size_t j = 0; j < bundle.missionTypes.size(); ++j) {
        const auto& mission = bundle.missionTypes[j];
        const std::string mat = at + "/missionTypes/" + std::to_string(j);
        // A handle of generation 0 counts as no destination.
        if (mission.missionType == MissionType::Move && !mission.destination.handle().generation)
          error(mat + "/destination", "a Move mission needs a destination");
        // GoToTable and GoToPoleDance are not in this group although they also need an area, so
        // their delay must be 0 or more like that of a Move.
        bool roomMission = mission.missionType == MissionType::GoToDance || mission.missionType == MissionType::GoToGameRoom ||
                           mission.missionType == MissionType::BlackJack || mission.missionType == MissionType::Foosball;
        if (roomMission && mission.delay != -1) error(mat + "/delay", "a room mission needs the delay -1 (its room ends it)");
        if (!roomMission && mission.delay < 0) error(mat + "/delay", "must be 0 or more");
      }
    }
    // Against the club's pads: a bundle waiting for a place no pad builds never opens.
    if (RoomRules::Buildable(c, "Component").empty()) return;
    for (size_t i = 0; i < m.missionBundles.size(); ++i) {
      const auto& bundle = m.missionBundles[i];
      // Awake leaves inactive bundles out of the locked list, so they can wait for a place no pad
      // builds without harm.
      if (!bundle.isActive) continue;
      for (size_t j = 0; j < bundle.missionTypes.size(); ++j) {
        const char* place = PlaceClassOf(bundle.missionTypes[j].missionType);
        if (place && RoomRules::Buildable(c, place).empty())
          error("/missionBundles/" + std::to_string(i) + "/missionTypes/" + std::to_string(j) + "/missionType",
                std::string("no pad of this club builds a ") + place + ", so the bundle \"" + bundle.missionName +
                    "\" can never be drawn");
      }
    }
  });
}

MissionBundle::MissionBundleData MissionBundle::MissionBundleData::Copy(const MissionBundleData& source) {
  MissionBundleData d;
  d.missionTypes.reserve(source.missionTypes.size());
  for (const auto& m : source.missionTypes) d.missionTypes.push_back(CustomerMission::Copy(m));
  return d;
}

// This one type picks the cap, the live count and the percentage in Weight; later missions of the
// bundle have no influence on its odds.
MissionType MissionBundle::MissionBundleData::Category() const {
  return missionTypes.empty() ? MissionType::Move : missionTypes.front().missionType;
}

void MissionBundle::Awake() {
  activeMissions.clear();
  activeDrinks.clear();
  availableMissionBundles.clear();
  lockedMissionBundles.clear();
  for (const auto& b : missionBundles)
    if (b.isActive) lockedMissionBundles.push_back(b);
  // Must come after the locked list is filled: activation is what moves bundles over, and
  // repeating it for an active type does nothing. Run earlier, it would leave a bundle of only
  // Move and Exit locked until some other type was activated.
  AddDefaultMissions();
}

void MissionBundle::ActivateMission(MissionType missionType) {
  // Two areas of the same kind activate the same type twice; the second call changes nothing, so
  // the lists need no new pass.
  if (IsMissionActive(missionType)) return;
  activeMissions.push_back(missionType);
  UpdateAvailableMissionBundles();
}

void MissionBundle::AddDefaultMissions() {
  ActivateMission(MissionType::Move);
  ActivateMission(MissionType::Exit);
  ActivateMission(MissionType::Sit);
}

void MissionBundle::UpdateAvailableMissionBundles() {
  // Runs from the back so that an erase shifts only entries already visited. Bundles unlocked in
  // the same pass therefore join the available list in reverse order.
  for (size_t i = lockedMissionBundles.size(); i-- > 0;) {
    const auto& b = lockedMissionBundles[i];
    // True for a bundle without missions too, so an active empty bundle becomes available at the
    // first activation.
    bool all = std::all_of(b.missionTypes.begin(), b.missionTypes.end(),
                           [&](const CustomerMission& m) { return IsMissionActive(m.missionType); });
    if (!all) continue;
    // The copy has to be made before the erase, because `b` refers to the element being erased.
    availableMissionBundles.push_back(b);
    lockedMissionBundles.erase(lockedMissionBundles.begin() + long(i));
  }
}

void MissionBundle::AddDrink(CollectableType drink) { activeDrinks.push_back(drink); }

bool MissionBundle::IsMissionActive(MissionType missionType) const {
  return std::find(activeMissions.begin(), activeMissions.end(), missionType) != activeMissions.end();
}

bool MissionBundle::IsDrinkActive(CollectableType drink) const {
  return std::find(activeDrinks.begin(), activeDrinks.end(), drink) != activeDrinks.end();
}

// A category missing from a table cannot be weighed: it is logged once and skipped (a cap
// of 0 or less would divide by zero, so it counts as missing too).
float MissionBundle::Weight(const MissionBundleData& bundle, const MissionMaxCount& caps,
                            const MissionMaxCount& liveCounts) {
  MissionType category = bundle.Category();
  const int32_t* cap = caps.Find(category);
  const int32_t* live = liveCounts.Find(category);
  GameManager* gm = GameManager::Instance();
  GameData* data = gm ? gm->gameData.Get() : nullptr;
  const int32_t* percent = data ? data->missionPercents.Find(category) : nullptr;
  if (!cap || !live || !percent || *cap <= 0) {
    // A draw weighs each bundle up to twice, so without this list one missing entry would fill the
    // log.
    if (std::find(_reportedCategories.begin(), _reportedCategories.end(), int(category)) == _reportedCategories.end()) {
      _reportedCategories.push_back(int(category));
      Ctx().log().Error(std::string("MissionBundle: category ") + NameOf(category) +
                        " has no " + (!cap || *cap <= 0 ? "positive cap in missionMaxCount" : !live ? "entry in customerMissionCount" : "entry in GameData.missionPercents") +
                        "; its bundles are drawn only when no bundle can be weighed");
    }
    return 0;
  }
  // The free share of the cap, scaled by the category's percentage: cap 10, live 4 and percent 50
  // give 0.6 * 50 = 30. At or above the cap the weight is 0.
  float w = 1.0f - float(*live) / float(*cap);
  if (w <= 0) return 0;
  return w * float(*percent);
}

const MissionBundle::MissionBundleData& MissionBundle::GetRandomMissionBundleByPercent(const MissionMaxCount& caps,
                                                                                      const MissionMaxCount& liveCounts) {
  float total = 0;
  // Both passes must see the same weights in the same order, or `r` would not match the running
  // sum. Weights 20 and 30 give a total of 50; r = 25 passes the first (sum 20) and picks the
  // second (sum 50).
  for (const auto& b : availableMissionBundles) total += Weight(b, caps, liveCounts);
  Random& random = Ctx().random();
  float r = random.Range(0.0f, total);
  float sum = 0;
  for (const auto& b : availableMissionBundles) {
    float w = Weight(b, caps, liveCounts);
    if (w <= 0) continue;
    sum += w;
    if (r < sum) return b;
  }
  // Reached when no bundle has a weight, for example with every category at its cap, or when
  // rounding leaves `r` at the final sum. The draw is then even over all available bundles, which
  // is why the list must not be empty.
  return availableMissionBundles[size_t(random.Range(0, int(availableMissionBundles.size())))];
}

bool MissionBundle::DrawDrink(CollectableType& drink) {
  GameManager* gm = GameManager::Instance();
  GameData* data = gm ? gm->gameData.Get() : nullptr;
  // Tickets, money and drinks without a positive percentage weigh 0 and so cannot be drawn.
  auto weightOf = [&](CollectableType kind) -> int32_t {
    if (kind != CollectableType::Beer && kind != CollectableType::Cocktail && kind != CollectableType::Vine) return 0;
    const int32_t* w = data ? data->collectablePercents.Find(kind) : nullptr;
    return w && *w > 0 ? *w : 0;
  };
  int32_t total = 0;
  // Sums per entry, not per kind, so a second bar of a drink doubles its weight: Beer twice at 3
  // and Cocktail once at 1 make 7, of which Beer holds 6.
  for (CollectableType k : activeDrinks) total += weightOf(k);
  if (total <= 0) return false;
  int32_t r = Ctx().random().Range(0, total);
  int32_t sum = 0;
  for (CollectableType k : activeDrinks) {
    int32_t w = weightOf(k);
    if (w <= 0) continue;
    sum += w;
    if (r < sum) {
      drink = k;
      return true;
    }
  }
  // `drink` is written only on success, so the caller must not read it after false.
  return false;
}

MissionBundle::MissionBundleData MissionBundle::GetRandomMissionBundle(CustomerController& customer,
                                                                       const MissionMaxCount& caps,
                                                                       const MissionMaxCount& liveCounts) {
  MissionBundleData copy = MissionBundleData::Copy(GetRandomMissionBundleByPercent(caps, liveCounts));
  for (auto& m : copy.missionTypes) {
    if (m.missionType != MissionType::Demand) continue;
    CollectableType drink;
    // The item goes into the copy, so the bundle in the pool gathers no drinks from earlier draws.
    // When no drink can be drawn, the mission keeps just the items it was copied with.
    if (DrawDrink(drink)) m.requestedItems.push_back(BuildableArea::RequestedItem{drink, 1});
  }
  // Handed over after the drinks are added, so the customer receives missions that already carry
  // them.
  customer.SetMissions(copy.missionTypes);
  return copy;
}
