// A pay pad: while the player stands on it, money (and any goods its price lists) flows
// from the player into it, one item every 0.03 s plus bulk chunks when much is owed. When
// the price is paid its hidden building grows in, is activated, navigation is rebuilt and
// the unlock order moves on. The remaining price lives in BuildableAreaSave, so a pad
// whose saved price is empty rebuilds its building before its first frame.
#pragma once
#include <cstdint>
#include <vector>

#include "game/CollectableType.h"
#include "game/Event.h"
#include "platform/schedule/AnimationCurve.h"
#include "platform/core/Component.h"

class BuildableAreaSave;
class Collider;
class Collectable;
class GenericInGameResourceUI;
class PlayerCarrier;
struct RecordInfo;

class BuildableArea : public Component {
  NC_CLASS(BuildableArea)
 public:
  // One line of a price or a demand; `needed` counts down as items arrive.
  struct RequestedItem {
    CollectableType collectableType = CollectableType::Money;
    int32_t needed = 0;
    bool operator==(const RequestedItem&) const = default;
    static const RecordInfo& StaticRecord();
  };

  struct Statics {
    Event<> OnCreateBuilding;
  };
  // Class-wide: raised after any pad created its building, restores included.
  static Event<>& OnCreateBuilding();

  Ref<GameObject> targetBuilding;
  Ref<Transform> quad;
  Ref<BuildableAreaSave> buildableAreaSave;
  Ref<GenericInGameResourceUI> inGameResourceUI;
  float targetOpenScaleDuration = 0;
  AnimationCurve collectYCurve;
  AnimationCurve collectScaleCurve;
  AnimationCurve targetOpenScaleCurve;

  Event<> OnMoneyCollected;  // once per item taken from the player

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void TriggerEnter(Collider& other);
  void TriggerExit(Collider& other);
  // Makes the board's rows for the lines of the content price while the pad waits hidden.
  void PrepareBoard();

  // Read-only views for the simulator, the bot and tests.
  bool isCreated() const { return _isCreated; }
  bool restoredAtStart() const { return _restored; }
  bool isActive() const { return _isActive; }
  // Units still owed (the saved list; before the pad first opens, its content price).
  int32_t RemainingPrice() const;
  const std::vector<RequestedItem>* Price() const;

 private:
  void PaymentStep();
  void BulkStep(RequestedItem& entry);
  void FlyToPad(Collectable& item);
  void CreateBuilding(bool isRestore);
  void SaveNow();

  bool _isActive = false;
  float _time = 0;
  Ref<PlayerCarrier> _playerCarrier;
  bool _isCreated = false;
  bool _restored = false;
};
