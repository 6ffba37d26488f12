// A club built in code for the pay-pad tests: save manager, item pools, the money
// counter, the player with its carrier, a row of pads in an unlock order, the camera rig
// and input switch (for the tours) and the navigation baker. Shared with the bar tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "building/BuildableArea.h"
#include "building/BuildableAreaSave.h"
#include "building/DefaultActivator.h"
#include "building/NavigationBaker.h"
#include "collectables/PlayerCarrySave.h"
#include "platform/navigation/NavMeshSurface.h"
#include "building/UnlockSystem.h"
#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectablePool.h"
#include "collectables/PlayerCarrier.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/view/Renderer.h"
#include "platform/stores/SaveStore.h"
#include "platform/core/Scene.h"
#include "platform/stores/Stores.h"
#include "platform/view/VirtualCamera.h"
#include "player/CameraController.h"
#include "player/InputHandler.h"
#include "player/PlayerReferenceHandler.h"
#include "save/SaveManager.h"
#include "ui/CurrencyController.h"
#include "ui/GenericInGameResourceUI.h"
#include "ui/InGameResourceItem.h"

namespace padclub {

// The loops below cast 0 to 5 to CollectableType, giving each kind a template, a pool and an icon.
// It also sizes `pools`.
inline constexpr int kKinds = 6;

// With no arguments there are no pads, which is enough for the bar tests. `Options({Money(5),
// Money(3)})` gives two pads, costing 5 and 3.
struct Options {
  Options(std::vector<std::vector<BuildableArea::RequestedItem>> p = {}, std::string save = ":memory:",
          bool withStation = true, std::function<void(Context&)> before = {})
      : prices(std::move(p)), savePath(std::move(save)), station(withStation), beforeLoad(std::move(before)) {}
  std::vector<std::vector<BuildableArea::RequestedItem>> prices;  // one per pad, in order
  std::string savePath = ":memory:";
  bool station = true;  // a drink upgrade station for the sixth pad's tour
  // Called once the context exists and its log is being captured, but before any object is made.
  // An empty function is skipped.
  std::function<void(Context&)> beforeLoad;
};

inline std::vector<BuildableArea::RequestedItem> Money(int32_t n) {
  return {BuildableArea::RequestedItem{CollectableType::Money, n}};
}

// The event handlers subscribed in the constructor hold `this`, so a Club has to stay where it was
// built: do not copy or move it.
struct Club {
  explicit Club(Options o) : ctx(ContextFor(o.savePath)) {
    // Capture starts first so that messages logged by `beforeLoad` are kept as well.
    ctx.log().StartCapture();
    if (o.beforeLoad) o.beforeLoad(ctx);
    Scene& s = ctx.scene();
    // Components are added first and have their references set afterwards, so all the wiring stays
    // inside the batch. The first frame runs only after EndBatch.
    s.BeginBatch();
    s.CreateObject("SaveManager").AddComponent<Save::SaveManager>();
    GameObject& managerObj = s.CreateObject("CollectableManager");
    manager = &managerObj.AddComponent<CollectableManager>();
    for (int k = 0; k < kKinds; ++k) {
      auto type = CollectableType(k);
      // Made under the templates root, not among the club's own objects; the manager and the pool
      // both refer to this one template.
      GameObject& t = s.CreateObject("Item" + std::to_string(k), &s.templatesRoot());
      t.tag = "Collectable";
      t.layer = 9;
      t.AddComponent<Renderer>().size = Vec3(0.5f, 0.4f, 0.6f);
      auto& col = t.AddComponent<BoxCollider>();
      col.isTrigger = true;
      // Money uses the derived Gold. Both branches bind as a Collectable, so the rest of the loop
      // treats all kinds alike.
      Collectable& c = type == CollectableType::Money ? t.AddComponent<Gold>() : t.AddComponent<Collectable>();
      c.collectableType = type;
      c.collider = &col;
      manager->collectablePrefabs[type] = &t;
      GameObject& poolObj = s.CreateObject("Pool" + std::to_string(k), &managerObj.transform());
      auto& pool = poolObj.AddComponent<CollectablePool>();
      pool.poolObject = &c;
      pool.poolParent = &poolObj.transform();
      manager->collectablePools[type] = &pool;
      // The same pool again, by plain index, for tests that want to look into it.
      pools[k] = &pool;
    }
    s.CreateObject("MoneyCounter").AddComponent<UI::CurrencyController>();

    player = &s.CreateObject("Player");
    player->tag = "Player";
    player->layer = 8;
    playerCollider = &player->AddComponent<BoxCollider>();
    auto& carrySave = player->AddComponent<PlayerCarrySave>();
    carrier = &player->AddComponent<PlayerCarrier>();
    carrier->playerCarrySave = &carrySave;
    player->AddComponent<PlayerReferenceHandler>().playerCarrier = carrier;

    // Game manager, camera rig and input switch: what the camera tour talks to.
    GameObject& gmObj = s.CreateObject("GameManager");
    auto& gm = gmObj.AddComponent<GameManager>();
    GameObject& gpObj = s.CreateObject("Gameplay");
    auto& gp = gpObj.AddComponent<GameplayController>();
    gm.gameplayController = &gp;
    GameObject& rig = s.CreateObject("Rig");
    camera = &rig.AddComponent<CameraController>();
    camera->gameCamera = &s.CreateObject("GameCam", &rig.transform()).AddComponent<VirtualCamera>();
    camera->focusCamera = &s.CreateObject("FocusCam", &rig.transform()).AddComponent<VirtualCamera>();
    camera->focusCamera2 = &s.CreateObject("FocusCam2", &rig.transform()).AddComponent<VirtualCamera>();
    camera->activeCameraType = CameraController::CameraType::GameCamera;
    gp.cameraController = camera;
    input = &s.CreateObject("Input").AddComponent<InputHandler>();

    // A floor under the pads, so building an area rebuilds a real navigation mesh.
    s.CreateObject("Floor").AddComponent<NavMeshSurface>().size = Vec3(60, 0, 60);
    baker = &s.CreateObject("NavigationBaker").AddComponent<NavigationBaker>();
    // Stays null when the option is off, hence the checks here and where the unlock system is
    // given its upgrade.
    if (o.station) station = &s.CreateObject("DrinkStation").transform();
    if (station) station->localPosition = Vec3(-5, 0, -5);

    // The indicator's row template.
    GameObject& row = s.CreateObject("Row", &s.templatesRoot());
    row.AddComponent<RectTransform>();
    // One template shared by the indicators of all pads.
    auto& rowItem = row.AddComponent<InGameResourceItem>();

    GameObject& pads = s.CreateObject("Pads");
    for (size_t i = 0; i < o.prices.size(); ++i) {
      // Made inactive, and nothing in this constructor activates it directly. Pads stand 4 apart
      // along x: pad 2 is at x = 8.
      GameObject& pad = s.CreateObject("Pad" + std::to_string(i), &pads.transform(), false);
      pad.transform().localPosition = Vec3(float(i) * 4, 0, 0);
      auto& save = pad.AddComponent<BuildableAreaSave>();
      save.requestedItems = o.prices[i];
      auto& area = pad.AddComponent<BuildableArea>();
      area.buildableAreaSave = &save;
      area.quad = &s.CreateObject("Quad", &pad.transform()).transform();
      area.collectYCurve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}});
      area.collectScaleCurve = AnimationCurve::Linear(0, 0, 1, 1);
      area.targetOpenScaleDuration = 0.3f;
      GameObject& ui = s.CreateObject("Indicator", &pad.transform());
      auto& res = ui.AddComponent<GenericInGameResourceUI>();
      res.layout = &s.CreateObject("Layout", &ui.transform()).AddComponent<RectTransform>();
      res.itemTemplate = &rowItem;
      for (int k = 0; k < kKinds; ++k) res.inGameResourceItems[CollectableType(k)] = "icon" + std::to_string(k);
      area.inGameResourceUI = &res;
      GameObject& building = s.CreateObject("Building", &pad.transform(), false);
      building.transform().localScale = Vec3(2, 2, 2);
      auto& act = building.AddComponent<DefaultActivator>();
      // Each handler keeps its own copy of the pad's number, so `activated` lists the buildings in
      // the order they came up.
      size_t index = i;
      act.events.Subscribe([this, index] { activated.push_back(int(index)); });
      area.targetBuilding = &building;
      padObjects.push_back(&pad);
      // `this->` is needed because the local object `pads` hides the member of the same name.
      this->pads.push_back(&area);
      buildings.push_back(&building);
    }
    GameObject& us = s.CreateObject("UnlockSystem");
    unlock = &us.AddComponent<UnlockSystem>();
    // Keeps the order of the prices, so a pad's index is also its place in the unlock order.
    for (auto* a : this->pads) unlock->unlockOrder.push_back(a);
    if (station) unlock->drinkUpgrade = station;
    // Subscribed before EndBatch and the first frame, so an unlock raised during either is
    // recorded too.
    UnlockSystem::OnUnlock().Subscribe([this] { unlocks.push_back(UnlockSystem::unlockIndex()); });
    s.EndBatch();
    // Tests start from a club that has already run one frame.
    Frame();
  }

  // Static because it runs in the initialiser list, before any member exists.
  static ContextOptions ContextFor(const std::string& savePath) {
    ContextOptions c;
    c.savePath = savePath;
    c.logToStderr = false;
    return c;
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) ctx.RunFrame(1 / 60.f);
  }
  // Adding a half rounds to the nearest frame: 0.45 s is 27 frames. Plain truncation would drop
  // one whenever the product fell just short of a whole number.
  void Seconds(float s) { Frame(int(s * 60.f + 0.5f)); }

  // A reference to the counter's own amount, not a copy: tests set the player's money by assigning
  // to it.
  int32_t& balance() { return UI::CurrencyController::currencyAmount(); }
  // Calls the pad's trigger directly with the player's collider. The player is not moved, so the
  // visit lasts until StepOff is called.
  void StepOn(size_t pad) { pads[pad]->TriggerEnter(*playerCollider); }
  void StepOff(size_t pad) { pads[pad]->TriggerExit(*playerCollider); }
  // Stands on `pad` until it is built or nothing more is taken for `patience` seconds.
  void PayFully(size_t pad, float patience = 0.5f) {
    StepOn(pad);
    // `idle` counts frames in a row with an unchanged price, and any payment sets it back to 0.
    // The default patience of 0.5 s gives up after 30 such frames.
    int idle = 0, last = pads[pad]->RemainingPrice();
    while (!pads[pad]->isCreated() && idle < int(patience * 60)) {
      Frame();
      int now = pads[pad]->RemainingPrice();
      idle = now == last ? idle + 1 : 0;
      last = now;
    }
  }
  // Gives -1 when the pad has no indicator or no row for this kind, so a missing row differs from
  // one showing 0.
  int IndicatorCount(size_t pad, CollectableType type) {
    auto* res = pads[pad]->inGameResourceUI.Get();
    auto* row = res ? res->items().Find(type) : nullptr;
    return row && row->Get() ? row->Get()->count : -1;
  }

  Context ctx;
  // The pointers from here on refer to objects in the context's scene and own nothing; they are of
  // use only while those objects exist.
  CollectableManager* manager = nullptr;
  CollectablePool* pools[kKinds] = {};
  GameObject* player = nullptr;
  BoxCollider* playerCollider = nullptr;
  PlayerCarrier* carrier = nullptr;
  CameraController* camera = nullptr;
  InputHandler* input = nullptr;
  NavigationBaker* baker = nullptr;
  Transform* station = nullptr;
  UnlockSystem* unlock = nullptr;
  // This list and the next two are filled together, so one index means the same pad in all three.
  std::vector<GameObject*> padObjects;
  std::vector<BuildableArea*> pads;
  std::vector<GameObject*> buildings;
  std::vector<int> activated;  // building activations, by pad index
  std::vector<int> unlocks;    // unlockIndex at each OnUnlock
};

}  // namespace padclub
