// [SECTION] index
//  geometry   closest points, overlap tests, ray casts on boxes and capsules
//  world      proxies, the broadphase grid, shape refresh
//  step       pair list, diff, event delivery
//  queries    ray cast, overlaps
//  controller collide-and-slide, step up, contact flags
//
// The broadphase is a hashed uniform grid (cell edge `settings.cellSize`). A collider covering
// more than kMaxCells cells goes on a short "oversize" list that every query visits instead.
// A collider whose shape did not change since the last step keeps its grid cells and its
// pairs: only changed ("dirty") colliders are re-tested. Its Transform tells the world when
// it or a parent moved, and the world keeps the list of those, so a step visits only the
// moved colliders for pose work. Settings are plain fields nobody announces, so a step also
// compares each collider's settings bytes and layer with the copy its shape was made from,
// in one dense array: a still collider costs that comparison and nothing else.
#include "platform/physics/Physics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/internal/Geometry.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/TransformWatcher.h"
#include "platform/base/Log.h"
#include "platform/base/Time.h"

// ---- [SECTION] geometry ------------------------------------------------------------------

namespace physics_geometry {

constexpr float kEps = 1e-6f;

static Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p, float* tOut = nullptr) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float t = len2 > kEps ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
  if (tOut) *tOut = t;
  return a + ab * t;
}

