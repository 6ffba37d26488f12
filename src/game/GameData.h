// The tuning asset: money per drink and room, drink and mission weights. Read-only at run
// time; lives under the scene's assets root so it never runs as a component.
#pragma once
#include <cstdint>

#include "game/CollectableType.h"
#include "game/MissionType.h"
#include "platform/core/Component.h"
#include "platform/core/SerializedDictionary.h"

class CollectableGolds : public SerializedDictionary<CollectableType, int32_t> {};
class MissionPercents : public SerializedDictionary<MissionType, int32_t> {};

class GameData : public Component {
  NC_CLASS(GameData)
 public:
  CollectableGolds collectableGolds;     // money notes left per drink or room visit
  CollectableGolds collectablePercents;  // weights of Beer, Cocktail, Vine in a demand
  MissionPercents missionPercents;       // weights of bundles by their first mission
  int32_t poleDanceMoney = 5;
};
