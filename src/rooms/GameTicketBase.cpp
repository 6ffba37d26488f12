/*
 * Ties a token machine's counter and worker to the level's staff and to its two upgrades. Awake
 * records the worker's starting production duration, Activate then enters the machine in the
 * level's world demand controller, and GetTicket takes tokens off the counter. Both upgrades are
 * worked out from a base value and not from the previous result, so applying the same level twice
 * does not add up.
 */
#include "rooms/GameTicketBase.h"

#include "collectables/Collectable.h"
#include "collectables/CollectPoint.h"
#include "customers/WorldDemandController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "production/BarController.h"
#include "production/BartenderController.h"
#include "rooms/RoomLevel.h"

NC_REGISTER(GameTicketBase, Component) {
  b.Field("waiterCollectPoint", &GameTicketBase::waiterCollectPoint);
  b.Field("collectPoint", &GameTicketBase::collectPoint);
  b.Field("bartenderController", &GameTicketBase::bartenderController);
  b.Validate([](const Component& c, const auto& error) {
    auto& m = static_cast<const GameTicketBase&>(c);
    if (m.collectPoint.handle().IsNone()) error("/collectPoint", "a token machine needs a counter");
    if (m.bartenderController.handle().IsNone()) error("/bartenderController", "a token machine needs a worker");
    if (m.waiterCollectPoint.handle().IsNone()) error("/waiterCollectPoint", "ticket waiters need a place to stand");
  });
}

void GameTicketBase::Awake() {
  // Must run before UpdateProductionSpeed, which overwrites the worker's own value and needs this
  // one as its base; without a worker the base stays 0.
  if (BartenderController* b = bartenderController.Get()) _productionDuration = b->productionDuration;
}

void GameTicketBase::Activate() {
  LevelManager* level = RoomLevel::Active();
  WorldDemandController* world = RoomLevel::World(level);
  if (!world) {
    Ctx().log().Error("Token machine " + gameObject().Path() +
                      ": no active level with a world demand controller; the staff will not find it");
    return;
  }
  Register(*world);
}

// The slot holds a single machine, so the last one to register replaces the one before.
void GameTicketBase::Register(WorldDemandController& world) { world.gameTicketBase = this; }

Collectable* GameTicketBase::GetTicket() {
  CollectPoint* cp = collectPoint.Get();
  return cp && cp->HasCollectable() ? cp->GetCollectable() : nullptr;
}

void GameTicketBase::UpdateStackSize(int stackLevel) {
  CollectPoint* cp = collectPoint.Get();
  if (!cp) return;
  // With a content size of 6, level 2 gives 8 and a later level 3 gives 9, not 11.
  cp->maxSize = cp->contentMaxSize() + stackLevel;
  cp->OnCollectableRemoved.Raise();  // a worker waiting at a full counter looks again
}

void GameTicketBase::UpdateProductionSpeed(int productionLevel) {
  if (BartenderController* b = bartenderController.Get())
    b->productionDuration = BarController::ProductionDuration(_productionDuration, productionLevel);
}
