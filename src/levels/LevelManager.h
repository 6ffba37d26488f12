// The directory of one level: its shared places and the lists of places open to
// customers. Before its first frame it makes itself the active level of the scene's
// level controller (content should already point the controller at it, since places
// built in an earlier run register before this component's first frame).
#pragma once
#include <vector>

#include "game/CollectableType.h"
#include "platform/core/Component.h"

class BarController;
class BlackJackController;
class DanceFloorController;
class FoosballController;
class GameRoomController;
class PoleDanceController;
class CustomerSpawnController;
class FinishController;
class MissionBundle;
class TableController;
class TrashCan;
class UnlockSystem;
class WorldDemandController;
class SplinePath;
class Transform;

class LevelManager : public Component {
  NC_CLASS(LevelManager)
 public:
  std::vector<Ref<SplinePath>> splineList;  // one entry per child in order; empty for a child without a path
  Ref<FinishController> finishController;
  std::vector<Ref<Transform>> exitPoints;
  Ref<BarController> barController;  // nothing reads it through the registry
  std::vector<Ref<TableController>> tableControllers;
  std::vector<Ref<PoleDanceController>> poleDanceControllers;
  std::vector<Ref<DanceFloorController>> danceFloorControllers;  // the dance-spot errand uses the first
  std::vector<Ref<GameRoomController>> gameRoomControllers;
  std::vector<Ref<BlackJackController>> blackJackControllers;
  std::vector<Ref<FoosballController>> foosballControllers;
  Ref<TrashCan> trashCan;
  Ref<WorldDemandController> worldDemandController;
  Ref<MissionBundle> missionBundle;
  Ref<UnlockSystem> unlockSystem;
  Ref<CustomerSpawnController> customerSpawnController;

  // Places join when they are built; each also unlocks its kind of customer mission.
  void AddTableController(TableController& tableController);
  void AddDrink(CollectableType drink);
  void AddPoleDance(PoleDanceController& poleDance);
  void AddDanceFloor(DanceFloorController& danceFloorController);
  void AddGameRoom(GameRoomController& gameRoomController);
  void AddBlackJack(BlackJackController& blackJackController);
  void AddFoosball(FoosballController& foosballController);

  void SetPlayer(Component*) {}  // the player needs nothing from the level here
  void Start() override;
};
