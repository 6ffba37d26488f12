// Carried by every stage template; the type by which stage templates are found.
#pragma once
#include <string>

#include "platform/core/Component.h"

class Stage : public Component {
  NC_CLASS(Stage)
 public:
  std::string ID;
};
