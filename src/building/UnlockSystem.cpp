#include "building/UnlockSystem.h"

#include <set>

#include "building/BuildableArea.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/schedule/Tween.h"
#include "player/CameraController.h"
#include "player/InputHandler.h"
#include "upgrades/UpgradeArea.h"

namespace {

// Where pads of the same club live: the topmost object above the unlock system (a
// template's root for a template, the scene root otherwise).
const Transform& ClubRoot(const Component& c) {
  const Transform* t = &c.transform();
  Scene& s = c.gameObject().scene();
  while (t->parent() && t->parent() != &s.templatesRoot() && t->parent() != &s.assetsRoot()) t = t->parent();
  return *t;
}

CameraController* Rig() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  return gc ? dynamic_cast<CameraController*>(gc->cameraController.Get()) : nullptr;
}

void SetInput(bool on) {
  if (InputHandler* in = InputHandler::Instance()) in->isActive = on;
}

void BackToGame() {
  if (CameraController* cam = Rig()) cam->ActivateCamera(CameraController::CameraType::GameCamera, -1);
  SetInput(true);
}

}  // namespace

NC_REGISTER(UnlockSystem, Component) {
  b.Field("unlockOrder", &UnlockSystem::unlockOrder);
  b.Field("drinkUpgrade", &UnlockSystem::drinkUpgrade);
  b.Validate([](const Component& c, const auto& error) {
    auto& u = static_cast<const UnlockSystem&>(c);
    std::set<const BuildableArea*> listed;
    for (size_t i = 0; i < u.unlockOrder.size(); ++i) {
      const BuildableArea* a = u.unlockOrder[i].Get();
      if (!a) error("unlockOrder/" + std::to_string(i), "an empty place in the unlock order stops it there");
      else if (!listed.insert(a).second)
        error("unlockOrder/" + std::to_string(i), "the pad " + a->gameObject().Path() + " is listed twice");
    }
    for (BuildableArea* a : ClubRoot(u).gameObject().GetComponentsInChildren<BuildableArea>(true))
      if (!listed.count(a))
        error("unlockOrder", "the pad " + a->gameObject().Path() + " is not in the unlock order, so it never opens");
  });
}

int32_t& UnlockSystem::unlockIndex() { return Ctx().Statics<Statics>().unlockIndex; }
Event<>& UnlockSystem::OnUnlock() { return Ctx().Statics<Statics>().OnUnlock; }
UnlockSystem* UnlockSystem::Current() { return Ctx().Statics<Statics>().current.Get(); }

void UnlockSystem::Awake() {
  Ctx().Statics<Statics>().current = this;
  for (const Ref<BuildableArea>& pad : unlockOrder)
    if (BuildableArea* a = pad.Get()) a->gameObject().SetActive(false);
  Unlock();
  // Lasts as long as the program; a handler that outlives this system does nothing.
  Ref<UnlockSystem> self = this;
  BuildableArea::OnCreateBuilding().Subscribe([self] {
    if (UnlockSystem* u = self.Get()) u->Unlock();
  });
}

// The rows of every pad's price, so that opening a pad later makes no objects. Made after
// everything the load makes (objects made at load keep the places, and so the looks, they
// had), one pad a frame from the first, so that the first frame carries no extra work.
void UnlockSystem::Start() { _nextBoard = 0; }

void UnlockSystem::Update() {
  if (_nextBoard >= unlockOrder.size()) return;
  if (BuildableArea* a = unlockOrder[_nextBoard].Get()) a->PrepareBoard();
  ++_nextBoard;
}

void UnlockSystem::Unlock() {
  int32_t& index = unlockIndex();
  ++index;
  if (index < 0 || size_t(index) >= unlockOrder.size()) return;
  OnUnlock().Raise();
  Ref<BuildableArea> pad = unlockOrder[size_t(index)];
  if (BuildableArea* a = pad.Get()) a->gameObject().SetActive(true);
  if (index > 3) CameraTour(pad);
}

// Three independent delayed calls on game time; a tour that overlaps another simply
// wins the last focus. Nothing here is cancelled: each step re-reads what still exists.
void UnlockSystem::CameraTour(Ref<BuildableArea> pad) {
  Ref<UpgradeArea> station = drinkUpgrade;
  tween::DelayedCall(2.f, [pad, station] {
    SetInput(false);
    CameraController* cam = Rig();
    if (BuildableArea* a = pad.Get(); a && cam) cam->ActivateFocusCamera(a->transform());
    tween::DelayedCall(2.f, [station] {
      UpgradeArea* s = station.Get();
      if (unlockIndex() == 5 && s) {
        s->PlayParticle();
        if (CameraController* c = Rig()) c->ActivateFocusCamera2(s->transform());
        tween::DelayedCall(2.f, [] { BackToGame(); });
      } else {
        BackToGame();
      }
    });
  });
}

BuildableArea* UnlockSystem::OpenPad() const {
  int32_t i = unlockIndex();
  if (i < 0 || size_t(i) >= unlockOrder.size()) return nullptr;
  return unlockOrder[size_t(i)].Get();
}

bool UnlockSystem::OpenPadPosition(Vec3& position) const {
  BuildableArea* a = OpenPad();
  if (!a) return false;
  position = a->transform().position();
  return true;
}
