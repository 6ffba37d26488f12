// The carried items in carried order (index 0 = bottom of the first column), and their
// kinds as the saved list `_collectables`, kept equal to the items after every change so
// that a killed game restores exactly the stack it showed. On creation the saved kinds
// are rebuilt as new items from the kinds' templates.
#pragma once
#include <vector>

#include "collectables/ItemNeededDictionary.h"
#include "game/Event.h"
#include "save/SaveData.h"

class Collectable;

class PlayerCarrySave : public Save::SaveData {
  NC_CLASS(PlayerCarrySave)
 public:
  // Raised with the per-kind counts after every change of a player's stack (bag panel).
  static Event<const ItemNeededDictionary&>& OnCollectablesUpdated();

  std::vector<Ref<Collectable>> collectables;  // not saved
  bool isPlayer = true;                        // not saved
  std::vector<CollectableType> _collectables;  // saved
  ItemNeededDictionary _collectableCounts;     // not saved

  void Awake() override;
  void OnDestroy() override;
  void BeforeSave() override;

  // Room for `items` carried items, so a stack filling up to its capacity does not grow.
  void Reserve(size_t items);
  void Add(Collectable& collectable);
  void Remove(Collectable& collectable);
  bool Contains(const Collectable& collectable) const;
  int Count() const { return int(collectables.size()); }
  Collectable* At(int i) const;

 private:
  void SyncKinds();
  void Announce();
};
