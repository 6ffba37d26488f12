// The dance-ticket machine: a token machine whose tokens admit customers to the dance
// floor. It fills the level's dance-ticket slot instead of the chip slot.
#pragma once
#include "rooms/GameTicketBase.h"

class DanceTicketBase : public GameTicketBase {
  NC_CLASS(DanceTicketBase)
 protected:
  void Register(WorldDemandController& world) override;
};
