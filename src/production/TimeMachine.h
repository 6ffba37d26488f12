// A placeholder of the producer family: no state and no behaviour.
#pragma once
#include "platform/core/Component.h"

class TimeMachine : public Component {
  NC_CLASS(TimeMachine)
};
