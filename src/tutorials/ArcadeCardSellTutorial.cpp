/*
 * Registers the step without fields or behaviour beyond the base step's.
 */
#include "tutorials/ArcadeCardSellTutorial.h"

NC_REGISTER(ArcadeCardSellTutorial, ArcadeTutorial) {}
