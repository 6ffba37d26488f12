/*
 * Carries a purchase from the shop's click event to the area that offers the type, and keeps the
 * levels in save slots. Each area subscribes on creation and answers only for types in its own
 * dictionary, which the derived member fills at its start. The member's UpgradeWithKey then
 * normally calls OnUpgrade for the tour and queues its level change through AfterLevelStepDelay.
 * Loading uses LoadSlot for slot 0, then slot 1, and replays the designer actions of levels
 * already reached.
 */
#include "upgrades/Upgradable.h"

#include <algorithm>

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "levels/LevelController.h"
#include "levels/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Tween.h"
#include "platform/view/ParticleEffect.h"
#include "player/CameraController.h"
#include "player/InputHandler.h"
#include "upgrades/UpgradableSaveData.h"
#include "upgrades/UpgradeData.h"
#include "upgrades/UpgradeItem.h"

namespace {

CameraController* Rig() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  return gc ? dynamic_cast<CameraController*>(gc->cameraController.Get()) : nullptr;
}

void SetInput(bool on) {
  if (InputHandler* in = InputHandler::Instance()) in->isActive = on;
}

}  // namespace

NC_REGISTER(Upgradable, Component) {
  b.Field("upgradeActions", &Upgradable::upgradeActions);
  b.Field("upgrades", &Upgradable::upgrades);
  b.Field("upgradableSaveData", &Upgradable::upgradableSaveData);
  b.Field("upgradeData", &Upgradable::upgradeData);
  b.Field("upgradeParticle", &Upgradable::upgradeParticle);
  b.Validate([](const Component& c, const auto& error) {
    auto& u = static_cast<const Upgradable&>(c);
    if (!u.upgradableSaveData) error("upgradableSaveData", "no UpgradableSaveData: bought levels would be lost at every restart");
    const UpgradeData* data = u.upgradeData.Get();
    if (!data) error("upgradeData", "no UpgradeData: saved levels cannot be checked against their maxima");
    // Falls back to the scene's asset so the seat check below can still run when the reference is
    // unset.
    if (!data) data = UpgradeData::InScene(c.gameObject().scene());
    if (!data) return;
    for (UpgradeType t : u.OfferedTypes()) {
      const UpgradeInfo* info = data->Find(t);
      int32_t seats = u.SeatCount(t);
      // A price list of 6 levels over 4 seats is reported; a seat count of -1 marks a type that
      // opens none and is skipped.
      if (info && seats >= 0 && info->MaxLevel() > seats)
        error("sitPoints", std::string("the UpgradeData price list of ") + UpgradeTypeName(t) + " has " +
                               std::to_string(info->MaxLevel()) + " levels but there are only " + std::to_string(seats) +
                               " seats: a level past the last seat would be paid for and open nothing");
    }
  });
}

Event<bool>& Upgradable::isUpgradeShown() { return Ctx().Statics<Statics>().isUpgradeShown; }

void Upgradable::Awake() {
  upgrades.Clear();  // whatever content stored is discarded: the member fills it
  // The member fills the table and the saved slots at its start, the frame after its
  // building is shown: their room is made now, with the building (entries made and
  // dropped again, so nothing is offered before the member says so).
  const std::vector<UpgradeType> offered = OfferedTypes();
  for (UpgradeType t : offered) upgrades[t];
  upgrades.Clear();
  // Members keep up to three slots (the dance floor's third is not priced).
  if (UpgradableSaveData* save = upgradableSaveData.Get()) save->saveData.reserve(std::max<size_t>(offered.size(), 3));
  // The handler holds a Ref and not a bare pointer, so a click arriving after this component is
  // gone finds nothing and does nothing.
  Ref<Upgradable> self = this;
  UpgradeItem::OnUpgradeClicked().Subscribe([self](UpgradeType type) {
    if (Upgradable* u = self.Get()) u->CheckUpgrade(type);
  });
}

int32_t Upgradable::MaxLevelOf(UpgradeType type) const {
  const UpgradeData* data = upgradeData.Get();
  const UpgradeInfo* info = data ? data->Find(type) : nullptr;
  return info ? info->MaxLevel() : 0;
}

void Upgradable::CheckUpgrade(UpgradeType upgradeType) {
  // The dictionary is empty between Awake and the member's start, so a purchase heard in that time
  // is ignored.
  if (upgrades.ContainsKey(upgradeType)) UpgradeWithKey(upgradeType);
}

int32_t Upgradable::LevelOf(UpgradeType type) const {
  // Find is used instead of the index operator, which would add the type and make the area appear
  // to offer it.
  const int32_t* l = upgrades.Find(type);
  return l ? *l : -1;
}

LevelManager* Upgradable::ActiveLevel() {
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  LevelController* lc = gc ? gc->levelController.Get() : nullptr;
  return lc ? lc->activeLevel.Get() : nullptr;
}

