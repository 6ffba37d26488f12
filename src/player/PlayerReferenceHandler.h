// On the player's trigger-collider object: lets the zones the player walks into find its carrier.
#pragma once
#include "platform/core/Component.h"

class PlayerCarrier;

class PlayerReferenceHandler : public Component {
  NC_CLASS(PlayerReferenceHandler)
 public:
  Ref<PlayerCarrier> playerCarrier;
};
