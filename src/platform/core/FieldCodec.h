// Registered values to and from JSON: content settings, save values, schema defaults.
// Saves write enumerations as numbers; content may name them ("Beer") or number them.
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>  // only the forward declarations: json.hpp stays in .cpp files
#include <string>
#include <vector>

#include "platform/core/FieldRegistry.h"

namespace fields {

struct DecodeError {
  std::string path;     // JSON path below the decoded value, "/requestedItems/0/needed"
  std::string message;
};

struct Decoder {
  // Resolves a reference written in content; nullptr: references are an error here.
  std::function<bool(const nlohmann::json& value, const TypeDesc& type, Handle& out, std::string& error)> resolveRef;
  std::vector<DecodeError> errors;
  bool Decode(const TypeDesc& type, void* dst, const nlohmann::json& value, const std::string& path = "");
};

struct EncodeOptions {
  bool enumNames = false;  // content and schema: names; saves: numbers
  std::function<nlohmann::json(Handle)> writeRef;  // nullptr: references become null
};

nlohmann::json Encode(const TypeDesc& type, const void* value, const EncodeOptions& options = {});
std::string EncodeText(const TypeDesc& type, const void* value, const EncodeOptions& options = {});

}  // namespace fields
