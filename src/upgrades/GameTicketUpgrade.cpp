/*
 * Gives TokenMachineUpgrade the chip machine to work on; Machine returns null when the reference
 * is empty, a case that validation reports.
 */
#include "upgrades/GameTicketUpgrade.h"

#include "rooms/GameTicketBase.h"

NC_REGISTER(GameTicketUpgrade, TokenMachineUpgrade) {
  b.Field("gameTicketBase", &GameTicketUpgrade::gameTicketBase);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const GameTicketUpgrade&>(c).gameTicketBase) error("gameTicketBase", "no machine to upgrade");
  });
}

GameTicketBase* GameTicketUpgrade::Machine() const { return gameTicketBase.Get(); }
