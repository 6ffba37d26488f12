// Registered values to and from JSON: content settings, save values, schema defaults.
// Saves write enumerations as numbers; content may name them ("Beer") or number them.
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>  // only the forward declarations: json.hpp stays in .cpp files
#include <string>
#include <vector>

#include "platform/core/FieldRegistry.h"

namespace fields {

// The longest list (or map) a content setting or a save value may hold: no field of the
// game needs more, and a longer one would only ask for memory it cannot use.
constexpr size_t kMaxListLength = 10000;

// What text is accepted before it is parsed at all.
struct JsonLimits {
  size_t maxDepth = 64;                  // nested objects and lists; deeper is refused, not recursed into
  size_t maxListLength = 1000000;        // elements of any one list (a scene's objects included)
  bool refuseDuplicateKeys = true;       // otherwise the last one would silently win
};
// False with `error` (and the JSON pointer of the spot in `path`) for invalid JSON, nesting
// past the limit, a key given twice in one object, an integer past 64 bits or a number
// past the range of a double.
bool CheckJsonText(const std::string& text, std::string& error, std::string& path, const JsonLimits& limits = {});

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
