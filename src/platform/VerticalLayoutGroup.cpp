/*
 * Registers the component on top of HorizontalOrVerticalLayoutGroup, with no fields added.
 */
#include "platform/VerticalLayoutGroup.h"

NC_REGISTER(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup) {}
