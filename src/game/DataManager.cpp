/*
 * Registers the saved fields and gives access to the context's current instance.
 */
#include "game/DataManager.h"

#include "platform/core/Context.h"

namespace {
struct State {
  Ref<DataManager> instance;
};
}  // namespace

NC_REGISTER(DataManager, Save::SaveData) {
  b.Field("playerMoveSpeedGlobalMultiplier", &DataManager::playerMoveSpeedGlobalMultiplier);
  b.Field("productionRateGlobalMultiplier", &DataManager::productionRateGlobalMultiplier);
  b.Field("upgradeIndex", &DataManager::upgradeIndex);
}

DataManager* DataManager::Instance() { return Ctx().Statics<State>().instance.Get(); }

void DataManager::Awake() {
  Save::SaveData::Awake();
  // Set after the base Awake, so Instance never hands out this object before that has run.
  Ctx().Statics<State>().instance = this;
}
