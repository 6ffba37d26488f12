// Animator state machines: parameters by name and hash, transitions and triggers, Play,
// state behaviours, reset on re-showing.
#include <gtest/gtest.h>

#include "platform/view/Animator.h"
#include "platform/core/Context.h"
#include "platform/core/FieldRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Scene.h"

// A behaviour as content would write one: counts entries and picks a variation.
class CountingBehaviour : public StateMachineBehaviour {
  NC_CLASS(CountingBehaviour)
 public:
  std::string blendName = "Variant";
  int enters = 0, exits = 0;
  void OnStateEnter(Animator& a, const AnimatorState&) override { a.SetFloat(blendName, float(++enters)); }
  void OnStateExit(Animator&, const AnimatorState&) override { ++exits; }
};
NC_REGISTER(CountingBehaviour, StateMachineBehaviour) { b.Field("blendName", &CountingBehaviour::blendName); }

namespace {
using P = AnimatorParameter::Type;
using M = AnimatorCondition::Mode;

struct Figure {
  Context ctx;
  GameObject* object = nullptr;
  Animator* anim = nullptr;
  CountingBehaviour* behaviour = nullptr;

  Figure() {
    ctx.log().StartCapture();
    ctx.scene().BeginBatch();
    object = &ctx.scene().CreateObject("Customer");
    anim = &object->AddComponent<Animator>();
    // Made by name, as the content loader does.
    auto made = classes::Find("CountingBehaviour")->create();
    behaviour = static_cast<CountingBehaviour*>(&object->AddComponent(std::move(made)));
    anim->parameters = {{"Move", P::Bool}, {"Sit", P::Bool}, {"Drink", P::Trigger}, {"Unused", P::Trigger},
                        {"MoveSpeed", P::Float, 0.25f}, {"Level", P::Int, 0, 3}, {"Variant", P::Float}};
    anim->states = {{"Idle", 1, 1, true, {}}, {"Walk", 1, 1, true, {Ref<StateMachineBehaviour>(behaviour)}}, {"Sit", 1, 1, true, {}},
                   {"Drinking", 1, 1, false, {}}, {"Emoji", 1, 1, true, {}}};
    anim->transitions = {
        {"Idle", "Walk", {{"Move", M::If}}},
        {"Walk", "Idle", {{"Move", M::IfNot}}},
        {"", "Sit", {{"Sit", M::If}}},
        {"Sit", "Idle", {{"Sit", M::IfNot}}},
        {"", "Drinking", {{"Drink", M::If}}},
        {"Drinking", "Idle", {}, true, 1.f},
        {"Idle", "Emoji", {{"Level", M::Greater, 5}}},
    };
    anim->defaultState = "Idle";
    ctx.scene().EndBatch();
  }
  void Run(int frames = 1) {
    for (int i = 0; i < frames; ++i) ctx.RunFrame(1 / 60.f);
  }
};

TEST(AnimatorMachine, BoolsDriveTransitionsAndTriggersAreUsedUp) {
  Figure f;
  EXPECT_EQ(f.anim->currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(f.anim->GetFloat("MoveSpeed"), 0.25f) << "defaults";
  EXPECT_EQ(f.anim->GetInteger("Level"), 3);

  f.anim->SetBool("Move", true);
  f.Run();
  EXPECT_EQ(f.anim->currentStateName(), "Walk");
  f.Run(5);
  EXPECT_EQ(f.anim->currentStateName(), "Walk") << "stays while the condition holds";
  f.anim->SetBool("Move", false);
  f.Run();
  EXPECT_EQ(f.anim->currentStateName(), "Idle");

  // A trigger fires one transition, is cleared by it, and the one-shot state runs out.
  f.anim->SetTrigger(Animator::StringToHash("Drink"));
  EXPECT_TRUE(f.anim->GetBool("Drink"));
  f.Run();
  EXPECT_EQ(f.anim->currentStateName(), "Drinking");
  EXPECT_FALSE(f.anim->GetBool("Drink"));
  f.Run(58);
  EXPECT_EQ(f.anim->currentStateName(), "Drinking");
  f.Run(2);
  EXPECT_EQ(f.anim->currentStateName(), "Idle") << "left at its exit time";
  EXPECT_EQ(f.anim->previousStateName(), "Drinking");

  // A trigger no transition uses stays set until reset.
  f.anim->SetTrigger("Unused");
  f.Run(3);
  EXPECT_TRUE(f.anim->GetBool("Unused"));
  f.anim->ResetTrigger("Unused");
  EXPECT_FALSE(f.anim->GetBool("Unused"));

  // An any-state transition does not re-enter its own target while the condition holds.
  f.anim->SetBool("Sit", true);
  f.Run();
  EXPECT_EQ(f.anim->currentStateName(), "Sit");
  f.Run(30);
  EXPECT_NEAR(f.anim->stateTime(), 0.5f, 1e-3f);

  // Numbers compare with thresholds; names and hashes reach the same parameter.
  f.anim->SetBool("Sit", false);
  f.Run();
  f.anim->SetInteger(Animator::StringToHash("Level"), 6);
  f.Run();
  EXPECT_EQ(f.anim->currentStateName(), "Emoji");
  f.anim->SetFloat(Animator::StringToHash("MoveSpeed"), 0.8f);
  EXPECT_FLOAT_EQ(f.anim->GetFloat("MoveSpeed"), 0.8f);
  EXPECT_EQ(f.ctx.log().errorCount(), 0u);
}

// A machine that found nothing to fire skips its transitions until something they depend
// on moves: every kind of change must still wake it, and one already equal must not.
TEST(AnimatorMachine, AWaitingMachineWakesOnEveryChangeItDependsOn) {
  Figure f;
  f.Run(10);
  f.anim->SetInteger("Level", 3);  // the value it has
  f.anim->SetBool("Move", false);
  f.Run(5);
  EXPECT_EQ(f.anim->currentStateName(), "Idle");
  f.anim->SetInteger(Animator::StringToHash("Level"), 6);
  f.Run();
  EXPECT_EQ(f.anim->currentStateName(), "Emoji") << "a number written after many quiet frames";

  f.anim->SetInteger("Level", 0);
  f.anim->Play("Idle");
  f.Run(10);
  f.anim->SetTrigger("Drink");
  f.Run();
  EXPECT_EQ(f.anim->currentStateName(), "Drinking") << "a trigger set while waiting";
  f.Run(60);
  EXPECT_EQ(f.anim->currentStateName(), "Idle") << "an exit time passes with no parameter written";

  f.Run(10);
  f.anim->Play("Sit");  // Sit is off: the state's own transition leaves it at once
  f.Run();
  EXPECT_EQ(f.anim->currentStateName(), "Idle") << "a state entered by Play";

  f.anim->SetBool("Sit", true);
  f.Run(10);
  EXPECT_EQ(f.anim->currentStateName(), "Sit");
  f.anim->SetBool("Sit", false);
  f.Run();
  EXPECT_EQ(f.anim->currentStateName(), "Idle") << "a bool cleared while waiting";

  f.anim->SetInteger("Level", 6);
  f.Run(3);
  f.anim->Rebind();  // back to Level 3 and the default state
  f.anim->SetInteger("Level", 7);
  f.Run();
  EXPECT_EQ(f.anim->currentStateName(), "Emoji") << "after a rebind";
  EXPECT_EQ(f.ctx.log().errorCount(), 0u);
}

// A state's time runs at the machine's speed times the state's own: its exit time comes
// that much sooner or later, on the frame its summed time first reaches it.
TEST(AnimatorMachine, StateTimeRunsAtMachineTimesStateSpeed) {
  struct Case {
    float machineSpeed, stateSpeed;
    int framesToLeave;  // of a one-second state with an exit time of 1, at 60 frames a second
  };
  for (const Case& k : {Case{1, 1, 60}, Case{1, 2, 30}, Case{2, 2, 15}, Case{0.5f, 1, 120}, Case{1, 0.25f, 240}}) {
    Figure f;
    f.anim->states[3].speed = k.stateSpeed;  // Drinking, entered below
    f.anim->speed = k.machineSpeed;
    f.Run();
    f.anim->SetTrigger("Drink");
    f.Run();
    ASSERT_EQ(f.anim->currentStateName(), "Drinking");
    f.Run(k.framesToLeave - 1);
    EXPECT_EQ(f.anim->currentStateName(), "Drinking") << k.machineSpeed << " x " << k.stateSpeed;
    EXPECT_NEAR(f.anim->stateTime(), (k.framesToLeave - 1) / 60.f * k.machineSpeed * k.stateSpeed, 1e-4f);
    f.Run();
    EXPECT_EQ(f.anim->currentStateName(), "Idle") << k.machineSpeed << " x " << k.stateSpeed;
  }
}

TEST(AnimatorMachine, PlayEntersAtOnceAndUnknownNamesWarnOnce) {
  Figure f;
  f.Run(10);
  EXPECT_TRUE(f.anim->Play("Emoji", 0, 0));
  EXPECT_EQ(f.anim->currentStateName(), "Emoji");
  EXPECT_EQ(f.anim->stateTime(), 0);
  f.Run(30);
  EXPECT_TRUE(f.anim->Play("Emoji", 0, 0));
  EXPECT_EQ(f.anim->stateTime(), 0) << "playing the current state starts it over";
  EXPECT_TRUE(f.anim->Play("Emoji", 0, 0.5f));
  EXPECT_NEAR(f.anim->normalizedTime(), 0.5f, 1e-6f);

  EXPECT_FALSE(f.anim->Play("Dance"));
  EXPECT_FALSE(f.anim->Play("Emoji", 1));
  EXPECT_EQ(f.anim->currentStateName(), "Emoji");
  EXPECT_TRUE(f.ctx.log().Contains("no state \"Dance\""));

  f.anim->SetTrigger("Blackjack");
  f.anim->SetTrigger("Blackjack");
  EXPECT_FALSE(f.anim->GetBool("Blackjack"));
  EXPECT_FLOAT_EQ(f.anim->GetFloat("Move"), 0) << "a bool read as a float is refused";
  size_t warnings = 0;
  for (auto& l : f.ctx.log().captured())
    if (l.text.find("Blackjack") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1u);
}

TEST(AnimatorBehaviour, RunsOnEveryEntryOfItsState) {
  Figure f;
  EXPECT_EQ(f.behaviour->enters, 0);
  f.anim->SetBool("Move", true);
  f.Run();
  EXPECT_EQ(f.behaviour->enters, 1);
  EXPECT_FLOAT_EQ(f.anim->GetFloat("Variant"), 1) << "the behaviour set a parameter on entry";
  f.anim->SetBool("Move", false);
  f.Run();
  EXPECT_EQ(f.behaviour->exits, 1);
  f.anim->SetBool("Move", true);
  f.Run();
  f.anim->Play("Walk");
  EXPECT_EQ(f.behaviour->enters, 3);
  EXPECT_EQ(f.behaviour->exits, 2);
}

TEST(AnimatorLifecycle, ReShowingResetsUnlessKeptAndCopiesGetTheirOwnBehaviour) {
  Figure f;
  f.anim->SetBool("Sit", true);
  f.Run();
  f.object->SetActive(false);
  f.object->SetActive(true);
  EXPECT_EQ(f.anim->currentStateName(), "Idle");
  EXPECT_FALSE(f.anim->GetBool("Sit"));

  f.anim->keepStateOnDisable = true;
  f.anim->SetBool("Sit", true);
  f.Run();
  f.object->SetActive(false);
  f.object->SetActive(true);
  EXPECT_EQ(f.anim->currentStateName(), "Sit");

  // A disabled animator stands still.
  f.anim->SetEnabled(false);
  float t = f.anim->stateTime();
  f.Run(10);
  EXPECT_EQ(f.anim->stateTime(), t);

  f.anim->SetEnabled(true);
  GameObject& copy = f.ctx.scene().Instantiate(*f.object);
  auto* a2 = copy.GetComponent<Animator>();
  auto* b2 = copy.GetComponent<CountingBehaviour>();
  ASSERT_TRUE(a2 && b2);
  a2->SetBool("Move", true);
  f.Run();
  EXPECT_EQ(a2->currentStateName(), "Walk");
  EXPECT_EQ(b2->enters, 1);
  EXPECT_EQ(f.behaviour->enters, 0) << "the original's behaviour is not the copy's";
}

}  // namespace
