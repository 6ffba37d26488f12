/*
 * Binds the group's opacity, its two input switches and the parent opt-out to field names.
 */
#include "platform/ui/CanvasGroup.h"

NC_REGISTER(CanvasGroup, Component) {
  b.Field("alpha", &CanvasGroup::alpha);
  b.Field("interactable", &CanvasGroup::interactable);
  b.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  b.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}
