// The box-shaped delivery area of a Producer: a grid of sizeX x sizeZ slots per layer and
// sizeY layers inside the area's own rendered box. An item tagged "Collectable" that enters
// the area's trigger takes the first free slot and lies there on its side; a slot frees as
// soon as its item has another parent (it was picked up).
#pragma once
#include <cstdint>
#include <vector>

#include "game/CollectableType.h"
#include "platform/core/Bounds.h"
#include "platform/core/Component.h"

class Collectable;
class Producer;

class CollectingArea : public Component {
  NC_CLASS(CollectingArea)
 public:
  static constexpr const char* Collectable = "Collectable";  // the items' tag

  struct Index3D {
    int32_t x = 0, y = 0, z = 0;
    Index3D(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}
    bool operator==(const Index3D&) const = default;
  };

  bool autoSizeOn = true;
  CollectableType collectableType = CollectableType::Money;
  int32_t sizeY = 1;
  int32_t sizeX = 1;
  int32_t sizeZ = 1;
  float spaceInBetween = 0.1f;
  float itemMoveDuration = 0.3f;
  Ref<Producer> producer;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  int32_t GetMaxSize() const { return sizeY * sizeX * sizeZ; }
  Index3D Get3DIndex(int32_t index) const;
  Vec3 get3DIndexVector(int32_t index) const;
  int32_t FindFirstEmptyIndex() const;
  void UpdateCollectables();
  void MoveCollectable(::Collectable& collectable, int32_t index);
  void MoveToLocalPosition(::Collectable& collectable, const Vec3& targetPosition, float countedDuration);

  // The item in slot i, or nullptr.
  ::Collectable* At(int32_t index) const;
  const Bounds& bounds() const { return _collectingAreaBounds; }

 private:
  void ResetSlots();
  Bounds _collectingAreaBounds;
  std::vector<Ref<::Collectable>> _collectables;
  std::vector<bool> _positionsOccupied;
};
