// The stage table resource "StagesInfo": {"stageInfos": [{"id": "1", "name": "Straight"}, ...]}.
#pragma once
#include <string>
#include <vector>

#include "platform/core/FieldRegistry.h"

struct StageInfo {
  std::string id;
  std::string name;
  static const RecordInfo& StaticRecord();
};

struct GameInfo {
  std::vector<StageInfo> stageInfos;
  static const RecordInfo& StaticRecord();
};