Upgradable* Upgradable::ForType(UpgradeType type) {
  LevelManager* level = ActiveLevel();
  const Ref<Upgradable>* r = level ? level->upgradableList.Find(type) : nullptr;
  return r ? r->Get() : nullptr;
}

// The tour's delayed call is not bound to this object: input must come back even if the
// area goes away in the meantime.
void Upgradable::OnUpgrade() {
  // Input goes off and the panel event is raised before the camera moves; the delayed call undoes
  // both after 2 s. The level step at 0.75 s therefore falls inside the tour.
  SetInput(false);
  isUpgradeShown().Raise(false);
  if (CameraController* cam = Rig()) cam->ActivateFocusCamera(transform());
  tween::DelayedCall(kTourSeconds, [] {
    // The camera is looked up again when the call comes due, as the one found at the start may no
    // longer exist.
    if (CameraController* cam = Rig()) cam->ActivateCamera(CameraController::CameraType::GameCamera, 0.75f);
    SetInput(true);
    isUpgradeShown().Raise(true);
  });
}

void Upgradable::ApplyUpgradeAction(int32_t index, int32_t level) {
  for (size_t i = 0; i < upgradeActions.size(); ++i) {
    const UpgradeActions& a = upgradeActions[i];
    // Kind and level must both match exactly, so reaching level 3 does not run the entries of
    // levels 1 and 2; ReplayActions does that by calling once per level.
    if (a.index != index || a.level != level || a.upgradeEvent.empty()) continue;
    // Without a delay the objects change before this function returns, so on a replay they are
    // already set when loading ends.
    if (a.delay == 0) {
      a.Run();
    } else {
      UpgradeActions copy = a;  // the list may change before the call comes due
      // Tied to this component, unlike the tour's call: a pending action is dropped along with its
      // area.
      tween::DelayedCall(*this, a.delay, [copy] { copy.Run(); });
    }
  }
}

void Upgradable::ReplayActions(int32_t index, int32_t level) {
  // Level 3 runs levels 1, 2 and 3 in that order, so a later level can override what an earlier
  // one showed; level 0 runs nothing. Delayed entries wait out their delay again.
  for (int32_t l = 1; l <= level; ++l) ApplyUpgradeAction(index, l);
}

bool Upgradable::LoadSlot(size_t slot, int32_t& level) {
  UpgradableSaveData* save = upgradableSaveData.Get();
  if (!save) {
    Ctx().log().Error("Upgradable " + gameObject().Path() + ": no upgradableSaveData; its levels start from content and are not kept");
    return false;
  }
  std::vector<int32_t>& list = save->saveData;
  // No entry yet: the content's level becomes the first stored value, and false tells the caller
  // that nothing was restored.
  if (list.size() < slot + 1) {
    list.resize(slot);  // slots are loaded in order, so this only ever appends
    list.push_back(level);
    return false;
  }
  level = list[slot];
  UpgradeType type;
  // A slot without a priced type has no maximum to compare with, so its value is taken as stored.
  if (!SlotType(slot, type)) return true;
  const UpgradeData* data = upgradeData.Get();
  const UpgradeInfo* info = data ? data->Find(type) : nullptr;
  // -1 means no price entry was found; the upper limit is then not applied, but negative levels
  // are still raised to 0.
  int32_t max = info ? info->MaxLevel() : -1;
  // With a maximum of 5, a saved 7 becomes 5 and a saved -2 becomes 0.
  if (level < 0 || (max >= 0 && level > max)) {
    int32_t clamped = level < 0 ? 0 : max;
    Ctx().log().Error("UpgradableSaveData " + gameObject().Path() + ": saved level " + std::to_string(level) + " of " +
                      UpgradeTypeName(type) + " is outside 0.." + std::to_string(max) + "; it is clamped to " +
                      std::to_string(clamped));
    level = clamped;
    // The list is corrected too, so it agrees with the level in use; it is written out only with
    // the next Save.
    upgradableSaveData->saveData[slot] = clamped;
  }
  return true;
}

void Upgradable::WriteSlots(int32_t level0, int32_t level1) {
  UpgradableSaveData* save = upgradableSaveData.Get();
  if (!save) return;
  // Grows a short list only; a list of three keeps its size and its third value.
  if (save->saveData.size() < 2) save->saveData.resize(2);
  save->saveData[0] = level0;
  save->saveData[1] = level1;
  save->Save();
}

void Upgradable::PlayParticle() {
  if (ParticleEffect* p = upgradeParticle.Get()) p->Play();
}

void Upgradable::PlayParticleAt(const Vec3& position) {
  if (ParticleEffect* p = upgradeParticle.Get()) {
    // The effect has to be moved before it plays, and it stays at that position afterwards.
    p->transform().SetPosition(position);
    p->Play();
  }
}

// Bound to this component, because the members' steps capture `this` and must not run once it is
// gone.
void Upgradable::AfterLevelStepDelay(std::function<void()> step) { tween::DelayedCall(*this, kLevelStepDelay, std::move(step)); }
