/*
 * Gives TokenMachineUpgrade the dance-ticket machine to work on, or null when the reference is
 * empty.
 */
#include "upgrades/DanceTicketUpgrade.h"

#include "rooms/DanceTicketBase.h"

NC_REGISTER(DanceTicketUpgrade, TokenMachineUpgrade) {
  b.Field("danceTicketBase", &DanceTicketUpgrade::danceTicketBase);
  b.Validate([](const Component& c, const auto& error) {
    if (!static_cast<const DanceTicketUpgrade&>(c).danceTicketBase) error("danceTicketBase", "no machine to upgrade");
  });
}

// Converting to GameTicketBase needs the full DanceTicketBase definition, hence the include above.
GameTicketBase* DanceTicketUpgrade::Machine() const { return danceTicketBase.Get(); }
