// A state change that runs behind a full-screen fade: `oldState` then `newState`.
#pragma once
#include "game/GameState.h"
#include "platform/core/FieldRegistry.h"

struct PanelTransition {
  GameState oldState = GameState::None;
  GameState newState = GameState::None;
  static const RecordInfo& StaticRecord();
  bool operator==(const PanelTransition&) const = default;
};
