/*
 * Registers the column layout under its base class, adding no fields.
 */
#include "platform/ui/VerticalLayoutGroup.h"

NC_REGISTER(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup) {}
