// The dancer figure on a pole-dance stage; its content animates it.
#pragma once
#include "platform/core/Component.h"

class PoleDancer : public Component {
  NC_CLASS(PoleDancer)
};
