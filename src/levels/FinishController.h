// Marks a level's finish line; placed at the end of an assembled level.
#pragma once
#include "platform/core/Component.h"

class FinishController : public Component {
  NC_CLASS(FinishController)
};
