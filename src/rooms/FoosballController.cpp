/*
 * Plugs foosball into the table flow of GameTableController, which does the seating, timing and
 * payment.
 */
#include "rooms/FoosballController.h"

#include "customers/CustomerController.h"
#include "levels/LevelManager.h"

NC_REGISTER(FoosballController, GameTableController) {}

void FoosballController::Register(LevelManager& level) { level.AddFoosball(*this); }
void FoosballController::OnGameStart(CustomerController& customer) { customer.PlayFoosball(); }
