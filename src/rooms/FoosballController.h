// A foosball table: customers stand at its places and play once handed a chip.
#pragma once
#include "rooms/GameTableController.h"

class FoosballController : public GameTableController {
  NC_CLASS(FoosballController)
 public:
  RoomPayment::Source source() const override { return RoomPayment::Source::Foosball; }

 protected:
  void Register(LevelManager& level) override;
  void OnGameStart(CustomerController& customer) override;
};
