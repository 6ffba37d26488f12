// A placeholder of the producer family: no state and no behaviour.
#pragma once
#include "platform/core/Component.h"

class Trader : public Component {
  NC_CLASS(Trader)
};
