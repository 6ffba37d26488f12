// Live customers (or their caps) per bundle category: the type of a bundle's first mission.
#pragma once
#include <cstdint>

#include "game/MissionType.h"
#include "platform/core/SerializedDictionary.h"

class MissionMaxCount : public SerializedDictionary<MissionType, int32_t> {};
