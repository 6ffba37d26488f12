/*
 * Registers Stage as a component whose ID is set through the field "ID".
 */
#include "levels/Stage.h"

NC_REGISTER(Stage, Component) { b.Field("ID", &Stage::ID); }
