// Loads and writes the saved fields of every SaveData component.
//
// Key of a field: the component's object name followed by the field name, no separator
// ("Bar" + "saveData" -> "BarsaveData"). Objects of the same name share their keys; the
// one written last wins. Saved fields are the registered fields not marked NotSaved;
// fields that hold object references are never saved, as no reference survives a restart.
//
// When a saved component is created, each field is loaded, or, when the store has no
// value for it, the content value is stored at once (seeded). A stored value that does
// not fit the field is reported by the store in one error line; the field keeps its
// content value and the stored value is left alone (not seeded over) until the field
// really changes, so nothing readable is thrown away.
//
// Besides the saves on destruction and Save(), the end of every frame writes each field
// whose value changed since this component last loaded or wrote it, so a killed game loses
// at most its last frame. A field of numbers, vectors or plain records (or a list of them:
// every field the game saves) is compared with a copy of its bytes, anything else by an
// allocation-free fingerprint; the store skips a value equal to the stored one, and a frame
// that changed nothing reaches no SQL.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Context.h"
#include "platform/stores/Stores.h"
#include "platform/stores/SaveStore.h"

namespace Save {

class SaveData;

class SaveManager : public Component {
  NC_CLASS(SaveManager)
 public:
  static SaveManager* Instance();

  void Awake() override;

  // Writes every saved field of `saveData` (subscribed to SaveData::OnDestroyed).
  static void SaveData(Save::SaveData* saveData);
  // Loads or seeds every saved field of `saveData` (subscribed to SaveData::OnCreated).
  static void LoadSaveData(Save::SaveData* saveData);

  template <class T>
  static void SaveField(const std::string& name, const T& value) {
    Ctx().stores().save().Set(name, value);
  }
  // Assigns the stored value when the key exists; otherwise leaves `reference` alone.
  template <class T>
  static void LoadField(const std::string& name, T& reference) {
    if (Ctx().stores().save().HasKey(name)) Ctx().stores().save().Get(name, reference);
  }

  static std::vector<const FieldInfo*> SavedFields(const ClassInfo& cls);
  static std::string KeyOf(const Save::SaveData& saveData, const FieldInfo& field);
  // The end-of-frame step: writes fields changed since they were last loaded or written.
  static void WriteChangedFields();
};

}  // namespace Save
