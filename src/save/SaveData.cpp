#include "save/SaveData.h"

#include "platform/core/Context.h"

namespace Save {

// Saved components are created before ordinary ones, so their fields are loaded before
// anything else can read them.
NC_REGISTER(SaveData, Component) { b.Priority(-500); }

SaveData::Statics& SaveData::Class() { return Ctx().Statics<Statics>(); }

void SaveData::Save() { Class().OnDestroyed.Raise(this); }
void SaveData::Awake() { Class().OnCreated.Raise(this); }
void SaveData::OnDestroy() { Class().OnDestroyed.Raise(this); }

}  // namespace Save
