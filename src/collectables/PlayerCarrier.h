// The player's carried stack: drinks and tickets in pick-up order, in columns of
// `rowCount` behind the carrier, up to columnCount x rowCount items. Money never takes a
// slot: a note that reaches the player flies into it and is counted once; paying makes
// notes out of the balance.
//
// Hand-overs follow the out-flag convention: an operation that can give nothing returns
// nullptr and sets `isNull`; on an empty stack it changes nothing else.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "collectables/CarryLayout.h"
#include "game/Event.h"
#include "game/CollectableType.h"
#include "platform/schedule/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/base/Math.h"
#include "platform/schedule/Tween.h"  // the fly-in handles

class Collectable;
class PlayerCarrySave;

class PlayerCarrier : public Component {
  NC_CLASS(PlayerCarrier)
 public:
  // Class-level: the money counter listens to both.
  static Event<int32_t>& OnMoneySpend();
  static Event<int32_t>& OnMoneyCollected();
  Event<int32_t> OnCarryCountChanged;

  Ref<PlayerCarrySave> playerCarrySave;
  AnimationCurve yCurve;   // arc of an item flying onto the stack; first three key values rewritten
  float duration = 0.3f;   // base flight time
  int32_t columnCount = 3;
  int32_t rowCount = 15;
  float collectableOffset = 0.06f;
  float columnDistance = 0.1f;
  AnimationCurve ease;     // step profile of the money fly-in

  void Awake() override;
  void Start() override;

  bool AddCollectable(Collectable& collectable);
  bool HasSpace() const { return CarriedCount() < _layout.capacity(); }
  Collectable* RemoveCollectable(CollectableType requestedCollectable, bool& isNull);
  Collectable* RemoveCollectableLast(bool& isNull);
  Collectable* SendMoney(bool& isNull);
  bool GetMoney(int32_t amount);

  void UpdateCarrySize(int32_t carrySizeLevel);
  // Room for the stack of carry-size level `levels` (the most the upgrade sells), made at
  // load instead of in the frame of a purchase.
  void ReserveCarryLevels(int32_t levels);
  void IncreaseRows();
  void UpdateCollectables() { MoveCollectables(); }
  void UpdateCollectablesNoAnimation() { MoveCollectables(); }
  void MoveCollectables();
  void MoveCollectable(Collectable& collectable, int index, bool isStaticMove);
  void MoveToLocalPosition(Collectable& collectable, const Vec3& targetPosition, float countedDuration,
                           bool isStaticMove);

  int CarriedCount() const;
  int32_t capacity() const { return _layout.capacity(); }
  size_t moneyInFlight() const { return _moneyInFlight.size(); }

 private:
  void ReserveCapacity();
  int32_t _reservedLevels = 0;
  void GetMoney(Collectable& note);  // the fly-in
  void FinishMoney(Collectable& note);
  static uint64_t Key(const Collectable& c);
  Tween* FlightOf(uint64_t key);
  bool EndFlight(uint64_t key);  // false when the note was not flying in

  CarryLayout _layout;
  // Notes flying in, each counted once; an entry whose tween was killed by a new holder
  // or by the pool is stale and gives way to a fresh flight. A short flat list: a handful
  // fly at once, and ending a flight keeps the room for the next note.
  std::vector<std::pair<uint64_t, Tween>> _moneyInFlight;
};
