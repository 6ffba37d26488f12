#include "upgrades/UpgradeArea.h"

#include <set>

#include "levels/LevelManager.h"
#include "platform/base/Time.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/schedule/Tween.h"
#include "platform/view/ParticleEffect.h"
#include "upgrades/Upgradable.h"
#include "upgrades/UpgradeData.h"

namespace {

// Every object tree content can hold: the scene's roots and, while content is being
// checked (the scene is built under the hidden root then), the trees under it.
std::vector<GameObject*> ContentRoots(Scene& scene) {
  std::vector<GameObject*> out = scene.roots();
  for (Transform* t : scene.templatesRoot().children()) out.push_back(&t->gameObject());
  return out;
}

GameObject& TopOf(const Component& c) {
  Scene& s = c.gameObject().scene();
  const Transform* t = &c.transform();
  while (t->parent() && t->parent() != &s.templatesRoot() && t->parent() != &s.assetsRoot()) t = t->parent();
  return t->gameObject();
}

// The club-wide content rules of a station: every type has a price entry and an area in
// a level's list that offers it, and no two stations of one club share a page id (the
// second one's page could never be opened).
void CheckAgainstClub(const UpgradeArea& station, const std::function<void(const std::string&, const std::string&)>& error) {
  if (station.upgradeTypes.empty()) return;  // a template waiting for its types
  Scene& scene = station.gameObject().scene();
  std::vector<LevelManager*> levels;
  for (GameObject* root : ContentRoots(scene))
    for (LevelManager* l : root->GetComponentsInChildren<LevelManager>(true)) levels.push_back(l);
  for (UpgradeArea* a : TopOf(station).GetComponentsInChildren<UpgradeArea>(true)) {
    if (a == &station) break;
    if (a->id == station.id)
      error("id", "the station " + a->gameObject().Path() + " already uses page id " + std::to_string(station.id) +
                      ", so this station's page never opens");
  }
  const UpgradeData* data = UpgradeData::InScene(scene);
  std::set<UpgradeType> seen;
  for (size_t i = 0; i < station.upgradeTypes.size(); ++i) {
    UpgradeType t = station.upgradeTypes[i];
    std::string at = "upgradeTypes/" + std::to_string(i);
    if (!seen.insert(t).second) error(at, std::string(UpgradeTypeName(t)) + " is listed twice on this station");
    if (!data) error(at, "there is no UpgradeData asset, so nothing can be priced");
    else if (!data->Find(t)) error(at, std::string("UpgradeData has no price entry for ") + UpgradeTypeName(t));
    const Upgradable* offer = nullptr;
    for (LevelManager* l : levels)
      if (const Ref<Upgradable>* r = l->upgradableList.Find(t)) offer = r->Get();
    if (!offer) {
      error(at, std::string("no level lists an upgradable area for ") + UpgradeTypeName(t) + " in its upgradableList");
      continue;
    }
    std::vector<UpgradeType> offered = offer->OfferedTypes();
    if (std::find(offered.begin(), offered.end(), t) == offered.end())
      error(at, std::string("no component offers ") + UpgradeTypeName(t) + ": " + offer->gameObject().Path() +
                    " is listed for it but does not");
  }
}

}  // namespace

NC_REGISTER(UpgradeArea, Component) {
  b.Priority(100);  // after every upgradable area, so their levels are loaded first
  b.Field("id", &UpgradeArea::id);
  b.Field("upgradeTypes", &UpgradeArea::upgradeTypes);
  b.Field("particleSystem", &UpgradeArea::particleSystem);
  b.Validate([](const Component& c, const auto& error) {
    auto& a = static_cast<const UpgradeArea&>(c);
    CheckAgainstClub(a, error);
  });
}

Event<const std::vector<UpgradeType>&, int32_t>& UpgradeArea::OnAreaCreated() {
  return Ctx().Statics<Statics>().OnAreaCreated;
}
Event<bool, int32_t>& UpgradeArea::OnPanelStateChanged() { return Ctx().Statics<Statics>().OnPanelStateChanged; }

void UpgradeArea::Awake() { WatchCountdown(); }

void UpgradeArea::Start() {
  tween::DelayedCall(*this, kAnnounceDelay, [this] { OnAreaCreated().Raise(upgradeTypes, id); }, tween::TimeBase::Unscaled);
}

void UpgradeArea::Update() {
  if (!_isActive || _time <= 0) return;
  _time -= Ctx().time().deltaTime;
  WatchCountdown();
  if (_time <= 0) OnPanelStateChanged().Raise(true, id);
}

void UpgradeArea::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  _isActive = true;
  _time = kStandSeconds;
  WatchCountdown();
}

void UpgradeArea::OnTriggerExit(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  OnPanelStateChanged().Raise(false, id);
  _isActive = false;
  WatchCountdown();
}

void UpgradeArea::PlayParticle() {
  if (ParticleEffect* p = particleSystem.Get()) p->Play();
}
