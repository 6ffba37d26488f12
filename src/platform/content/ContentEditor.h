// What a change to freshly built content may use, before the content's rules run and
// before anything of it is created (command-line overrides of settings). It finds objects
// and decodes values exactly as the loader does, so a change fails with the words `check`
// uses for the same mistake in a file.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"

class ContentReport;
class GameObject;

class ContentEditor {
 public:
  virtual ~ContentEditor() = default;
  // A scene path ("ClubFloor/Pads/PadTable4"), "asset:Name" or "template:Name[/path]";
  // nullptr with `error` set otherwise.
  virtual GameObject* FindObject(const std::string& path, std::string& error) = 0;
  // Decodes into a field's storage; references resolve as in scene.json.
  virtual bool Decode(const TypeDesc& type, void* dst, const nlohmann::json& value,
                      std::vector<fields::DecodeError>& errors) = 0;
  virtual ContentReport& report() = 0;
};
