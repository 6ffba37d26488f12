// Keyframed curve: keys of time, value and in/out tangents (slopes), evaluated piecewise
// with cubic Hermite segments. Before the first key and after the last the curve holds the
// end value. An infinite tangent on either side of a segment makes it a step (the left
// key's value holds until the right key). Content sets curves as record fields; code that
// reshapes a curve takes a copy of the keys, changes them and writes them back.
#pragma once
#include <cstddef>
#include <vector>

struct RecordInfo;

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at this key
  float outTangent = 0;  // slope leaving this key
  bool operator==(const Keyframe&) const = default;
  static const RecordInfo& StaticRecord();
};

class AnimationCurve {
 public:
  std::vector<Keyframe> keys;  // sorted by time (the editing operations keep them sorted)

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> k);
  // A straight line between two points (tangents set to its slope).
  static AnimationCurve Linear(float time0, float value0, float time1, float value1);
  // Flat tangents at both ends: a smooth start and stop.
  static AnimationCurve EaseInOut(float time0, float value0, float time1, float value1);

  float Evaluate(float time) const;
  // The same over `n` keys held elsewhere (sorted by time), for code that keeps a few keys
  // by value instead of a curve.
  static float Evaluate(const Keyframe* keys, size_t n, float time);

  size_t length() const { return keys.size(); }
  const Keyframe& operator[](size_t i) const { return keys[i]; }
  // Replaces key i and re-sorts; returns its new index (or -1 when i is out of range).
  int MoveKey(size_t i, const Keyframe& key);
  int AddKey(const Keyframe& key);  // returns the index it landed at
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }
  void RemoveKey(size_t i);
  void SetKeys(std::vector<Keyframe> k);
  float duration() const { return keys.empty() ? 0.f : keys.back().time; }  // time of the last key

  bool operator==(const AnimationCurve&) const = default;
  static const RecordInfo& StaticRecord();

 private:
  void Sort();
};
