// Owns the pool and the predefined box of each kind of item. Created before the saved
// components (priority -600), which read the boxes and templates as they restore.
#pragma once
#include <map>

#include "platform/core/Bounds.h"
#include "collectables/CollectableHolder.h"
#include "platform/core/Component.h"
#include "platform/core/SerializedDictionary.h"

class CollectablePool;
class ParticlePool;

using CollectablePrefabDictionary = SerializedDictionary<CollectableType, Ref<GameObject>>;
using CollectablePools = SerializedDictionary<CollectableType, Ref<CollectablePool>>;

class CollectableManager : public Component {
  NC_CLASS(CollectableManager)
 public:
  static CollectableManager* Instance();

  CollectablePrefabDictionary collectablePrefabs;
  CollectablePools collectablePools;
  Ref<ParticlePool> moneySpawnPool;

  void Awake() override;
  void OnDestroy() override;

  void CalculatePredefinedBounds();
  // The kind's box; a kind without a template logs an error and reads as a zero box.
  Bounds GetPredefinedBounds(CollectableType type) const;
  bool HasPredefinedBounds(CollectableType type) const { return _bounds.count(type) != 0; }
  // Stacking sizes of a carried stack, 0 for a kind without a template (no error line):
  // half the kind's height, and the deepest box of all kinds (a column's spacing).
  static float HalfHeightOf(CollectableType type);
  static float DeepestBox();
  // The pool of a kind, or nullptr (with an error line) when content gave it none.
  CollectablePool* PoolOf(CollectableType type) const;
  GameObject* PrefabOf(CollectableType type) const;

 private:
  std::map<CollectableType, Bounds> _bounds;
};
