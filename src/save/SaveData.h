// Base of every component whose public fields persist. A subclass only declares its
// fields (registered as saved unless marked NotSaved) and calls Save() after important
// changes; the save manager loads them on creation and writes them on destruction.
#pragma once
#include "game/Event.h"
#include "platform/core/Component.h"

namespace Save {

class SaveData : public Component {
  NC_CLASS(SaveData)
 public:
  struct Statics {
    Event<SaveData*> OnCreated;    // every saved component on creation
    Event<SaveData*> OnDestroyed;  // every saved component on destruction, and by Save()
  };
  static Statics& Class();

  // Writes the fields now; the component stays alive.
  void Save();
  // Called just before the fields are written or compared for the end-of-frame save: a
  // component that builds a saved field from live state fills it here.
  virtual void BeforeSave() {}

  // A subclass with its own creation or destruction step calls these at the point where
  // its fields must be loaded or saved.
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Save
