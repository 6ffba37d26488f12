// The one currency: owns the balance (class-level, stored under the preference "Money"
// after every change), shows it on the counter, and plays the effects of money arriving.
// Earning and spending are announced by the carrier and the upgrade panel through
// class-level events; this only applies them. Development key V adds 10 money with the
// in-world effect.
#pragma once
#include <cstdint>

#include "platform/schedule/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "ui/CurrencyMoveData.h"

class Camera;
class Canvas;
class Image;
class ObjectPool;
class ParticleEffect;
class RectTransform;
class Text;

namespace UI {

class CurrencyController : public Component {
  NC_CLASS(CurrencyController)
 public:
  static int32_t& currencyAmount();
  // Every change of the balance goes through here: it saturates at the int32 limits.
  static void AddToBalance(int64_t delta);
  static constexpr const char* kMoneyKey = "Money";

  Ref<Image> currencyImage;
  Ref<Text> currencyText;
  Ref<ObjectPool> moneyPool;
  AnimationCurve scaleEase;
  Ref<ParticleEffect> moneyFinishedParticle;
  MoveData moveData2D;
  MoveData moveData3D;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void EarnMoney(int32_t amount);
  void SpendMoney(int32_t amount);
  void AddMoneyNoAnim();
  void AddTestMoney(int32_t amount) { EarnMoney(amount); }
  void UpdateMoneyText();
  void AddMoney(const Vec3& worldPosition, int32_t count);
  void AddMoney3D(const Vec3& worldPosition, int32_t count);

  int iconsInFlight() const { return _iconsInFlight; }

 private:
  void PlayParticle();
  Vec2 LocalStartPoint(const Vec3& worldPosition) const;
  Ref<Canvas> _canvas;
  Ref<Camera> _camera;
  Ref<RectTransform> _rectTransform;
  int _iconsInFlight = 0;
  bool _subscribed = false;
};

}  // namespace UI