// Closest points of segments p1q1 and p2q2 (the standard clamped solution).
static void ClosestSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& c1, Vec3& c2) {
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0, t = 0;
  if (a <= kEps && e <= kEps) {
    c1 = p1;
    c2 = p2;
    return;
  }
  if (a <= kEps) {
    t = std::clamp(f / e, 0.f, 1.f);
  } else {
    float c = glm::dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.f, 1.f);
    } else {
      float b = glm::dot(d1, d2);
      float denom = a * e - b * b;
      s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.f, 1.f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.f, 1.f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

// Shapes made by Collider::BoxShape carry their inverse rotation, worked out once.
static Vec3 ToBoxLocal(const ColliderShape& box, const Vec3& p) { return box.inverse * (p - box.center); }

static Vec3 ClosestOnBox(const ColliderShape& box, const Vec3& p) {
  // A caller's own shape may not carry its inverse: worked out here.
  Vec3 l = glm::clamp(glm::inverse(box.rotation) * (p - box.center), -box.halfExtents, box.halfExtents);
  return box.center + box.rotation * l;
}

// The distance can only rise from the start when, on each axis, the point either stays put
// or moves away from the box's far side (it starts on or inside the slab, or beyond it on the side it
// heads to). Each axis's term is then non-decreasing in t, and so is their sum, because every
// float operation on the way rounds monotonically. A capsule standing on or beside a box
// (its lower end `a` nearest) is the common case. NaN answers no.
bool DistanceRisesFromStart(const Vec3& la, const Vec3& lb, const Vec3& h) {
  const Vec3 d = lb - la;
  for (int k = 0; k < 3; ++k) {
    const bool ok = d[k] == 0 || (d[k] > 0 && la[k] >= -h[k]) || (d[k] < 0 && la[k] <= h[k]);
    if (!ok) return false;
  }
  return true;
}

// Closest points between a segment and a box. The distance from a point moving along the
// segment to a convex body is convex in the segment parameter, so a golden-section search
// finds its minimum; 28 rounds narrow the parameter to about 1e-6 of the segment.
float SegmentBoxClosest(const ColliderShape& box, const Vec3& a, const Vec3& b, Vec3& onSeg, Vec3& onBox, bool shortcut) {
  const Quat& inv = box.inverse;
  Vec3 la = inv * (a - box.center), lb = inv * (b - box.center);
  const Vec3& h = box.halfExtents;
  auto dist2 = [&](float t) {
    Vec3 p = la + (lb - la) * t;
    Vec3 d = p - glm::clamp(p, -h, h);
    return glm::dot(d, d);
  };
  if (shortcut && DistanceRisesFromStart(la, lb, h)) {
    // The search could end no lower than the start, and the start wins ties below, so the
    // answer is the start's, bit for bit, without the search.
    float best = dist2(0);
    Vec3 lp = la + (lb - la) * 0.f;
    onSeg = box.center + box.rotation * lp;
    onBox = box.center + box.rotation * glm::clamp(lp, -h, h);
    return std::sqrt(best);
  }
  float lo = 0, hi = 1;
  if (glm::dot(lb - la, lb - la) > kEps) {
    const float g = 0.61803398875f;
    float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    float f1 = dist2(x1), f2 = dist2(x2);
    for (int i = 0; i < 28; ++i) {
      if (f1 <= f2) {
        hi = x2;
        x2 = x1;
        f2 = f1;
        x1 = hi - g * (hi - lo);
        f1 = dist2(x1);
      } else {
        lo = x1;
        x1 = x2;
        f1 = f2;
        x2 = lo + g * (hi - lo);
        f2 = dist2(x2);
      }
    }
  }
  float t = 0.5f * (lo + hi);
  // The ends are often the answer (a capsule standing on a floor); the search can only
  // approach them.
  float best = dist2(t);
  if (float d0 = dist2(0); d0 <= best) best = d0, t = 0;
  if (float d1 = dist2(1); d1 < best) best = d1, t = 1;
  Vec3 lp = la + (lb - la) * t;
  onSeg = box.center + box.rotation * lp;
  onBox = box.center + box.rotation * glm::clamp(lp, -h, h);
  return std::sqrt(best);
}

static Vec3 Axis(const Quat& q, int i) { return q * Vec3(i == 0, i == 1, i == 2); }

static bool BoxBoxOverlap(const ColliderShape& A, const ColliderShape& B) {
  Vec3 a[3] = {Axis(A.rotation, 0), Axis(A.rotation, 1), Axis(A.rotation, 2)};
  Vec3 b[3] = {Axis(B.rotation, 0), Axis(B.rotation, 1), Axis(B.rotation, 2)};
  Vec3 d = B.center - A.center;
  auto separated = [&](const Vec3& axis) {
    if (glm::dot(axis, axis) < 1e-8f) return false;  // parallel edges give no axis
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += A.halfExtents[i] * std::abs(glm::dot(a[i], axis));
      rb += B.halfExtents[i] * std::abs(glm::dot(b[i], axis));
    }
    return std::abs(glm::dot(d, axis)) > ra + rb;
  };
  for (int i = 0; i < 3; ++i)
    if (separated(a[i]) || separated(b[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (separated(glm::cross(a[i], b[j]))) return false;
  return true;
}

static bool BoundsOverlap(const ColliderShape& s, const ColliderShape& t) {
  return s.min.x <= t.max.x && t.min.x <= s.max.x && s.min.y <= t.max.y && t.min.y <= s.max.y && s.min.z <= t.max.z &&
         t.min.z <= s.max.z;
}

bool ShapesOverlap(const ColliderShape& s, const ColliderShape& t) {
  if (!BoundsOverlap(s, t)) return false;
  using T = ColliderShape::Type;
  if (s.type == T::Box && t.type == T::Box) return BoxBoxOverlap(s, t);
  if (s.type == T::Capsule && t.type == T::Capsule) {
    Vec3 c1, c2;
    ClosestSegmentSegment(s.a, s.b, t.a, t.b, c1, c2);
    float r = s.radius + t.radius;
    return glm::dot(c1 - c2, c1 - c2) <= r * r;
  }
  const ColliderShape& box = s.type == T::Box ? s : t;
  const ColliderShape& cap = s.type == T::Box ? t : s;
  Vec3 onSeg, onBox;
  return SegmentBoxClosest(box, cap.a, cap.b, onSeg, onBox) <= cap.radius;
}

// Ray (unit direction) against a box: slab test in the box's frame.
static bool RayBox(const ColliderShape& box, const Vec3& o, const Vec3& dir, float& tHit, Vec3& normal) {
  const Quat& inv = box.inverse;
  Vec3 lo = inv * (o - box.center), ld = inv * dir;
  float tmin = 0, tmax = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    float h = box.halfExtents[i];
    if (std::abs(ld[i]) < kEps) {
      if (lo[i] < -h || lo[i] > h) return false;
      continue;
    }
    float t1 = (-h - lo[i]) / ld[i], t2 = (h - lo[i]) / ld[i];
    float s = -1;
    if (t1 > t2) std::swap(t1, t2), s = 1;
    if (t1 > tmin) tmin = t1, axis = i, sign = s;
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  tHit = tmin;
  Vec3 ln(0);
  if (axis >= 0) ln[axis] = sign;
  else ln = -ld;  // the ray starts inside
  normal = box.rotation * ln;
  return true;
}

static bool RaySphere(const Vec3& c, float r, const Vec3& o, const Vec3& dir, float& t) {
  Vec3 m = o - c;
  float b = glm::dot(m, dir), cc = glm::dot(m, m) - r * r;
  if (cc > 0 && b > 0) return false;
  float disc = b * b - cc;
  if (disc < 0) return false;
  t = std::max(0.f, -b - std::sqrt(disc));
  return true;
}

static bool RayCapsule(const ColliderShape& cap, const Vec3& o, const Vec3& dir, float& tHit, Vec3& normal) {
  float best = std::numeric_limits<float>::infinity();
  float t;
  if (RaySphere(cap.a, cap.radius, o, dir, t)) best = std::min(best, t);
  if (RaySphere(cap.b, cap.radius, o, dir, t)) best = std::min(best, t);
  // The cylinder between the caps: solve in the plane across the axis.
  Vec3 axis = cap.b - cap.a;
  float len = glm::length(axis);
  if (len > kEps) {
    axis /= len;
    Vec3 m = o - cap.a;
    Vec3 dp = dir - axis * glm::dot(dir, axis), mp = m - axis * glm::dot(m, axis);
    float A = glm::dot(dp, dp), B = glm::dot(mp, dp), C = glm::dot(mp, mp) - cap.radius * cap.radius;
    if (A > kEps) {
      float disc = B * B - A * C;
      if (disc >= 0) {
        float tc = std::max(0.f, (-B - std::sqrt(disc)) / A);
        float along = glm::dot(m + dir * tc, axis);
        if (along >= 0 && along <= len && (C <= 0 || -B - std::sqrt(disc) >= 0)) best = std::min(best, tc);
      }
    }
  }
  if (!std::isfinite(best)) return false;
  tHit = best;
  Vec3 p = o + dir * best;
  Vec3 n = p - ClosestOnSegment(cap.a, cap.b, p);
  float nl = glm::length(n);
  normal = nl > kEps ? n / nl : -dir;
  return true;
}

}  // namespace physics_geometry

using namespace physics_geometry;

Vec3 Physics::ClosestPoint(const ColliderShape& s, const Vec3& p) {
  if (s.type == ColliderShape::Type::Box) return ClosestOnBox(s, p);
  Vec3 c = ClosestOnSegment(s.a, s.b, p);
  Vec3 d = p - c;
  float len = glm::length(d);
  return len <= s.radius ? p : c + d * (s.radius / len);
}

// ---- [SECTION] world -----------------------------------------------------------------------

namespace {
constexpr int kMaxCells = 64;  // more than this and a collider goes on the oversize list

struct Proxy {
  Collider* collider = nullptr;  // cleared by Remove, which OnDisable always reaches
  GameObject* object = nullptr;
  uint64_t id = 0;
  uint32_t serial = 0;  // bumped on every Remove: stale pairs and events name an old serial
  bool live = false;
  bool moved = false;  // its Transform or a parent moved since the shape was made
  bool dirty = false;
  bool trigger = false;
  bool inGrid = false;
  bool oversize = false;
  bool counted = false;  // counted on its layer (World::triggersOnLayer, solidsOnLayer)
  int layer = 0;
  int listedLayer = 0, listedAt = -1;  // its place in World::onLayer while in the grid
  uint32_t stamp = 0;  // query visit mark
  ColliderShape shape;
  int c0[3] = {0, 0, 0}, c1[3] = {-1, -1, -1};  // cell range, inclusive
  int nextOnTransform = -1;  // the next collider on the same Transform (its watch tag heads them)
};

// What a collider's shape was last made from besides its pose: its settings bytes and its
// object's layer, with the places to read them now. Kept apart from the proxies, one slot
// each, so the per-step comparison walks one small dense array.
struct SettingsCopy {
  const Collider* collider = nullptr;  // none: a free slot
  const int* layerAt = nullptr;
  const unsigned char* own = nullptr;  // the subclass's settings (radius, size...)
  const unsigned char* common = nullptr;  // center and isTrigger
  int layer = 0;
  uint8_t ownSize = 0, commonSize = 0;
  unsigned char ownCopy[Collider::kMaxSettingsBytes];
  unsigned char commonCopy[Collider::kMaxSettingsBytes];

  void Take(const Collider& c, const GameObject& o) {
    Collider::SettingsBytes mine = c.ShapeSettings(), shared = c.CommonSettings();
    collider = &c;
    layerAt = &o.layer;
    own = static_cast<const unsigned char*>(mine.data);
    common = static_cast<const unsigned char*>(shared.data);
    ownSize = uint8_t(std::min(mine.size, Collider::kMaxSettingsBytes));
    commonSize = uint8_t(std::min(shared.size, Collider::kMaxSettingsBytes));
    layer = o.layer;
    if (ownSize) std::memcpy(ownCopy, own, ownSize);
    std::memcpy(commonCopy, common, commonSize);
  }
  bool Same() const {
    return *layerAt == layer && SameBytes(common, commonCopy, commonSize) && SameBytes(own, ownCopy, ownSize);
  }
  // A few words compared in place of a library call per collider; words may overlap.
  static bool SameBytes(const unsigned char* now, const unsigned char* copy, size_t n) {
    auto word = [](const unsigned char* at, size_t k) {
      uint64_t v;
      std::memcpy(&v, at + k, sizeof v);
      return v;
    };
    if (n >= 8) {
      for (size_t k = 0; k + 8 < n; k += 8)
        if (word(now, k) != word(copy, k)) return false;
      return word(now, n - 8) == word(copy, n - 8);
    }
    if (n >= 4) {
      uint32_t a, b, c, d;
      std::memcpy(&a, now, 4), std::memcpy(&b, copy, 4);
      std::memcpy(&c, now + n - 4, 4), std::memcpy(&d, copy + n - 4, 4);
      return a == b && c == d;
    }
    for (size_t k = 0; k < n; ++k)
      if (now[k] != copy[k]) return false;
    return true;
  }
};

struct Pair {
  uint64_t idLo, idHi;
  int pLo, pHi;
  uint32_t sLo, sHi;
  bool operator<(const Pair& o) const { return idLo != o.idLo ? idLo < o.idLo : idHi < o.idHi; }
  bool SameAs(const Pair& o) const { return idLo == o.idLo && idHi == o.idHi; }
};

bool SameShape(const ColliderShape& x, const ColliderShape& y) {
  return x.type == y.type && x.min == y.min && x.max == y.max && x.center == y.center && x.rotation == y.rotation &&
         x.halfExtents == y.halfExtents && x.a == y.a && x.b == y.b && x.radius == y.radius;
}

int SafeLayer(int layer) { return LayerMask::IsValidLayer(layer) ? layer : 0; }

struct TriggerEvent {
  enum class Kind { Exit, Enter, Stay };
  Kind kind;
  Ref<Collider> a, b;
  int pa, pb;
  uint32_t sa, sb;
};

struct Contact {
  int proxy;
  Vec3 point, normal;
  float depth;      // > 0: overlapping by that much; <= 0: within the skin
  float surfaceUp;  // upward part of the touched face's normal (an edge: its most level face)
};

struct Capsule {
  Vec3 offA, offB;  // segment ends relative to the object's position
  float radius;
};

// The grid's cells by key. Lookups are much of every query and move, and a cell is never
// removed (an emptied cell keeps its list: movers pass through the same cells again and
// again, and the floor bounds how many there are), so open addressing in one table that
// only grows does, and a new cell's list starts with room, so filling it seldom allocates.
class CellMap {
 public:
  // Room for a club's floor made up front: a cell first entered during play takes a
  // prepared list instead of allocating one.
  CellMap() {
    _lists.reserve(kPreparedCells);
    _spare.resize(kPreparedCells);
    for (auto& v : _spare) v.reserve(kCellRoom);
    _wide.resize(kWideLists);
    for (auto& v : _wide) v.reserve(kWideRoom);
    while (_slots.size() < kPreparedCells * 2) Grow();
  }

  std::vector<int>* Find(uint64_t key) {
    if (_slots.empty()) return nullptr;
    for (size_t i = Hash(key) & _mask;; i = (i + 1) & _mask) {
      const Slot& s = _slots[i];
      if (s.list < 0) return nullptr;
      if (s.key == key) return &_lists[size_t(s.list)];
    }
  }

  std::vector<int>& operator[](uint64_t key) {
    if ((_lists.size() + 1) * 2 > _slots.size()) Grow();
    for (size_t i = Hash(key) & _mask;; i = (i + 1) & _mask) {
      Slot& s = _slots[i];
      if (s.list >= 0 && s.key == key) return _lists[size_t(s.list)];
      if (s.list < 0) {
        s.key = key;
        s.list = int32_t(_lists.size());
        if (!_spare.empty()) {
          _lists.push_back(std::move(_spare.back()));
          _spare.pop_back();
        } else {
          _lists.emplace_back().reserve(kCellRoom);
        }
        return _lists.back();
      }
    }
  }

  // A cell packed past its list's room (a crowd of 320 waiting on one spot) takes a wider
  // prepared list rather than growing its own in the frame it fills.
  void Widen(std::vector<int>& list) {
    if (_wide.empty() || _wide.back().capacity() <= list.capacity()) return;  // it grows by itself
    std::vector<int> wide = std::move(_wide.back());
    _wide.pop_back();
    wide.assign(list.begin(), list.end());
    list.swap(wide);
  }

 private:
  // A waiting line packs more than 16 colliders into one cell (seen at the bars of a full
  // club); a list that outgrew its room allocated in the frame the line grew.
  static constexpr size_t kCellRoom = 32;
  static constexpr size_t kPreparedCells = 4096;
  static constexpr size_t kWideLists = 64;
  static constexpr size_t kWideRoom = 128;
  struct Slot {
    uint64_t key = 0;
    int32_t list = -1;  // index in _lists; -1: empty slot
  };
  static size_t Hash(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return size_t(k);
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(_slots);
    const size_t n = std::max<size_t>(2048, old.size() * 2);
    _slots.assign(n, Slot{});
    _mask = n - 1;
    for (const Slot& s : old) {
      if (s.list < 0) continue;
      size_t i = Hash(s.key) & _mask;
      while (_slots[i].list >= 0) i = (i + 1) & _mask;
      _slots[i] = s;
    }
  }
  std::vector<Slot> _slots;
  size_t _mask = 0;
  std::vector<std::vector<int>> _lists;
  std::vector<std::vector<int>> _spare;  // prepared lists not yet given to a cell
  std::vector<std::vector<int>> _wide;   // prepared wider lists for the most crowded cells
};
}  // namespace

struct Physics::World final : TransformWatcher {
  Physics& physics;
  std::vector<Proxy> proxies;
  std::vector<SettingsCopy> copies;  // one per proxy slot
  std::vector<int> freeSlots;
  std::vector<int> movedList;  // proxies whose Transform told of a move since their refresh
  std::vector<int> dirtyList;
  // Live trigger volumes per layer, and the layers that have any: a moved solid only looks
  // for the trigger layers it may meet.
  std::array<int, LayerMask::kLayerCount> triggersOnLayer{}, solidsOnLayer{};
  uint32_t triggerLayers = 0, solidLayers = 0;
  // The proxies in the grid on each layer. A query that wants only a few thinly peopled
  // layers (a customer's demand zone looks for the player and the staff) tests those few
  // directly instead of walking the cells of every layer.
  std::array<std::vector<int>, LayerMask::kLayerCount> onLayer;
  uint32_t populatedLayers = 0;  // the layers whose list is not empty
  static constexpr size_t kDirectScan = 16;
  std::vector<int> oversize;
  // Each cell lists its proxies as (index << 5 | layer): a step skips the layers a moved
  // collider cannot meet without touching their proxies (a crowd of one layer that ignores
  // itself packs the same cells).
  CellMap grid;
  static int Entry(int i, int layer) { return (i << 5) | layer; }
  std::vector<Pair> pairs;  // overlapping trigger pairs, sorted
  uint64_t nextId = 1;
  uint32_t stamp = 0;
  size_t liveCount = 0;
  std::vector<int> scratch;
  // Buffers reused by every step and move, so a steady frame allocates nothing.
  std::vector<Pair> nextPairs;
  std::vector<int> dirtyScratch;
  std::vector<TriggerEvent> exits, enters, stays;
  std::vector<Ref<Component>> receivers;
  std::vector<int> moveCandidates;
  std::vector<Contact> contacts, lastContacts;

  // Colliders that come and go during play (pooled items, customers) take room made here.
  explicit World(Physics& p) : physics(p) {
    proxies.reserve(kPreparedProxies);
    copies.reserve(kPreparedProxies);
    for (auto& l : onLayer) l.reserve(kPreparedProxies);
    freeSlots.reserve(kPreparedProxies);
    movedList.reserve(kPreparedProxies);
    dirtyList.reserve(kPreparedProxies);
    dirtyScratch.reserve(kPreparedProxies);
    oversize.reserve(64);
    // Trigger pairs and a step's events: a busy club's worth.
    pairs.reserve(kPreparedPairs);
    nextPairs.reserve(kPreparedPairs);
    for (auto* events : {&exits, &enters, &stays}) events->reserve(kPreparedPairs);
    moveCandidates.reserve(kPreparedProxies);  // a move's candidates are live proxies, each once
    contacts.reserve(CharacterController::kHitRoom);
    lastContacts.reserve(CharacterController::kHitRoom);
  }
  static constexpr size_t kPreparedProxies = 2048;
  static constexpr size_t kPreparedPairs = 1024;

  // Every live collider on the moved Transform redoes its shape at its next refresh.
  void OnTransformMoved(Transform&, int tag) override {
    for (int i = tag; i >= 0 && i < int(proxies.size()); i = proxies[size_t(i)].nextOnTransform) {
      Proxy& p = proxies[size_t(i)];
      if (p.moved) continue;
      p.moved = true;
      movedList.push_back(i);
    }
  }

  // Keeps the trigger and solid counts per layer, and their masks, in step with a proxy's
  // trigger flag and layer: counted while in physics, as what its shape was made with.
  void Count(Proxy& p, bool count) {
    if (p.counted == count) return;
    p.counted = count;
    int& n = (p.trigger ? triggersOnLayer : solidsOnLayer)[size_t(p.layer)];
    uint32_t& mask = p.trigger ? triggerLayers : solidLayers;
    n += count ? 1 : -1;
    if (n > 0) mask |= 1u << p.layer;
    else mask &= ~(1u << p.layer);
  }

  float cell() const { return physics.settings.cellSize > 0.01f ? physics.settings.cellSize : 0.01f; }
  // floor() for the clamped range, where every whole number is a float: truncate, then step
  // down below zero (the library floor was a visible part of every query).
  static int FloorToInt(float v) {
    const int i = int(v);
    return float(i) > v ? i - 1 : i;
  }
  static uint64_t Key(int x, int y, int z) {
    auto u = [](int v) { return uint64_t(uint32_t(v + (1 << 20)) & 0x1fffff); };
    return (u(x) << 42) | (u(y) << 21) | u(z);
  }
  void CellRange(const Vec3& mn, const Vec3& mx, int c0[3], int c1[3]) const {
    float inv = 1.f / cell();
    for (int i = 0; i < 3; ++i) {
      c0[i] = FloorToInt(std::clamp(mn[i] * inv, -1e6f, 1e6f));
      c1[i] = FloorToInt(std::clamp(mx[i] * inv, -1e6f, 1e6f));
    }
  }
  static long CellCount(const int c0[3], const int c1[3]) {
    return long(c1[0] - c0[0] + 1) * long(c1[1] - c0[1] + 1) * long(c1[2] - c0[2] + 1);
  }

  void Unlink(int i) {
    Proxy& p = proxies[i];
    if (!p.inGrid) return;
    p.inGrid = false;
    std::vector<int>& listed = onLayer[size_t(p.listedLayer)];
    proxies[size_t(listed.back())].listedAt = p.listedAt;
    listed[size_t(p.listedAt)] = listed.back();
    listed.pop_back();
    if (listed.empty()) populatedLayers &= ~(1u << p.listedLayer);
    p.listedAt = -1;
    if (p.oversize) {
      oversize.erase(std::find(oversize.begin(), oversize.end(), i));
      return;
    }
    for (int x = p.c0[0]; x <= p.c1[0]; ++x)
      for (int y = p.c0[1]; y <= p.c1[1]; ++y)
        for (int z = p.c0[2]; z <= p.c1[2]; ++z) {
          std::vector<int>* cellList = grid.Find(Key(x, y, z));
          if (!cellList) continue;
          auto& v = *cellList;
          auto pos = std::find_if(v.begin(), v.end(), [&](int e) { return (e >> 5) == i; });
          if (pos != v.end()) {
            *pos = v.back();
            v.pop_back();
          }
        }
  }

  void Link(int i) {
    Proxy& p = proxies[i];
    CellRange(p.shape.min, p.shape.max, p.c0, p.c1);
    p.inGrid = true;
    p.listedLayer = p.layer;
    p.listedAt = int(onLayer[size_t(p.layer)].size());
    onLayer[size_t(p.layer)].push_back(i);
    populatedLayers |= 1u << p.layer;
    p.oversize = CellCount(p.c0, p.c1) > kMaxCells;
    if (p.oversize) {
      oversize.push_back(i);
      return;
    }
    for (int x = p.c0[0]; x <= p.c1[0]; ++x)
      for (int y = p.c0[1]; y <= p.c1[1]; ++y)
        for (int z = p.c0[2]; z <= p.c1[2]; ++z) {
          std::vector<int>& cell = grid[Key(x, y, z)];
          if (cell.size() == cell.capacity()) grid.Widen(cell);
          cell.push_back(Entry(i, p.layer));
        }
  }

  void MarkDirty(int i) {
    if (!proxies[i].dirty) {
      proxies[i].dirty = true;
      dirtyList.push_back(i);
    }
  }

  // A still collider's Transform must have told of every move: debug builds check that its
  // shape is still the one its pose gives, so a move that went unheard shows in a test.
  void CheckStill(const Proxy& p) const {
#ifndef NDEBUG
    if (!SameShape(p.collider->WorldShape(), p.shape))
      Ctx().log().Error("physics: collider on '" + p.object->Path() +
                        "' moved without its Transform being told; its shape was out of date");
#else
    (void)p;
#endif
  }

  // Brings one proxy's shape up to date; re-links it in the grid when its cells changed.
  void Refresh(int i) {
    Proxy& p = proxies[i];
    if (!p.live) return;
    // Unchanged settings bytes give the trigger flag and layer the shape was made with.
    SettingsCopy& copy = copies[size_t(i)];
    const bool sameSettings = p.inGrid && copy.Same();
    if (sameSettings && !p.moved) {
      CheckStill(p);
      return;
    }
    const bool trig = sameSettings ? p.trigger : p.collider->IsTriggerVolume();
    const int layer = sameSettings ? p.layer : SafeLayer(p.object->layer);
    p.moved = false;
    ColliderShape s = p.collider->WorldShape();
    if (!sameSettings) copy.Take(*p.collider, *p.object);
    if (p.inGrid && SameShape(s, p.shape) && trig == p.trigger && layer == p.layer) {
      p.shape = s;  // equal, but kept bit for bit as the pose gives it (a move reads it back)
      return;
    }
    const bool relayered = layer != p.layer;  // its cell entries carry the layer
    Count(p, false);
    p.shape = s;
    p.trigger = trig;
    p.layer = layer;
    Count(p, true);
    int c0[3], c1[3];
    CellRange(s.min, s.max, c0, c1);
    if (!p.inGrid || relayered || !std::equal(c0, c0 + 3, p.c0) || !std::equal(c1, c1 + 3, p.c1)) {
      Unlink(i);
      Link(i);
    }
    MarkDirty(i);
  }

  // Every live proxy whose bounds touch [mn, mx], each once, in no particular order.
  // `layers`: only proxies on these layers (bit per layer).
  template <class F>
  void ForEachInBounds(const Vec3& mn, const Vec3& mx, F&& f, uint32_t layers = ~0u) {
    ++stamp;
    auto visit = [&](int j) {
      Proxy& q = proxies[j];
      if (!q.live || q.stamp == stamp) return;
      q.stamp = stamp;
      if (q.shape.min.x <= mx.x && mn.x <= q.shape.max.x && q.shape.min.y <= mx.y && mn.y <= q.shape.max.y &&
          q.shape.min.z <= mx.z && mn.z <= q.shape.max.z)
        f(j);
    };
    // Every proxy in the grid is on its layer's list, so the wanted layers' lists hold all
    // the grid could give; when they are short, testing them is cheaper than the cells.
    if (layers != ~0u) {
      layers &= populatedLayers;
      size_t wanted = 0;
      for (uint32_t m = layers; m && wanted <= kDirectScan; m &= m - 1) wanted += onLayer[size_t(std::countr_zero(m))].size();
      if (wanted <= kDirectScan) {
        for (uint32_t m = layers; m; m &= m - 1)
          for (int j : onLayer[size_t(std::countr_zero(m))]) visit(j);
        return;
      }
    }
    int c0[3], c1[3];
    CellRange(mn, mx, c0, c1);
    if (CellCount(c0, c1) > kMaxCells * 4) {
      // A huge query region: walking every proxy is cheaper than walking empty cells.
      for (int j = 0; j < int(proxies.size()); ++j)
        if ((layers >> proxies[j].layer) & 1u) visit(j);
      return;
    }
    for (int x = c0[0]; x <= c1[0]; ++x)
      for (int y = c0[1]; y <= c1[1]; ++y)
        for (int z = c0[2]; z <= c1[2]; ++z) {
          const std::vector<int>* cellList = grid.Find(Key(x, y, z));
          if (!cellList) continue;
          for (int e : *cellList)
            if ((layers >> (e & 31)) & 1u) visit(e >> 5);
        }
    for (int j : oversize)
      if ((layers >> proxies[j].layer) & 1u) visit(j);
  }

  // Query candidates are refreshed before they are tested, so a collider moved since the
  // last step is seen where it is now as long as it was already near the query.
  void Candidates(const Vec3& mn, const Vec3& mx, std::vector<int>& out, uint32_t layers = ~0u) {
    out.clear();
    ForEachInBounds(mn, mx, [&](int j) { out.push_back(j); }, layers);
    for (int j : out) Refresh(j);
    std::sort(out.begin(), out.end(), [&](int x, int y) { return proxies[x].id < proxies[y].id; });
  }
};

Physics::Physics() : _world(std::make_unique<World>(*this)) {}
Physics::~Physics() {
  // Colliders still registered (a scene torn down without hooks) must not call back.
  for (Proxy& p : _world->proxies)
    if (p.live && p.collider) {
      p.collider->transform().Unwatch(-1);
      p.collider->_proxy = -1;
      p.collider->_physics = nullptr;
    }
}

size_t Physics::colliderCount() const { return _world->liveCount; }
size_t Physics::triggerPairCount() const { return _world->pairs.size(); }

void Physics::Add(Collider& c) {
  if (c._proxy >= 0) return;
  World& w = *_world;
  int i;
  if (!w.freeSlots.empty()) {
    i = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    i = int(w.proxies.size());
    w.proxies.emplace_back();
    w.copies.emplace_back();
  }
  Proxy& p = w.proxies[i];
  if (c._id == 0) c._id = w.nextId++;
  p.collider = &c;
  p.object = &c.gameObject();
  p.id = c._id;
  p.live = true;
  p.inGrid = false;
  p.moved = false;
  p.dirty = false;
  p.counted = false;
  c._proxy = i;
  c._physics = this;
  // A second collider on one Transform joins the first one's list.
  p.nextOnTransform = c.transform().watchTag();
  c.transform().Watch(w, i);
  ++w.liveCount;
  if (!LayerMask::IsValidLayer(p.object->layer))
    Ctx().log().Error("physics: object '" + p.object->Path() + "' has layer " + std::to_string(p.object->layer) +
                      ", outside 0..31; it is treated as layer 0");
  w.Refresh(i);
}

void Physics::Remove(Collider& c, bool transformAlive) {
  if (c._proxy < 0) return;
  World& w = *_world;
  int i = c._proxy;
  w.Unlink(i);
  Proxy& p = w.proxies[i];
  if (transformAlive) {
    Transform& t = c.transform();
    int head = t.watchTag();
    if (head == i) {
      head = p.nextOnTransform;
    } else {
      for (int k = head; k >= 0; k = w.proxies[size_t(k)].nextOnTransform)
        if (w.proxies[size_t(k)].nextOnTransform == i) {
          w.proxies[size_t(k)].nextOnTransform = p.nextOnTransform;
          break;
        }
    }
    t.Unwatch(head);
  }
  p.nextOnTransform = -1;
  w.Count(p, false);
  w.copies[size_t(i)].collider = nullptr;
  p.live = false;
  p.collider = nullptr;
  p.object = nullptr;
  ++p.serial;
  // Its entry in the dirty list, if any, is skipped as not live.
  p.dirty = false;
  w.freeSlots.push_back(i);
  c._proxy = -1;
  --w.liveCount;
}

void Physics::SyncTransforms() {
  World& w = *_world;
  // A refresh writes no Transform, so the list does not grow while it is walked.
  for (int i : w.movedList) w.Refresh(i);
  w.movedList.clear();
  const int n = int(w.copies.size());
  for (int i = 0; i < n; ++i) {
    const SettingsCopy& c = w.copies[size_t(i)];
    if (c.collider && !c.Same()) w.Refresh(i);
  }
#ifndef NDEBUG
  // Every still collider's shape must be the one its pose gives: a move its Transform did
  // not tell of shows here in a test.
  for (const Proxy& p : w.proxies)
    if (p.live && p.inGrid) w.CheckStill(p);
#endif
}

// ---- [SECTION] step ------------------------------------------------------------------------


void Physics::Step(float) {
  World& w = *_world;
  SyncTransforms();

  // Pairs of unchanged colliders stand; every dirty collider is tested afresh.
  std::vector<Pair>& next = w.nextPairs;
  next.clear();
  auto valid = [&](int p, uint32_t s) { return w.proxies[p].live && w.proxies[p].serial == s; };
  for (const Pair& pr : w.pairs)
    if (valid(pr.pLo, pr.sLo) && valid(pr.pHi, pr.sHi) && !w.proxies[pr.pLo].dirty && !w.proxies[pr.pHi].dirty)
      next.push_back(pr);

  std::vector<int>& dirty = w.dirtyScratch;
  dirty.clear();
  dirty.swap(w.dirtyList);
  for (int i : dirty) {
    Proxy& p = w.proxies[i];
    if (!p.live || !p.dirty) continue;
    const int pl = p.layer;
    // A solid only pairs with trigger volumes: the layers without one hold nothing for it.
    const uint32_t layers = settings.collisionMatrix[size_t(pl)] & (p.trigger ? ~0u : w.triggerLayers);
    if (!(layers & w.populatedLayers)) continue;
    w.ForEachInBounds(p.shape.min, p.shape.max, [&](int j) {
      if (j == i) return;
      Proxy& q = w.proxies[j];
      if (q.dirty && j < i) return;  // that pair is found from j's side
      if (q.object == p.object || !(p.trigger || q.trigger)) return;
      if (!settings.LayersCollide(pl, q.layer)) return;
      if (!ShapesOverlap(p.shape, q.shape)) return;
      bool pFirst = p.id < q.id;
      next.push_back(pFirst ? Pair{p.id, q.id, i, j, p.serial, q.serial} : Pair{q.id, p.id, j, i, q.serial, p.serial});
    }, layers);
  }
  for (int i : dirty) w.proxies[i].dirty = false;
  std::sort(next.begin(), next.end());

  // Diff against the previous list. A pair that vanished because a side left physics gets
  // no exit: only pairs whose colliders are both still registered do.
  std::vector<TriggerEvent>& exits = w.exits;
  std::vector<TriggerEvent>& enters = w.enters;
  std::vector<TriggerEvent>& stays = w.stays;
  exits.clear();
  enters.clear();
  stays.clear();
  auto event = [&](TriggerEvent::Kind k, const Pair& pr) {
    return TriggerEvent{k, Ref<Collider>(w.proxies[pr.pLo].collider), Ref<Collider>(w.proxies[pr.pHi].collider),
                        pr.pLo, pr.pHi, pr.sLo, pr.sHi};
  };
  size_t i = 0, j = 0;
  while (i < w.pairs.size() || j < next.size()) {
    if (j == next.size() || (i < w.pairs.size() && w.pairs[i] < next[j])) {
      const Pair& old = w.pairs[i++];
      if (valid(old.pLo, old.sLo) && valid(old.pHi, old.sHi)) exits.push_back(event(TriggerEvent::Kind::Exit, old));
    } else if (i == w.pairs.size() || next[j] < w.pairs[i]) {
      enters.push_back(event(TriggerEvent::Kind::Enter, next[j]));
      stays.push_back(event(TriggerEvent::Kind::Stay, next[j++]));
    } else {
      ++i;
      stays.push_back(event(TriggerEvent::Kind::Stay, next[j++]));
    }
  }
  w.pairs.swap(next);

  // Delivery. Hooks may change anything; before every single call both colliders must
  // still be the registrations the event was computed for.
  auto stillValid = [&](const TriggerEvent& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    return a && b && a->_proxy == e.pa && b->_proxy == e.pb && valid(e.pa, e.sa) && valid(e.pb, e.sb);
  };
  std::vector<Ref<Component>>& receivers = w.receivers;
  auto deliver = [&](const TriggerEvent& e) {
    for (int side = 0; side < 2; ++side) {
      if (!stillValid(e)) return;
      const Ref<Collider>& self = side == 0 ? e.a : e.b;
      const Ref<Collider>& other = side == 0 ? e.b : e.a;
      receivers.clear();
      const ClassInfo::Hook hook = e.kind == TriggerEvent::Kind::Exit    ? ClassInfo::kTriggerExit
                                   : e.kind == TriggerEvent::Kind::Enter ? ClassInfo::kTriggerEnter
                                                                         : ClassInfo::kTriggerStay;
      for (auto& c : self->gameObject().components())
        if (c->GetClass().Has(hook)) receivers.emplace_back(c.get());
      for (const Ref<Component>& r : receivers) {
        if (!stillValid(e)) return;
        Component* c = r.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        Collider& o = *other.Get();
        switch (e.kind) {
          case TriggerEvent::Kind::Exit: c->OnTriggerExit(o); break;
          case TriggerEvent::Kind::Enter: c->OnTriggerEnter(o); break;
          case TriggerEvent::Kind::Stay: c->OnTriggerStay(o); break;
        }
      }
    }
  };
  for (const auto& e : exits) deliver(e);
  for (const auto& e : enters) deliver(e);
  for (const auto& e : stays) deliver(e);
}

// ---- [SECTION] queries ---------------------------------------------------------------------

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
  float len = glm::length(direction);
  if (len < kEps || !(maxDistance >= 0)) return false;
  Vec3 dir = direction / len;
  World& w = *_world;
  SyncTransforms();
  // Long rays walk the grid cell by cell would be finer; rays here are short ground and
  // line-of-sight checks, so the bounds of the whole ray do.
  float reach = std::isfinite(maxDistance) ? maxDistance : 1e4f;
  Vec3 end = origin + dir * reach;
  bool found = false;
  float best = reach;
  uint64_t bestId = 0;
  w.ForEachInBounds(glm::min(origin, end), glm::max(origin, end), [&](int j) {
    Proxy& q = w.proxies[j];
    if (!mask.Contains(q.layer) || (q.trigger && triggers == QueryTriggers::Ignore)) return;
    float t;
    Vec3 n;
    bool ok = q.shape.type == ColliderShape::Type::Box ? RayBox(q.shape, origin, dir, t, n) : RayCapsule(q.shape, origin, dir, t, n);
    if (!ok || t > best || (found && t == best && q.id > bestId)) return;
    found = true;
    best = t;
    bestId = q.id;
    hit.collider = q.collider;
    hit.distance = t;
    hit.point = origin + dir * t;
    hit.normal = n;
  });
  return found;
}

// Colliders overlapping `s`, in id order so callers see the same order every run.
std::vector<Collider*> Physics::Overlap(const ColliderShape& s, LayerMask mask, QueryTriggers triggers) {
  World& w = *_world;
  SyncTransforms();
  std::vector<std::pair<uint64_t, Collider*>> found;
  w.ForEachInBounds(s.min, s.max, [&](int j) {
    Proxy& q = w.proxies[j];
    if (!mask.Contains(q.layer) || (q.trigger && triggers == QueryTriggers::Ignore)) return;
    if (ShapesOverlap(s, q.shape)) found.emplace_back(q.id, q.collider);
  });
  std::sort(found.begin(), found.end());
  std::vector<Collider*> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
  return Overlap(Collider::CapsuleShape(center, center, std::max(0.f, radius)), mask, triggers);
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                           LayerMask mask, QueryTriggers triggers) {
  return Overlap(Collider::BoxShape(center, rotation, glm::abs(halfExtents)), mask, triggers);
}

// ---- [SECTION] controller ------------------------------------------------------------------
//
// The move is cut into sub-steps no longer than half the radius, so nothing thinner than
// that is passed through. After each sub-step the capsule is pushed out of every solid it
// overlaps: walkable surfaces push straight up (no creeping down slopes), steeper ones push
// sideways only (no climbing walls), and the part of the motion into a wall is lost, which
// leaves the slide along it. A blocked sub-step on the ground is retried lifted by
// `stepOffset`, then set down; it is kept when that got further.

namespace {
}  // namespace

uint32_t Physics::MoveController(CharacterController& cc, const Vec3& motion) {
  World& w = *_world;
  Transform& tr = cc.transform();
  Vec3 start = tr.position();
  if (cc._proxy >= 0) w.Refresh(cc._proxy);
  // A refreshed proxy holds the shape its pose gives now, bit for bit.
  const ColliderShape own = cc._proxy >= 0 ? w.proxies[size_t(cc._proxy)].shape : cc.WorldShape();
  Capsule cap{own.a - start, own.b - start, own.radius};
  const float skin = std::max(0.f, cc.skinWidth);
  const float walkCos = std::cos(std::clamp(cc.slopeLimit, 0.f, 90.f) * math::kDeg2Rad);
  const int myLayer = SafeLayer(cc.gameObject().layer);
  const bool wasGrounded = cc.isGrounded();

  cc._hits.clear();
  uint32_t flags = CharacterController::None;
  float moveLen = glm::length(motion);
  Vec3 moveDir = moveLen > kEps ? motion / moveLen : Vec3(0);
  Vec3 travel = moveLen < cc.minMoveDistance ? Vec3(0) : motion;

  // Every solid the whole move could touch, refreshed once.
  float reach = cap.radius + skin + std::max(0.f, cc.stepOffset) + 0.01f;
  Vec3 lo = glm::min(glm::min(own.a, own.b), glm::min(own.a, own.b) + travel) - Vec3(reach);
  Vec3 hi = glm::max(glm::max(own.a, own.b), glm::max(own.a, own.b) + travel) + Vec3(reach);
  std::vector<int>& cands = w.moveCandidates;
  // Only solids stop a controller: the layers it may meet that hold any.
  w.Candidates(lo, hi, cands, settings.CollisionMask(myLayer).bits & w.solidLayers);
  cands.erase(std::remove_if(cands.begin(), cands.end(),
                             [&](int j) {
                               const Proxy& q = w.proxies[j];
                               return !q.live || q.trigger || q.object == &cc.gameObject() ||
                                      !settings.LayersCollide(myLayer, q.layer);
                             }),
              cands.end());

  const float boundsReach = (cap.radius + skin) * 1.01f + 1e-3f;
  const float boundsReach2 = boundsReach * boundsReach;
  // The contacts in `contacts` are of this position (bit for bit) while `contactsKept`: the
  // final flags usually ask again where the last push-out looked, and get the same answer.
  Vec3 contactsPos(0);
  bool contactsKept = false;
  auto contactsAt = [&](const Vec3& pos, std::vector<Contact>& out) {
    contactsKept = &out == &w.contacts;
    contactsPos = pos;
    out.clear();
    Vec3 a = pos + cap.offA, b = pos + cap.offB;
    const Vec3 segLo = glm::min(a, b), segHi = glm::max(a, b);
    for (int j : cands) {
      const ColliderShape& s = w.proxies[j].shape;
      // Bounds apart by more than the reach cannot touch: skipped before the closest-point
      // search, which would find them out of reach too (the margin outweighs its rounding).
      const Vec3 gap = glm::max(glm::max(s.min - segHi, segLo - s.max), Vec3(0));
      if (glm::dot(gap, gap) > boundsReach2) continue;
      Vec3 onSeg, onOther;
      float dist;
      if (s.type == ColliderShape::Type::Box) {
        dist = SegmentBoxClosest(s, a, b, onSeg, onOther);
      } else {
        ClosestSegmentSegment(a, b, s.a, s.b, onSeg, onOther);
        Vec3 d = onSeg - onOther;
        dist = glm::length(d) - s.radius;
        float dl = glm::length(d);
        if (dl > kEps) onOther += d * (s.radius / dl);
      }
      if (dist >= cap.radius + skin) continue;
      Vec3 n;
      float depth;
      if (dist > 1e-5f) {
        n = (onSeg - onOther) / std::max(glm::length(onSeg - onOther), kEps);
        depth = cap.radius - dist;
      } else if (s.type == ColliderShape::Type::Box) {
        // The axis inside the box: out through the nearest face.
        Vec3 l = ToBoxLocal(s, onSeg);
        int axis = 0;
        float least = std::numeric_limits<float>::infinity();
        for (int k = 0; k < 3; ++k) {
          float pen = s.halfExtents[k] - std::abs(l[k]);
          if (pen < least) least = pen, axis = k;
        }
        Vec3 ln(0);
        ln[axis] = l[axis] >= 0 ? 1.f : -1.f;
        n = s.rotation * ln;
        depth = cap.radius + least;
        onOther = onSeg + n * least;
      } else {
        n = Vec3(0, 1, 0);
        depth = cap.radius + s.radius;
      }
      float up = n.y;
      if (s.type == ColliderShape::Type::Box) {
        Vec3 l = ToBoxLocal(s, onOther);
        for (int k = 0; k < 3; ++k)
          if (std::abs(l[k]) >= s.halfExtents[k] - 1e-4f) {
            Vec3 ln(0);
            ln[k] = l[k] >= 0 ? 1.f : -1.f;
            up = std::max(up, (s.rotation * ln).y);
          }
      }
      out.push_back({j, onOther, n, depth, up});
    }
  };

  std::vector<Contact>& contacts = w.contacts;
  // Pushes `pos` out of every solid; returns the horizontal motion lost against walls.
  auto resolve = [&](Vec3& pos, bool record) {
    bool blockedSide = false;
    for (int iter = 0; iter < 4; ++iter) {
      contactsAt(pos, contacts);
      const Contact* deepest = nullptr;
      for (const Contact& c : contacts) {
        if (record) {
          if (c.normal.y >= walkCos) flags |= CharacterController::Below;
          else if (c.normal.y <= -walkCos) flags |= CharacterController::Above;
          else flags |= CharacterController::Sides;
          Collider* other = w.proxies[c.proxy].collider;
          auto seen = std::find_if(cc._hits.begin(), cc._hits.end(),
                                   [&](const ControllerColliderHit& h) { return h.collider == other; });
          if (seen == cc._hits.end()) cc._hits.push_back({Ref<Collider>(other), c.point, c.normal, moveDir, moveLen});
        }
        if (c.depth > 1e-5f && (!deepest || c.depth > deepest->depth)) deepest = &c;
      }
      // Only the deepest contact is applied per round; the others are measured again.
      if (!deepest) break;
      const Contact& c = *deepest;
      if (c.normal.y >= walkCos) {
        pos.y += c.depth / std::max(c.normal.y, 0.05f);
      } else {
        Vec3 hn(c.normal.x, 0, c.normal.z);
        float hl = glm::length(hn);
        if (c.normal.y < 0 || hl < kEps) {
          pos += c.normal * c.depth;  // ceilings push down
        } else {
          pos += hn / hl * (c.depth / hl);
          blockedSide = true;
        }
      }
    }
    return blockedSide;
  };
  auto penetrates = [&](const Vec3& pos) {
    contactsAt(pos, contacts);
    for (const Contact& c : contacts)
      if (c.depth > 1e-3f) return true;
    return false;
  };

  Vec3 pos = start;
  int steps = std::clamp(int(std::ceil(glm::length(travel) / std::max(cap.radius * 0.5f, 0.01f))), 1, 64);
  Vec3 d = travel / float(steps);
  Vec3 dh(d.x, 0, d.z);
  bool grounded = wasGrounded;
  for (int s = 0; s < steps; ++s) {
    Vec3 from = pos;
    pos += d;
    uint32_t before = flags;
    bool blocked = resolve(pos, true);
    if ((flags & CharacterController::Below) && !(before & CharacterController::Below)) grounded = true;
    if (blocked && grounded && cc.stepOffset > 0 && glm::length(dh) > kEps) {
      Vec3 up(0, cc.stepOffset, 0);
      Vec3 q = from + up;
      if (!penetrates(q)) {
        q += dh;
        if (!penetrates(q)) {
          // Set down onto whatever is below; rounded feet meet a ledge's edge first, so any
          // upward contact lifts here, and the landing counts when the face is walkable.
          q -= up + Vec3(0, skin, 0);
          float lifted = 0;
          for (int iter = 0; iter < 6; ++iter) {
            contactsAt(q, contacts);
            const Contact* deepest = nullptr;
            for (const Contact& c : contacts)
              if (c.depth > 1e-5f && (!deepest || c.depth > deepest->depth)) deepest = &c;
            if (!deepest) break;
            if (deepest->normal.y > 0.05f) {
              float rise = deepest->depth / deepest->normal.y;
              q.y += rise;
              lifted += rise;
            } else {
              q += deepest->normal * deepest->depth;
            }
          }
          bool landed = false;
          contactsAt(q, contacts);
          for (const Contact& c : contacts) landed |= c.surfaceUp >= walkCos && c.normal.y > 0.05f;
          float gotStep = glm::length(Vec3(q.x - from.x, 0, q.z - from.z));
          float gotFlat = glm::length(Vec3(pos.x - from.x, 0, pos.z - from.z));
          if (landed && lifted <= cc.stepOffset + skin && !penetrates(q) && gotStep > gotFlat + 1e-4f) pos = q;
        }
      }
    }
  }
  // The final contacts decide the flags a caller sees next (touching within the skin counts).
  flags = CharacterController::None | (flags & (CharacterController::Sides | CharacterController::Above));
  {
    std::vector<Contact>& last = w.lastContacts;
    if (contactsKept && std::memcmp(&contactsPos, &pos, sizeof pos) == 0) last.assign(contacts.begin(), contacts.end());
    else contactsAt(pos, last);
    for (const Contact& c : last) {
      if (c.normal.y >= walkCos) flags |= CharacterController::Below;
      else if (c.normal.y <= -walkCos) flags |= CharacterController::Above;
    }
  }

  tr.SetPosition(pos);
  if (cc._proxy >= 0) w.Refresh(cc._proxy);
  cc._flags = flags;
  Time* time = Context::TryCurrent() ? &Ctx().time() : nullptr;
  float dt = time ? (time->inFixedStep ? time->fixedDeltaTime : time->deltaTime) : 0.f;
  cc._velocity = dt > 0 ? (pos - start) / dt : Vec3(0);
  if (!cc._hits.empty()) cc._lastHit = cc._hits.back();
  return flags;
}
