// A bartender's endless loop: walk to the production point, make a drink, carry it to the
// counter, put it down, pause 0.5 s, walk back. At a full counter it waits, drink in hand,
// until the counter raises OnCollectableRemoved (a drink taken, or the counter grown).
// Ticket machines run the same loop with a ticket as the product.
#pragma once
#include <cstdint>

#include "game/CollectableType.h"
#include "platform/core/Component.h"

class Animator;
class Collectable;
class CollectablePool;
class CollectPoint;

class BartenderController : public Component {
  NC_CLASS(BartenderController)
 public:
  enum class BartenderState : int32_t { Idle = 0, Move = 1, Produce = 2, Carry = 3 };

  bool isMove = true;
  float moveSpeed = 1;           // one walk takes 1 / moveSpeed seconds
  float productionDuration = 2;  // seconds per drink; lowered by the speed upgrade
  CollectableType produceItem = CollectableType::Beer;
  Ref<Animator> animator;
  Ref<CollectPoint> collectPoint;
  Ref<Transform> holdPoint;
  Ref<Transform> stackPoint;
  Ref<Transform> producePoint;
  BartenderState bartenderState = BartenderState::Idle;

  void Awake() override;
  void Start() override;

  void GotoProducePoint();
  void StartProduce();
  void GotoStackPoint();
  void CheckSpace();
  void CheckHasCollectable();

  bool isWaitingForSpace() const { return _checkSpace; }
  Collectable* heldDrink() const { return _collectable.Get(); }

 private:
  void Trigger(int32_t hash);
  float WalkTime() const;
  template <class F>
  void After(float seconds, F step);

  Ref<CollectablePool> _pool;
  Ref<Collectable> _collectable;
  bool _checkSpace = false;
};

const EnumInfo& DescribeEnum(BartenderController::BartenderState);
