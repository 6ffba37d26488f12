/*
 * Registers the position field, stored under the object's name plus "playerPosition".
 */
#include "save/PlayerSaveData.h"

namespace Save {
NC_REGISTER(PlayerSaveData, SaveData) { b.Field("playerPosition", &PlayerSaveData::playerPosition); }
}  // namespace Save
