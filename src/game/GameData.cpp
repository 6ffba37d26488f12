/*
 * Registers the component and ties each of its four tuning members to a field name.
 */
#include "game/GameData.h"

NC_REGISTER(GameData, Component) {
  b.Field("collectableGolds", &GameData::collectableGolds);
  b.Field("collectablePercents", &GameData::collectablePercents);
  b.Field("missionPercents", &GameData::missionPercents);
  b.Field("poleDanceMoney", &GameData::poleDanceMoney);
}
