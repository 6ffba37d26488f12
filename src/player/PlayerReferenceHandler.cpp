/*
 * Exposes the carrier reference as a named field of the component.
 */
#include "player/PlayerReferenceHandler.h"

#include "collectables/PlayerCarrier.h"

NC_REGISTER(PlayerReferenceHandler, Component) { b.Field("playerCarrier", &PlayerReferenceHandler::playerCarrier); }
