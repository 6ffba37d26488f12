#include "building/DefaultActivator.h"

NC_REGISTER(DefaultActivator, Component) {}
