/*
 * Ties the stage table's JSON keys to the records that ParseStageTable decodes.
 */
#include "levels/StageInfo.h"

NC_RECORD_DEFINE(StageInfo) {
  b.Field("id", &StageInfo::id);
  b.Field("name", &StageInfo::name);
}

NC_RECORD_DEFINE(GameInfo) { b.Field("stageInfos", &GameInfo::stageInfos); }
