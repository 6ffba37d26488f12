/*
 * Keeps the lists of places open to customers and tells the mission bundle when a kind of visit
 * becomes possible. A place given to an Add method joins its list, and then its mission type is
 * activated; a drink goes to the bundle instead, as there is no drink list here. Start makes this
 * level the active one of the level controller, which it reaches through the GameManager instance
 * and the gameplay controller.
 */
#include "levels/LevelManager.h"

#include "collectables/TrashCan.h"
#include "building/UnlockSystem.h"
#include "customers/CustomerSpawnController.h"
#include "customers/MissionBundle.h"
#include "customers/TableController.h"
#include "customers/WorldDemandController.h"
#include "game/GameManager.h"
#include "production/BarController.h"
#include "game/GameplayController.h"
#include "levels/FinishController.h"
#include "levels/LevelController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/view/SplinePath.h"
#include "platform/core/Transform.h"
#include "rooms/BlackJackController.h"
#include "rooms/DanceFloorController.h"
#include "rooms/FoosballController.h"
#include "rooms/GameRoomController.h"
#include "rooms/PoleDanceController.h"

NC_REGISTER(LevelManager, Component) {
  b.Field("splineList", &LevelManager::splineList);
  b.Field("finishController", &LevelManager::finishController);
  b.Field("exitPoints", &LevelManager::exitPoints);
  b.Field("barController", &LevelManager::barController);
  b.Field("tableControllers", &LevelManager::tableControllers);
  b.Field("poleDanceControllers", &LevelManager::poleDanceControllers);
  b.Field("danceFloorControllers", &LevelManager::danceFloorControllers);
  b.Field("gameRoomControllers", &LevelManager::gameRoomControllers);
  b.Field("blackJackControllers", &LevelManager::blackJackControllers);
  b.Field("foosballControllers", &LevelManager::foosballControllers);
  b.Field("trashCan", &LevelManager::trashCan);
  b.Field("worldDemandController", &LevelManager::worldDemandController);
  b.Field("missionBundle", &LevelManager::missionBundle);
  b.Field("unlockSystem", &LevelManager::unlockSystem);
  b.Field("customerSpawnController", &LevelManager::customerSpawnController);
}

// Appends without checking for a repeat, as registrations only ever happen on activation.
void LevelManager::AddTableController(TableController& tableController) {
  // Listed first for the same reason as in Register below: a visit to the table may be handed out
  // as soon as the mission is active.
  tableControllers.push_back(Ref<TableController>(tableController));
  if (MissionBundle* bundle = missionBundle.Get()) bundle->ActivateMission(MissionType::GoToTable);
}

namespace {
// The place joins its list before its mission unlocks: the bundle may hand out a visit to
// it at once.
template <class T>
void Register(std::vector<Ref<T>>& list, T& place, MissionBundle* bundle, MissionType type) {
  list.push_back(Ref<T>(place));
  // Without a bundle the place is still listed, but its mission type is not activated.
  if (bundle) bundle->ActivateMission(type);
}
}  // namespace

// These five methods differ only in the list and mission type they pair, so a new kind of place
// needs both. Activation is asked for with each place: a second pole dance stage activates
// GoToPoleDance again.
void LevelManager::AddPoleDance(PoleDanceController& p) { Register(poleDanceControllers, p, missionBundle.Get(), MissionType::GoToPoleDance); }
void LevelManager::AddDanceFloor(DanceFloorController& d) { Register(danceFloorControllers, d, missionBundle.Get(), MissionType::GoToDance); }
void LevelManager::AddGameRoom(GameRoomController& g) { Register(gameRoomControllers, g, missionBundle.Get(), MissionType::GoToGameRoom); }
void LevelManager::AddBlackJack(BlackJackController& b) { Register(blackJackControllers, b, missionBundle.Get(), MissionType::BlackJack); }
void LevelManager::AddFoosball(FoosballController& f) { Register(foosballControllers, f, missionBundle.Get(), MissionType::Foosball); }

void LevelManager::AddDrink(CollectableType drink) {
  MissionBundle* bundle = missionBundle.Get();
  // A drink is recorded only in the bundle, so without one there is nowhere to keep it and the
  // call ends with an error.
  if (!bundle) {
    Ctx().log().Error("LevelManager " + gameObject().Path() + ": no missionBundle, so customers cannot ask for drinks");
    return;
  }
  // The drink goes in before Demand is activated, so a demand made at once already has a drink to
  // ask for.
  bundle->AddDrink(drink);
  bundle->ActivateMission(MissionType::Demand);
}

void LevelManager::Start() {
  // The instance is set in GameManager::Awake, so this has to run after that. If a link in the
  // chain is missing, activeLevel keeps the value it had.
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  LevelController* lc = gc ? gc->levelController.Get() : nullptr;
  // Replaces whatever activeLevel held, so with several levels in a scene the last one to start is
  // the active one.
  if (lc) lc->activeLevel = this;
}
