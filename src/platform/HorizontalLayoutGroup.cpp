/*
 * Registers the component on top of HorizontalOrVerticalLayoutGroup, adding no fields.
 */
#include "platform/HorizontalLayoutGroup.h"

NC_REGISTER(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup) {}
