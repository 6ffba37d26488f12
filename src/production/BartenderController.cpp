/*
 * Runs a repeating make-and-deliver cycle as a chain of delayed calls and tweens, each step
 * starting the next: walk to the production place, wait, take a drink from the pool, carry it to
 * the counter, hand it over. When the counter has no room the chain stops with the drink in hand,
 * and the counter's removal event resumes it through CheckHasCollectable. With moveSpeed 0.5 and
 * productionDuration 3, a round with room at the counter takes 2 + 3 + 2 + 0.5 = 7.5 s.
 */
#include "production/BartenderController.h"

#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"
#include "collectables/CollectablePool.h"
#include "collectables/CollectPoint.h"
#include "platform/view/Animator.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/schedule/Tween.h"

NC_ENUM_DEFINE(BartenderController::BartenderState, {"Idle", 0}, {"Move", 1}, {"Produce", 2}, {"Carry", 3})

namespace {
const int32_t kWalk = Animator::StringToHash("Walk");
const int32_t kCarry = Animator::StringToHash("Carry");
const int32_t kCarryMove = Animator::StringToHash("CarryMove");
const int32_t kIdle = Animator::StringToHash("Idle");

// The scene's item manager, found through the hierarchy (content checks run before any
// component exists, so the manager's instance is not set yet).
const CollectableManager* FindManager(const Scene& scene) {
  for (GameObject* root : scene.roots())
    if (auto* m = root->GetComponentInChildren<CollectableManager>(true)) return m;
  return nullptr;
}
}  // namespace

NC_REGISTER(BartenderController, Component) {
  b.Field("isMove", &BartenderController::isMove);
  b.Field("moveSpeed", &BartenderController::moveSpeed);
  b.Field("productionDuration", &BartenderController::productionDuration);
  b.Field("produceItem", &BartenderController::produceItem);
  b.Field("animator", &BartenderController::animator);
  b.Field("collectPoint", &BartenderController::collectPoint);
  b.Field("holdPoint", &BartenderController::holdPoint);
  b.Field("stackPoint", &BartenderController::stackPoint);
  b.Field("producePoint", &BartenderController::producePoint);
  // Shows the current step but does not drive the cycle, which runs on timers and callbacks;
  // restoring the value alone would not resume a step.
  b.Field("bartenderState", &BartenderController::bartenderState).NotSaved();
  b.Validate([](const Component& c, const auto& error) {
    auto& t = static_cast<const BartenderController&>(c);
    // Written as a negation so that NaN is reported too.
    if (!(t.moveSpeed > 0)) error("moveSpeed", "must be above 0 (one walk takes 1 / moveSpeed seconds)");
    if (!(t.productionDuration >= 0)) error("productionDuration", "cannot be negative");
    if (!t.collectPoint) error("collectPoint", "the bartender has no counter to fill");
    if (!t.holdPoint) error("holdPoint", "the bartender has no hand to carry a drink in");
    if (!t.stackPoint) error("stackPoint", "the bartender has no place at the counter");
    if (!t.producePoint) error("producePoint", "the bartender has no place to make drinks");
    // Without a manager in the scene there is nothing to check against, so the pool test is
    // skipped.
    if (const CollectableManager* m = FindManager(c.gameObject().scene())) {
      const Ref<CollectablePool>* pool = m->collectablePools.Find(t.produceItem);
      // Covers both a missing entry and an entry whose reference is empty.
      if (!pool || !*pool) {
        const char* n = DescribeEnum(t.produceItem).NameOf(int32_t(t.produceItem));
        error("produceItem", std::string("the CollectableManager has no pool of ") + (n ? n : "this kind") +
                                 ", so this bartender would never make anything");
      }
    }
  });
}

// Runs a member step later. The call is tied to the game object and checked again through a Ref,
// so a bartender destroyed in the meantime is not touched.
template <class F>
void BartenderController::After(float seconds, F step) {
  Ref<BartenderController> self = this;
  tween::DelayedCall(gameObject(), seconds, [self, step] {
    if (BartenderController* b = self.Get()) (b->*step)();
  });
}

// A moveSpeed of 0.5 gives 2 s per walk whatever the distance. Zero or less gives 0 instead of a
// division by zero.
float BartenderController::WalkTime() const { return moveSpeed > 0 ? 1.f / moveSpeed : 0.f; }

void BartenderController::Trigger(int32_t hash) {
  if (Animator* a = animator.Get()) a->SetTrigger(hash);
}

