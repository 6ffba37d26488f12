// The level label: "LEVEL n" after every game-state change.
#pragma once
#include "platform/core/Component.h"

class Text;

class LevelTextSetter : public Component {
  NC_CLASS(LevelTextSetter)
 public:
  Ref<Text> text;
  void Start() override;
  void UpdateLevelText();
};
