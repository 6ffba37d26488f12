/*
 * Stores this machine in danceTicketBase, replacing whatever was set there before.
 */
#include "rooms/DanceTicketBase.h"

#include "customers/WorldDemandController.h"

NC_REGISTER(DanceTicketBase, GameTicketBase) {}

void DanceTicketBase::Register(WorldDemandController& world) { world.danceTicketBase = this; }