void BartenderController::Awake() {
  // The drink in hand is a child of the hand: its room is made with the bar.
  if (Transform* hand = holdPoint.Get()) hand->ReserveChildren(hand->childCount() + 1);
  if (Transform* s = stackPoint.Get()) {
    // The bartender starts at the counter. Local values are copied as they are, here and as tween
    // targets, so they mean the same spot only if the place and the bartender share a parent
    // space.
    transform().localPosition = s->localPosition;
    transform().localRotation = s->localRotation;
  }
  if (CollectPoint* cp = collectPoint.Get()) {
    Ref<BartenderController> self = this;
    cp->OnCollectableRemoved.Subscribe([self] {
      if (BartenderController* b = self.Get()) b->CheckHasCollectable();
    });
  }
}

void BartenderController::Start() {
  CollectableManager* m = CollectableManager::Instance();
  _pool = m ? m->PoolOf(produceItem) : nullptr;
  After(2.f, &BartenderController::GotoProducePoint);
}

void BartenderController::GotoProducePoint() {
  bartenderState = BartenderState::Move;
  Transform* p = producePoint.Get();
  // A bartender who does not move waits as long as the walk would take, so isMove changes the look
  // and not the output rate.
  if (!isMove || !p) {
    After(WalkTime(), &BartenderController::StartProduce);
    return;
  }
  Ref<BartenderController> self = this;
  tween::LocalMove(transform(), p->localPosition, WalkTime()).OnComplete([self] {
    if (BartenderController* b = self.Get()) b->StartProduce();
  });
  // The turn takes 0.25 s whatever the walk time; it is the end of the move that starts
  // production.
  tween::LocalRotate(transform(), p->localRotation, 0.25f);
  Trigger(kWalk);
}

void BartenderController::StartProduce() {
  bartenderState = BartenderState::Produce;
  Trigger(kIdle);
  Ref<BartenderController> self = this;
  tween::DelayedCall(gameObject(), productionDuration, [self] {
    BartenderController* b = self.Get();
    if (!b) return;
    b->Trigger(kCarry);
    CollectablePool* pool = b->_pool.Get();
    Collectable* drink = pool ? pool->GetObjectFromPool() : nullptr;
    if (!drink) {
      // Without a pool the loop would stall silently; say so and try again next round.
      Ctx().log().Error("BartenderController on " + b->gameObject().Path() + " has no pool to take a drink from");
      // The retry goes back through the walking step, so the error is logged once per round and
      // not every half second.
      b->After(0.5f, &BartenderController::GotoProducePoint);
      return;
    }
    drink->TakeOver(CollectableHolder::Bartender);
    if (Transform* hand = b->holdPoint.Get()) drink->transform().SetParent(hand, false);
    // Cleared after parenting, so that zero means the hand itself.
    drink->transform().localPosition = Vec3(0, 0, 0);
    // CheckSpace takes the drink from this field, so it has to be set before the way back begins.
    b->_collectable = drink;
    b->GotoStackPoint();
  });
}

void BartenderController::GotoStackPoint() {
  bartenderState = BartenderState::Carry;
  Transform* s = stackPoint.Get();
  if (!isMove || !s) {
    Trigger(kCarry);
    After(WalkTime(), &BartenderController::CheckSpace);
    return;
  }
  Ref<BartenderController> self = this;
  tween::LocalMove(transform(), s->localPosition, WalkTime()).SetEase(Ease::Linear).OnComplete([self] {
    BartenderController* b = self.Get();
    if (!b) return;
    b->bartenderState = BartenderState::Idle;
    b->Trigger(kCarry);
    b->CheckSpace();
  });
  tween::LocalRotate(transform(), s->localRotation, 0.25f);
  Trigger(kCarryMove);
}

void BartenderController::CheckSpace() {
  CollectPoint* cp = collectPoint.Get();
  Collectable* drink = _collectable.Get();
  // Space is asked for before the drink is offered, and a drink the counter still refuses stays in
  // hand and waits like one that found no room.
  if (cp && drink && cp->HasSpace() && cp->AddCollectable(*drink)) {
    bartenderState = BartenderState::Idle;
    Trigger(kIdle);
    _checkSpace = false;
    // Forgetting the drink, with the flag cleared above, keeps later removal events from
    // delivering it a second time.
    _collectable.Reset();
    After(0.5f, &BartenderController::GotoProducePoint);
    return;
  }
  // The cycle rests here with no timer pending until the counter raises its removal event.
  _checkSpace = true;
}

void BartenderController::CheckHasCollectable() {
  // Removals during the walk must be ignored: CheckSpace would hand the drink over before arrival
  // and start a second cycle beside the running one.
  if (_checkSpace) CheckSpace();
}
