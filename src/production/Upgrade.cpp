/*
 * Exposes an upgrade's ID, costs and picture names as data fields; it runs no logic.
 */
#include "production/Upgrade.h"

NC_REGISTER(Upgrade, Component) {
  b.Field("ID", &Upgrade::ID);
  b.Field("goldCost", &Upgrade::goldCost);
  b.Field("woodCost", &Upgrade::woodCost);
  b.Field("ironCost", &Upgrade::ironCost);
  b.Field("costImage", &Upgrade::costImage);
  b.Field("upgradeImage", &Upgrade::upgradeImage);
}
