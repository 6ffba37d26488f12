// A small club built in code: save manager, item templates and pools for all six kinds,
// the money counter and the player with its carrier. Shared by the player, collectables
// and production tests.
#pragma once

#include <memory>
#include <string>

#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectablePool.h"
#include "collectables/PlayerCarrier.h"
#include "collectables/PlayerCarrySave.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/view/Renderer.h"
#include "platform/core/Scene.h"
#include "player/PlayerCollisionHandler.h"
#include "player/PlayerController.h"
#include "player/PlayerReferenceHandler.h"
#include "save/SaveManager.h"
#include "ui/CurrencyController.h"

namespace club {

inline constexpr int kPlayerLayer = 8, kCollectableLayer = 9, kCollectingAreaLayer = 13;
// A beer is 0.5 x 0.4 x 0.6. The other kinds differ in every axis, so a layout that used
// one kind's box for another, or the carried kinds' depth instead of all six, shows: the
// dance ticket is the deepest (0.8), the wine the tallest (0.7).
inline const Vec3 kItemSize(0.5f, 0.4f, 0.6f);
inline Vec3 ItemSize(CollectableType type) {
  switch (type) {
    case CollectableType::Money: return Vec3(0.5f, 0.1f, 0.3f);
    case CollectableType::Beer: return kItemSize;
    case CollectableType::Cocktail: return Vec3(0.4f, 0.5f, 0.4f);
    case CollectableType::Vine: return Vec3(0.3f, 0.7f, 0.3f);
    case CollectableType::GameRoomTicket: return Vec3(0.45f, 0.08f, 0.45f);
    case CollectableType::DanceTicket: return Vec3(0.35f, 0.06f, 0.8f);
  }
  return kItemSize;
}
inline constexpr float kDeepestItem = 0.8f;  // the dance ticket's depth

struct Club {
  explicit Club(const std::string& savePath = ":memory:") : ctx(Options(savePath)) {
    ctx.log().StartCapture();
    Scene& s = ctx.scene();
    s.BeginBatch();
    s.CreateObject("SaveManager").AddComponent<Save::SaveManager>();
    GameObject& managerObj = s.CreateObject("CollectableManager");
    manager = &managerObj.AddComponent<CollectableManager>();
    for (int k = 0; k < kCollectableTypeCount; ++k) {
      auto type = CollectableType(k);
      GameObject& t = s.CreateObject("Item" + std::to_string(k), &s.templatesRoot());
      t.layer = kCollectableLayer;
      t.tag = "Collectable";
      auto& r = t.AddComponent<Renderer>();
      r.size = ItemSize(type);
      auto& col = t.AddComponent<BoxCollider>();
      col.isTrigger = true;
      col.size = ItemSize(type);
      Collectable& c = type == CollectableType::Money ? t.AddComponent<Gold>() : t.AddComponent<Collectable>();
      c.collectableType = type;
      c.collider = &col;
      manager->collectablePrefabs[type] = &t;
      GameObject& poolObj = s.CreateObject("Pool" + std::to_string(k), &managerObj.transform());
      auto& pool = poolObj.AddComponent<CollectablePool>();
      pool.poolObject = &c;
      pool.poolParent = &poolObj.transform();
      pool.poolSize = 4;
      manager->collectablePools[type] = &pool;
      pools[k] = &pool;
    }
    GameObject& ground = s.CreateObject("Ground");
    ground.layer = 10;
    ground.transform().localPosition = Vec3(0, -0.5f, 0);
    ground.AddComponent<BoxCollider>().size = Vec3(200, 1, 200);
    GameObject& counter = s.CreateObject("MoneyCounter");
    currency = &counter.AddComponent<UI::CurrencyController>();
    player = &s.CreateObject("Player");
    player->tag = "Player";
    player->layer = kPlayerLayer;
    controller = &player->AddComponent<CharacterController>();
    controller->radius = 0.4f;
    controller->height = 1.8f;
    controller->center = Vec3(0, 0.9f, 0);
    save = &player->AddComponent<PlayerCarrySave>();
    carrier = &player->AddComponent<PlayerCarrier>();
    carrier->playerCarrySave = save;
    carrier->duration = 0.2f;
    auto& ref = player->AddComponent<PlayerReferenceHandler>();
    ref.playerCarrier = carrier;
    playerController = &player->AddComponent<PlayerController>();
    playerController->characterController = controller;
    playerController->playerCarrier = carrier;
    collision = &player->AddComponent<Player::Collision_Handler::PlayerCollisionHandler>();
    collision->playerCarrier = carrier;
    collision->playerController = playerController;
    s.EndBatch();
    Frame();
  }

  static ContextOptions Options(const std::string& savePath) {
    ContextOptions o;
    o.savePath = savePath;
    o.logToStderr = false;
    return o;
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) ctx.RunFrame(1 / 60.f);
  }
  void Seconds(float s) { Frame(int(s * 60.f + 0.5f)); }

  Collectable& Take(CollectableType type) { return *pools[int(type)]->GetObjectFromPool(); }

  // Items of a kind everywhere: idle in the pool or held by somebody; equal to what the pool
  // ever made (or adopted) unless something leaked.
  size_t IdleOf(CollectableType t) const { return pools[int(t)]->idleCount(); }
  size_t CreatedOf(CollectableType t) const { return pools[int(t)]->createdCount(); }
  size_t LiveOf(CollectableType type) {
    size_t n = 0;
    for (auto* c : ctx.scene().roots())
      for (auto* item : c->GetComponentsInChildren<Collectable>(true))
        if (item->collectableType == type && !item->gameObject().IsDestroyed()) ++n;
    return n;
  }

  int32_t& balance() { return UI::CurrencyController::currencyAmount(); }

  Context ctx;
  CollectableManager* manager = nullptr;
  CollectablePool* pools[kCollectableTypeCount] = {};
  UI::CurrencyController* currency = nullptr;
  GameObject* player = nullptr;
  CharacterController* controller = nullptr;
  PlayerCarrySave* save = nullptr;
  PlayerCarrier* carrier = nullptr;
  PlayerController* playerController = nullptr;
  Player::Collision_Handler::PlayerCollisionHandler* collision = nullptr;
};

}  // namespace club
