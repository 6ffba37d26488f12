/*
 * Keeps the player's money balance, shows it as text and stores it in preferences. Carrier,
 * trigger and upgrade events change the balance at once, while AddMoney and AddMoney3D first fly
 * pooled icons to the counter and credit on landing. The balance lives in context-wide statics
 * rather than in the component, so a landing callback can still credit it after the counter is
 * destroyed. Start must load the stored amount before any change is applied, because loading
 * overwrites the shared value.
 */
#include "ui/CurrencyController.h"

#include <algorithm>

#include <string>

#include "collectables/ObjectPool.h"
#include "collectables/PlayerCarrier.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/view/Camera.h"
#include "platform/view/CameraBrain.h"
#include "platform/ui/Canvas.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/input/Input.h"
#include "platform/view/ParticleEffect.h"
#include "platform/stores/Preferences.h"
#include "platform/base/Random.h"
#include "platform/ui/RectTransform.h"
#include "platform/schedule/Sequence.h"
#include "platform/stores/Stores.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "player/CameraController.h"
#include "player/PlayerCollisionHandler.h"
#include "ui/MoneyCounterIcon.h"
#include "upgrades/UpgradeItem.h"

namespace UI {

NC_RECORD_DEFINE(MoveData) {
  b.Field("spawnRange", &MoveData::spawnRange);
  b.Field("spawnDuration", &MoveData::spawnDuration);
  // The key has to match the spelling used in content, so renaming it means changing the content
  // too.
  b.Field("UIMoveDurtaion", &MoveData::UIMoveDurtaion);
  b.Field("scaleDuration", &MoveData::scaleDuration);
}

namespace {
struct CurrencyStatics {
  int32_t currencyAmount = 0;
};
}  // namespace

NC_REGISTER(CurrencyController, Component) {
  b.Field("currencyImage", &CurrencyController::currencyImage);
  b.Field("currencyText", &CurrencyController::currencyText);
  b.Field("moneyPool", &CurrencyController::moneyPool);
  b.Field("scaleEase", &CurrencyController::scaleEase);
  b.Field("moneyFinishedParticle", &CurrencyController::moneyFinishedParticle);
  b.Field("moveData2D", &CurrencyController::moveData2D);
  b.Field("moveData3D", &CurrencyController::moveData3D);
}

// Returns a reference, so callers assign through it; such a write skips the clamp, the text and
// the store.
int32_t& CurrencyController::currencyAmount() { return Ctx().Statics<CurrencyStatics>().currencyAmount; }

void CurrencyController::AddToBalance(int64_t delta) {
  // The stored key stays a 32-bit integer for old saves: the balance stops at its ends
  // instead of wrapping into a negative number.
  int64_t next = int64_t(currencyAmount()) + delta;
  // The sum is made in 64 bits first: 2147483600 + 100 is 2147483700, which is cut to 2147483647.
  // The lower end is INT32_MIN, not zero.
  currencyAmount() = int32_t(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
}

void CurrencyController::Start() {
  _canvas = Ui::FindCanvas(gameObject());
  _rectTransform = GetComponent<RectTransform>();
  GameManager* gm = GameManager::Instance();
  GameplayController* gc = gm ? gm->gameplayController.Get() : nullptr;
  auto* cams = gc ? gc->cameraController.Get() : nullptr;
  CameraBrain* brain = cams ? cams->brain.Get() : nullptr;
  // Prefers the camera the gameplay brain renders through; if any link in that chain is missing,
  // the main camera is used.
  _camera = brain ? brain->outputCamera() : Camera::main();
  currencyAmount() = Ctx().stores().preferences().GetInt(kMoneyKey, 0);
  if (Text* t = currencyText.Get()) t->text = std::to_string(currencyAmount());
  // A second Start reloads the balance but must not subscribe again, or each payment would be
  // counted twice.
  if (_subscribed) return;
  _subscribed = true;
  Ref<CurrencyController> self = this;
  PlayerCarrier::OnMoneyCollected().Subscribe([self](int32_t a) {
    if (auto* c = self.Get()) c->EarnMoney(a);
  });
  PlayerCarrier::OnMoneySpend().Subscribe([self](int32_t a) {
    if (auto* c = self.Get()) c->SpendMoney(a);
  });
  // This event carries no amount; each raise is worth one unit.
  Player::Collision_Handler::CollectableTriggerEnter::OnMoneyCollected().Subscribe([self] {
    if (auto* c = self.Get()) c->AddMoneyNoAnim();
  });
  UpgradeItem::OnMoneySpend().Subscribe([self](int32_t a) {
    if (auto* c = self.Get()) c->SpendMoney(a);
  });
}

void CurrencyController::Update() {
  if (Ctx().input().GetKeyDown(Input::Key::V)) AddMoney3D(Vec3(0), 10);
}

// Writes the shared balance once more, which includes credits made without passing through
// UpdateMoneyText.
void CurrencyController::OnDestroy() { Ctx().stores().preferences().SetInt(kMoneyKey, currencyAmount()); }

void CurrencyController::PlayParticle() {
  if (ParticleEffect* p = moneyFinishedParticle.Get()) p->Play();
}

void CurrencyController::EarnMoney(int32_t amount) {
  PlayParticle();
  AddToBalance(amount);
  UpdateMoneyText();
}

void CurrencyController::SpendMoney(int32_t amount) {
  // Widened before negating, since the negative of INT32_MIN does not fit in 32 bits.
  AddToBalance(-int64_t(amount));
  UpdateMoneyText();
}

void CurrencyController::AddMoneyNoAnim() {
  PlayParticle();
  AddToBalance(1);
  UpdateMoneyText();
}

void CurrencyController::UpdateMoneyText() {
  if (Text* t = currencyText.Get()) t->text = std::to_string(currencyAmount());
  // Stored on each refresh, even when no text is assigned, so the saved amount keeps up with what
  // is shown.
  Ctx().stores().preferences().SetInt(kMoneyKey, currencyAmount());
}

Vec2 CurrencyController::LocalStartPoint(const Vec3& world) const {
  Camera* cam = _camera.Get();
  RectTransform* rect = _rectTransform.Get();
  // Zero is also the point where icons land, so without a camera or rectangle they start at the
  // counter itself.
  if (!cam || !rect) return Vec2(0);
  Vec3 screen = cam->WorldToScreenPoint(world);
  Canvas* canvas = _canvas.Get();
  // A screen-space canvas is converted without a camera; a canvas placed in the world needs the
  // one that views it.
  const Camera* canvasCamera = canvas && !canvas->isScreenSpace() ? cam : nullptr;
  Vec2 local(0);
  Ui::ScreenPointToLocalPointInRectangle(*rect, Vec2(screen.x, screen.y), canvasCamera, local);
  return local;
}

// The icons here are decoration: the whole count is credited once by a delayed call, however many
// icons the pool supplied. For 5 money and a pool that yields 3 icons, the balance still grows by
// 5.
void CurrencyController::AddMoney(const Vec3& worldPosition, int32_t count) {
  Vec2 start = LocalStartPoint(worldPosition);
  ObjectPool* pool = moneyPool.Get();
  for (int32_t i = 0; pool && i < count; ++i) {
    GameObject* icon = pool->GetObjectFromPool();
    if (!icon) break;
    Transform& t = icon->transform();
    t.SetParent(&transform(), false);
    // Positions are local to the counter, so the flight ends at local zero wherever the counter
    // sits on screen.
    t.localPosition = Vec3(start, 0);
    Vec2 burst = Ctx().random().InsideUnitCircle() * moveData2D.spawnRange;
    Ref<GameObject> ref = icon;
    Ref<ObjectPool> poolRef = pool;
    Sequence s = tween::NewSequence();
    s.Append(tween::LocalMove(t, Vec3(start + burst, 0), moveData2D.spawnDuration).SetEase(Ease::OutSine))
        .Append(tween::LocalMove(t, Vec3(0), moveData2D.UIMoveDurtaion).SetEase(Ease::InOutSine))
        .SetTarget(t)
        .OnComplete([ref, poolRef] {
          // The icon or its pool may be destroyed during the flight, so both are checked before
          // the return.
          if (ref && poolRef) poolRef->SendToPool(*ref, true);
        });
    // Runs beside the move sequence with its own duration; an ease curve without keys leaves the
    // tween's default ease in place.
    Tween scaleTween = tween::Scale(t, Vec3(0.3f), moveData2D.scaleDuration);
    if (!scaleEase.keys.empty()) scaleTween.SetEase(scaleEase);
  }
  Ref<CurrencyController> self = this;
  // The delay equals the two moves of the sequence added together: 0.3 out and 0.5 back credit the
  // money at 0.8 seconds, as the icons land.
  tween::DelayedCall(moveData2D.spawnDuration + moveData2D.UIMoveDurtaion, [self, count] {
    if (CurrencyController* c = self.Get()) {
      c->PlayParticle();
      AddToBalance(count);
      c->UpdateMoneyText();
    } else {
      AddToBalance(count);  // the counter is gone; the money is still the player's
    }
  });
}

// Unlike AddMoney, each icon carries one unit and credits it on its own landing, so the number
// climbs icon by icon.
void CurrencyController::AddMoney3D(const Vec3& worldPosition, int32_t count) {
  if (count <= 0) return;
  ObjectPool* pool = moneyPool.Get();
  if (!pool) {
    // No icons to fly: the money still arrives, at once.
    for (int32_t i = 0; i < count; ++i) EarnMoney(1);
    return;
  }
  Vec2 start = LocalStartPoint(worldPosition);
  Ref<CurrencyController> self = this;
  for (int32_t i = 0; i < count; ++i) {
    GameObject* icon = pool->GetObjectFromPool();
    if (!icon) break;
    Transform& t = icon->transform();
    t.SetParent(&transform(), false);
    t.localRotation = math::Euler(Vec3(0, 0, float(Ctx().random().Range(0, 360))));
    // A pooled icon may still have the component from an earlier flight; it is added only when
    // missing, so reuse doesn't stack copies.
    Money3D* m = icon->GetComponent<Money3D>();
    if (!m) m = &icon->AddComponent<Money3D>();
    Ref<GameObject> ref = icon;
    Ref<ObjectPool> poolRef = pool;
    // Counted before the animation starts, because its completion callback takes the count down
    // again.
    ++_iconsInFlight;
    m->StartAnimation(Vec3(start, 0), Vec3(0), i, moveData3D.spawnRange, moveData3D.spawnDuration,
                      moveData3D.scaleDuration, moveData3D.UIMoveDurtaion, [self, ref, poolRef] {
                        // Credited before the counter is looked up, so the unit is kept even if
                        // the counter was destroyed in mid-flight; only the text, the store and
                        // the particle depend on it.
                        AddToBalance(1);
                        if (CurrencyController* c = self.Get()) {
                          --c->_iconsInFlight;
                          c->UpdateMoneyText();
                        }
                        if (ref && poolRef) poolRef->SendToPool(*ref, true);
                        if (CurrencyController* c = self.Get()) c->PlayParticle();
                      });
  }
}

}  // namespace UI
