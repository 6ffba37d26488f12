// The player-zone pattern shared by the stack collector and the trash can.
#pragma once
#include <string>

#include "platform/physics/Collider.h"
#include "platform/core/GameObject.h"
#include "player/PlayerReferenceHandler.h"

class PlayerCarrier;

namespace zone {
inline bool IsPlayer(const Collider& other) { return other.gameObject().CompareTag("Player"); }
inline PlayerCarrier* CarrierOf(const Collider& other) {
  auto* h = other.gameObject().GetComponent<PlayerReferenceHandler>();
  return h ? h->playerCarrier.Get() : nullptr;
}
}  // namespace zone
