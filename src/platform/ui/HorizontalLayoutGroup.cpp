/*
 * Registers the row layout under its base, adding no fields.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

NC_REGISTER(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup) {}
