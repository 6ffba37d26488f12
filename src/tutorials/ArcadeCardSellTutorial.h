// Step: the closing hint. It watches nothing and never finishes by itself: once reached it
// stays shown.
#pragma once
#include "tutorials/ArcadeTutorial.h"

class ArcadeCardSellTutorial : public ArcadeTutorial {
  NC_CLASS(ArcadeCardSellTutorial)
};
