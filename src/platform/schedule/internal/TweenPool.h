// The scheduler's tween storage and stepping (engine-internal: game code uses Tween.h and
// Sequence.h). Slots live in a deque, so their addresses survive growth while callbacks
// create new tweens; killed slots are released only in the sweep at the end of a step, so a
// callback can kill its own tween safely. Slots are reused with a new generation, so a
// handle to a finished tween reads as inactive.
//
// A tween's time runs on its own clock (scaled unless it ignores the time scale); after its
// delay it takes its start value from the target, then sets ease(t) between start and end
// every step. A sequence is a slot whose items (nested tweens and callbacks at fixed times,
// sorted) it drives with its own local time; nested tweens are not stepped on their own.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/schedule/AnimationCurve.h"
#include "platform/schedule/Callback.h"
#include "platform/schedule/Ease.h"
#include "platform/base/Handle.h"
#include "platform/base/Math.h"

class Transform;
class Tween;

class TweenPool {
 public:
  enum class Kind : uint8_t {
    Position,           // world position
    PositionAxis,       // one world axis
    LocalPosition,
    LocalPositionAxis,  // one local axis
    Scale,              // local scale
    Rotation,           // world rotation
    LocalRotation,
    Float,              // value tweens: setter (and optional getter for the start value)
    Vec2,
    Vec3,
    Sequence,
  };

  struct Item {
    float at = 0;  // sequence-local start time
    bool isCallback = false;
    bool done = false;
    uint32_t index = 0, generation = 0;  // nested tween
    Callback<void()> callback;
  };

  // What a step reads comes first, in the slot's first two cache lines (a slot is aligned
  // to them): a busy frame steps a few tweens scattered over the pool, each a cold slot.
  struct alignas(64) Slot {
    uint32_t generation = 1;
    bool live = false;       // created and not yet killed or finished
    bool released = true;    // back in the free list
    bool started = false;    // start value taken (after the delay)
    bool nested = false;     // driven by a sequence
    bool ignoreTimeScale = false;
    bool bound = false;      // dropped once `target` is destroyed
    bool useCurve = false;
    bool inStep = false;     // its callbacks are running
    bool finishRequested = false;  // Kill(true) from inside its own callbacks
    bool hasGetter = false;
    bool hasOnUpdate = false;  // onUpdate is set: a step need not look at it otherwise
    Kind kind = Kind::Float;
    uint8_t axis = 0;
    Ease ease = ease::kDefault;
    uint32_t stamp = 0;      // pass it was created in
    Handle target;           // what KillTweensOf matches and what binds it
    Handle subject;          // the transform a transform tween moves (dropped with it)
    double elapsed = 0;      // includes the delay
    float delay = 0;
    float duration = 0;
    Vec3 from{0}, to{0};
    Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
    Handle targetObject;     // the object of a component target (its transform): it dies with it
    Callback<void(float)> setFloat;
    Callback<void(Vec2)> setVec2;
    Callback<void(const Vec3&)> setVec3;
    Callback<void()> onUpdate;
    Callback<void()> onComplete;
    Callback<float()> getFloat;
    Callback<Vec2()> getVec2;
    Callback<Vec3()> getVec3;
    AnimationCurve curve;
    std::vector<Item> items;  // sequences
    float lastStart = 0;      // sequences: where Join puts the next item
  };

  TweenPool();

  // A new live slot; `target` none means unbound. `targetObject`: the GameObject that holds
  // a component target, so that killing an object's tweens asks no target what it is.
  Tween Create(Kind kind, Handle target, float duration, Handle targetObject = {});
  Slot* Find(uint32_t index, uint32_t generation);  // live slot or nullptr
  Slot* Find(const Tween& t);
  Slot& At(uint32_t index) { return _slots[index]; }
  // Moves spare key room into the slot's curve when it has less than `keys`.
  void GiveCurveRoom(Slot& s, size_t keys);

  void Kill(uint32_t index, bool complete);
  void KillTweensOf(const Object& target, bool complete);
  // Nests a fresh top-level tween into a sequence at sequence time `at`; false (and an
  // error line) when it cannot be nested.
  bool Nest(Slot& sequence, const Tween& child, float at);

  void Advance(float deltaTime, float unscaledDeltaTime);
  void Clear();  // kills everything without callbacks (scheduler teardown)
  size_t activeCount() const;

 private:
  bool Step(uint32_t index, double elapsed);  // true when it reached its end this step
  bool StepSequence(uint32_t index, double local);
  void Start(Slot& s);
  // `subject`: the resolved subject when `checked` (resolved since any callback ran).
  void Apply(Slot& s, float e, Transform* subject, bool checked);
  float Total(const Slot& s) const { return s.delay + s.duration; }
  void Finish(uint32_t index);  // to the end, completion callback, released
  void Drop(uint32_t index);    // no callbacks
  void Sweep();

  static constexpr size_t kPreparedSlots = 1024;
  static constexpr size_t kSpareLists = 256;   // sequence lists and curve key lists each
  static constexpr size_t kSequenceRoom = 32;  // items (a payment's notes)
  static constexpr size_t kCurveRoom = 8;      // keys

  std::deque<Slot> _slots;
  std::vector<std::vector<Item>> _spareItems;
  std::vector<std::vector<Keyframe>> _spareKeys;
  std::vector<uint32_t> _free;
  std::vector<uint32_t> _order;   // live top-level slots, creation order
  std::vector<uint32_t> _dead;    // killed, awaiting the sweep
  uint32_t _pass = 0;
};
