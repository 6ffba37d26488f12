// A panel group: opacity and input switches for a whole UI subtree. Nested groups
// multiply their alpha and AND their switches, unless a group ignores its parents.
#pragma once
#include "platform/core/Component.h"

class CanvasGroup : public Component {
  NC_CLASS(CanvasGroup)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void SetAlpha(float a) { alpha = a; }
};
