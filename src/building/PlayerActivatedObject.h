// A hold-to-trigger zone: while the player stands on it a timer runs, and at each of its
// time stops the zone raises its events. A zone that builds (shouldBuild) first takes its
// price out of the player's carried stack, one item per frame, and when it is paid reveals
// its building and removes itself. The zone tints its renderer as the player comes and goes.
#pragma once
#include <cstdint>
#include <vector>

#include "building/BuildableArea.h"
#include "game/Event.h"
#include "platform/schedule/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Collectable;
class PlayerCarrier;
class Renderer;

class PlayerActivatedObject : public Component {
  NC_CLASS(PlayerActivatedObject)
 public:
  bool shouldBuild = false;
  bool shouldChangeColor = true;
  std::vector<float> TimeStops{1, 2, 3};
  std::vector<BuildableArea::RequestedItem> requestedItems;
  Ref<GameObject> targetBuilding;
  float targetOpenScaleDuration = 0;
  AnimationCurve collectYCurve;
  AnimationCurve collectScaleCurve;
  AnimationCurve targetOpenScaleCurve;
  Ref<Renderer> objectRenderer;
  bool shouldChangeColorOnDeactivation = false;
  bool shouldChangeColorOnEnter = true;
  Color deactiveColor{0.5f, 0.5f, 0.5f, 1};
  Color enterColor{0.7f, 0.7f, 0.7f, 1};

  // Subscribe with Subscribe(handler), leave with Unsubscribe(id).
  Event<int32_t> OnTimeStopHit;  // the index of the stop just hit
  Event<> OnActivate;            // at time stop 0, before OnTimeStopHit
  Event<> OnDeactivate;          // the player left

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  bool isPlayerIn() const { return _isPlayerIn; }
  int32_t timeStopIndex() const { return _timeStopIndex; }

  // Colours within this squared distance are the same tint.
  static bool SameColor(const Color& a, const Color& b);

 private:
  bool CheckItems();
  void FlyIn(Collectable& item);
  void CreateBuilding();
  Color CurrentColor() const;
  void SetColor(const Color& c);

  Ref<PlayerCarrier> _playerCarrier;
  float _playerStayInTimer = 0;
  bool _isPlayerIn = false;
  int32_t _timeStopIndex = 0;
  Color _originalColor{1, 1, 1, 1};
  bool _built = false;
};
