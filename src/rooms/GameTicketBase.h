// A token machine: a counter that its own worker stocks with game-room chips, picked up by
// the player like drinks and handed to ticket waiters through GetTicket. When built it
// becomes the level's chip machine for the staff; it applies the machine's two upgrades
// (counter size and production speed) with the bar's formulas.
#pragma once
#include "building/IActivation.h"
#include "platform/core/Component.h"

class BartenderController;
class Collectable;
class CollectPoint;
class WorldDemandController;

class GameTicketBase : public Component, public IActivation {
  NC_CLASS(GameTicketBase)
 public:
  Ref<Transform> waiterCollectPoint;  // where a ticket waiter stands to take tokens
  Ref<CollectPoint> collectPoint;     // the machine's token stack
  Ref<BartenderController> bartenderController;

  void Awake() override;
  // Called once when the machine is built or restored.
  void Activate() override;

  // The counter's newest token, or nullptr when it is empty.
  Collectable* GetTicket();
  void UpdateStackSize(int stackLevel);
  void UpdateProductionSpeed(int productionLevel);

  float contentProductionDuration() const { return _productionDuration; }

 protected:
  // Which machine slot of the level this one fills.
  virtual void Register(WorldDemandController& world);

 private:
  float _productionDuration = 0;
};
