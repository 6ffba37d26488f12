// Animation state machines as content: parameters, states and transitions, evaluated once
// a frame in the late update. The game sets parameters and plays states; the front-end
// reads the parameters and the current state to pose the figures. No clip data lives here:
// a state has only a length (for exit times and normalised time) and a loop flag.
//
// Transitions are checked in list order, those from any state (empty `from`) first; the
// first whose conditions all hold (and whose exit time has passed, if it has one) fires,
// at most one per frame. Triggers stay set until a firing transition uses them or they are
// reset. Unknown parameters and states are reported once each as warnings and ignored.
// Re-showing the object resets the machine to its defaults unless keepStateOnDisable.
// Binding (Rebind, on enable) resolves every transition's states and parameters to
// indices, so a frame compares no names; edits to the lists take effect at the next bind
// (a state's speed when the state is next entered).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/view/StateMachineBehaviour.h"

struct AnimatorParameter {
  enum class Type : int32_t { Float, Int, Bool, Trigger };
  std::string name;
  Type type = Type::Float;
  float defaultFloat = 0;
  int32_t defaultInt = 0;
  bool defaultBool = false;
  static const RecordInfo& StaticRecord();
};

struct AnimatorCondition {
  enum class Mode : int32_t { If, IfNot, Greater, Less, Equals, NotEqual };
  std::string parameter;
  Mode mode = Mode::If;
  float threshold = 0;
  static const RecordInfo& StaticRecord();
};

struct AnimatorTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;     // normalised time of the source state
  float duration = 0.1f;  // cross-fade the front-end may show; the state changes at once
  bool canTransitionToSelf = false;  // any-state transitions only
  static const RecordInfo& StaticRecord();
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds of one pass
  float speed = 1;
  bool loop = true;
  std::vector<Ref<StateMachineBehaviour>> behaviours;
  static const RecordInfo& StaticRecord();
};

const EnumInfo& DescribeEnum(AnimatorParameter::Type);
const EnumInfo& DescribeEnum(AnimatorCondition::Mode);

class Animator : public Component {
  NC_CLASS(Animator)
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // empty: the first state
  float speed = 1;
  bool keepStateOnDisable = false;

  static int32_t StringToHash(const std::string& name);

  // By name or by StringToHash(name); the name forms also name the parameter in warnings.
  void SetTrigger(const std::string& name);
  void SetTrigger(int32_t hash);
  void ResetTrigger(const std::string& name);
  void ResetTrigger(int32_t hash);
  void SetBool(const std::string& name, bool v);
  void SetBool(int32_t hash, bool v);
  bool GetBool(const std::string& name) const;  // triggers read as bools too
  bool GetBool(int32_t hash) const;
  void SetFloat(const std::string& name, float v);
  void SetFloat(int32_t hash, float v);
  float GetFloat(const std::string& name) const;
  float GetFloat(int32_t hash) const;
  void SetInteger(const std::string& name, int32_t v);
  void SetInteger(int32_t hash, int32_t v);
  int32_t GetInteger(const std::string& name) const;
  int32_t GetInteger(int32_t hash) const;
  bool HasParameter(int32_t hash) const;

  // Enters the state now (again, if it is the current one), at a normalised time.
  // `layer` must be 0 (one layer per machine). False if there is no such state.
  bool Play(const std::string& stateName, int layer = 0, float normalizedTime = 0);

  const AnimatorState* currentState() const;
  const std::string& currentStateName() const;
  bool IsInState(const std::string& name) const { return currentStateName() == name; }
  float stateTime() const { return _time; }  // seconds in the current state
  float normalizedTime() const;              // passes through the current state
  const std::string& previousStateName() const { return _previous; }

  // Back to the defaults: parameter values and the default state (entered anew).
  void Rebind();
  // Advances the machine by `deltaTime` seconds (LateUpdate does this every frame).
  void Advance(float deltaTime);

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  // What a settled machine's frame reads, together and next to the public settings above
  // (`states`, `speed`): most animators' frames are only this.
  int _state = -1;
  float _time = 0;
  float _stateSpeed = 1;  // the current state's speed, read when it was entered
  bool _bound = false;
  // The last Advance fired nothing and nothing it depends on has moved since (cleared by
  // every parameter change and state entry).
  bool _settled = false;
  struct Value {
    int32_t hash;
    AnimatorParameter::Type type;
    float f;
    int32_t i;
    bool b;
  };
  Value* Find(int32_t hash, bool numeric, const char* what, const std::string* name) const;
  void SetFlag(int32_t hash, const std::string* name, const char* what, bool b);
  bool Flag(int32_t hash, const std::string* name) const;
  void SetNumber(int32_t hash, const std::string* name, const char* what, float f, int32_t i);
  float Number(int32_t hash, const std::string* name, const char* what) const;
  int32_t Integer(int32_t hash, const std::string* name) const;
  int FindState(const std::string& name) const;
  struct BoundCondition {
    int value;  // index into _values; -1: no such parameter (never holds)
    AnimatorCondition::Mode mode;
    float threshold;
  };
  struct BoundTransition {
    int from;  // state index; -1 from any state, -2 a state that does not exist
    int to;    // -1: a state that does not exist (never fires)
    uint32_t firstCondition, conditionCount;
    bool hasExitTime, canTransitionToSelf;
    float exitTime;
  };
  void BindTransitions();
  bool Holds(const BoundCondition& c) const;
  void Enter(int state, float normalizedTime);
  // Runs `hook` of each behaviour of `state` on a kept copy of it (a behaviour may edit
  // the state list, or play another state from inside its hook).
  template <class Hook>
  void RunBehaviours(const AnimatorState& state, Hook hook);

  mutable std::vector<Value> _values;
  mutable std::vector<int32_t> _reported;  // unknown names already warned about
  std::vector<BoundTransition> _transitions;  // any-state ones first, then by source state
  std::vector<uint32_t> _fromState;          // per state + 1: first of its transitions
  uint32_t _anyCount = 0;
  std::vector<BoundCondition> _conditions;
  std::string _previous;
  // One kept copy per nesting depth of RunBehaviours: entering a state allocates nothing.
  std::vector<std::unique_ptr<AnimatorState>> _hookStates;
  size_t _hookDepth = 0;
};
