/*
 * Times how long the player stays in a zone and raises events at set moments. OnTriggerEnter
 * resets the timer and stop index, Update compares them with TimeStops, and OnTriggerExit raises
 * OnDeactivate. In a building zone CheckItems must also succeed before a stop counts: it collects
 * the requested items, then CreateBuilding reveals the target and destroys the zone. Tinting runs
 * alongside and uses the renderer's present colour as its state.
 */
#include "building/PlayerActivatedObject.h"

#include "building/ItemFlight.h"
#include "collectables/Collectable.h"
#include "collectables/PlayerCarrier.h"
#include "platform/physics/Collider.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/view/Renderer.h"
#include "platform/core/Scene.h"
#include "platform/base/Time.h"
#include "platform/schedule/Tween.h"
#include "player/PlayerReferenceHandler.h"

NC_REGISTER(PlayerActivatedObject, Component) {
  b.Field("shouldBuild", &PlayerActivatedObject::shouldBuild);
  b.Field("shouldChangeColor", &PlayerActivatedObject::shouldChangeColor);
  b.Field("TimeStops", &PlayerActivatedObject::TimeStops);
  b.Field("requestedItems", &PlayerActivatedObject::requestedItems);
  b.Field("targetBuilding", &PlayerActivatedObject::targetBuilding);
  b.Field("targetOpenScaleDuration", &PlayerActivatedObject::targetOpenScaleDuration);
  b.Field("collectYCurve", &PlayerActivatedObject::collectYCurve);
  b.Field("collectScaleCurve", &PlayerActivatedObject::collectScaleCurve);
  b.Field("targetOpenScaleCurve", &PlayerActivatedObject::targetOpenScaleCurve);
  b.Field("objectRenderer", &PlayerActivatedObject::objectRenderer);
  b.Field("shouldChangeColorOnDeactivation", &PlayerActivatedObject::shouldChangeColorOnDeactivation);
  b.Field("shouldChangeColorOnEnter", &PlayerActivatedObject::shouldChangeColorOnEnter);
  b.Field("deactiveColor", &PlayerActivatedObject::deactiveColor);
  b.Field("enterColor", &PlayerActivatedObject::enterColor);
  b.Validate([](const Component& c, const auto& error) {
    auto& z = static_cast<const PlayerActivatedObject&>(c);
    if (z.shouldChangeColor && !z.objectRenderer) error("objectRenderer", "the zone tints a renderer but has none");
    if (!z.shouldBuild) return;
    if (!z.targetBuilding) error("targetBuilding", "the zone builds but has no building to reveal");
    if (z.collectYCurve.length() < 2)
      error("collectYCurve", "the flight curve needs at least two keys (key 1 is the peak)");
  });
}

// Compares squared distance over the four channels, so tiny rounding still matches: one channel
// off by 0.000001 gives 1e-12 and is equal, off by 0.001 gives 1e-6 and is not.
bool PlayerActivatedObject::SameColor(const Color& a, const Color& b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

Color PlayerActivatedObject::CurrentColor() const {
  Renderer* r = objectRenderer.Get();
  return r ? r->materialColor() : _originalColor;
}

void PlayerActivatedObject::SetColor(const Color& c) {
  if (Renderer* r = objectRenderer.Get()) r->SetMaterialColor(c);
}

void PlayerActivatedObject::Start() {
  if (!shouldChangeColor) return;
  // Every renderer holds its own colour here, so tinting touches this zone only.
  _originalColor = CurrentColor();
  // Comes after the original colour is stored, because Update puts that colour back at a time
  // stop. A player who entered before Start keeps the present colour.
  if (!_isPlayerIn) SetColor(deactiveColor);
}

void PlayerActivatedObject::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  auto* ref = other.gameObject().GetComponent<PlayerReferenceHandler>();
  _playerCarrier = ref ? ref->playerCarrier : Ref<PlayerCarrier>();
  _playerStayInTimer = 0;
  _isPlayerIn = true;
  // Each visit starts again at stop 0, so OnActivate can be raised once per visit.
  _timeStopIndex = 0;
  if (shouldChangeColor && shouldChangeColorOnEnter && SameColor(CurrentColor(), deactiveColor)) SetColor(enterColor);
}

void PlayerActivatedObject::OnTriggerExit(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  _isPlayerIn = false;
  // Raised on every exit, even if no stop was reached, so listeners must cope with a deactivation
  // that had no activation before it.
  OnDeactivate.Raise();
  if (!shouldChangeColor) return;
  // With the flag off only the enter tint is undone; a zone that reached a stop keeps its original
  // colour.
  if (shouldChangeColorOnDeactivation || SameColor(CurrentColor(), enterColor)) SetColor(deactiveColor);
}

void PlayerActivatedObject::Update() {
  if (!_isPlayerIn) return;
  _playerStayInTimer += Ctx().time().deltaTime;
  // Stops count from entry, not from each other: 1 and 2.5 fire 1 s and 2.5 s after it. At most
  // one fires per frame.
  if (size_t(_timeStopIndex) >= TimeStops.size() || _playerStayInTimer < TimeStops[size_t(_timeStopIndex)]) return;
  // A failed check leaves the index alone, so the same stop is tried again next frame while the
  // timer runs on.
  if (shouldBuild && !CheckItems()) return;
  if (_timeStopIndex == 0) OnActivate.Raise();
  Ctx().log().Info("Time Stop HIT!");
  OnTimeStopHit.Raise(_timeStopIndex);
  ++_timeStopIndex;
  if (shouldChangeColor) SetColor(_originalColor);
}

// Takes at most one item per call and returns false even when it was the last. A single line
// needing 2 gives false at 1 left, false at 0 left, and on the third call is erased, builds and
// gives true. An empty list builds at once.
bool PlayerActivatedObject::CheckItems() {
  Ctx().log().Info("Checking Items");
  if (_built) return true;
  PlayerCarrier* carrier = _playerCarrier.Get();
  for (int i = int(requestedItems.size()) - 1; i >= 0; --i) {
    auto& e = requestedItems[size_t(i)];
    if (e.needed <= 0) {
      requestedItems.erase(requestedItems.begin() + i);
      continue;
    }
    if (!carrier) continue;
    bool isNull = true;
    Collectable* item = carrier->RemoveCollectable(e.collectableType, isNull);
    if (isNull || !item) continue;
    --e.needed;
    FlyIn(*item);
    return false;
  }
  if (!requestedItems.empty()) return false;
  CreateBuilding();
  return true;
}

void PlayerActivatedObject::FlyIn(Collectable& item) {
  // Measured after the re-parenting inside FlyInto would be the same: world pose is kept.
  float y0 = transform().InverseTransformPoint(item.transform().position()).y;
  item_flight::FlyInto(item, transform(), collectYCurve, collectScaleCurve, y0);
  // The item stays here, shrunk to nothing, and goes away with the zone.
}

void PlayerActivatedObject::CreateBuilding() {
  _built = true;
  if (GameObject* target = targetBuilding.Get()) {
    target->SetActive(true);
    Transform& t = target->transform();
    // Must come before the Destroy below, or a building parented to the zone would go with it. The
    // scale is read afterwards, as the move can change it.
    t.SetParent(transform().parent(), true);
    Vec3 s = t.localScale;
    t.localScale = s * 0.2f;
    Tween grow = tween::Scale(t, s, targetOpenScaleDuration);
    if (targetOpenScaleCurve.length() >= 2) grow.SetEase(targetOpenScaleCurve);
  }
  Ctx().scene().Destroy(gameObject());
}
