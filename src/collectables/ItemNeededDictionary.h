// A count per kind of item: the carried counts, the indicators' demands.
#pragma once
#include "game/CollectableType.h"
#include "platform/core/SerializedDictionary.h"

using ItemNeededDictionary = SerializedDictionary<CollectableType, int32_t>;
