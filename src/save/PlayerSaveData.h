// The player's saved position. The field is stored like every saved field, but nothing
// reads or writes it: the player starts where the scene puts it, not where it stood when
// the game closed, so the stored value stays the content value.
#pragma once
#include "platform/base/Math.h"
#include "save/SaveData.h"

namespace Save {

class PlayerSaveData : public SaveData {
  NC_CLASS(PlayerSaveData)
 public:
  Vec3 playerPosition{0, 0, 0};
};

}  // namespace Save
