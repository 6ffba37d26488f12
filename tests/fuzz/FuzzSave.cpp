// Fuzz target: the save-value decoder. The first byte picks a saved field of a
// registered class (lists, records, maps, vectors: the values stored as JSON text); the rest
// is the stored text, decoded into that field as a profile load would.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Context.h"
#include "platform/core/FieldRegistry.h"
#include "platform/stores/SaveStore.h"

namespace {
struct Target {
  const ClassInfo* cls;
  const FieldInfo* field;
};
std::unique_ptr<Context> gCtx;
std::vector<Target> gTargets;
std::map<const ClassInfo*, std::unique_ptr<Component>> gObjects;  // one of each class, reused
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ContextOptions o;
  o.logToStderr = false;
  gCtx = std::make_unique<Context>(o);
  for (const ClassInfo* c : classes::All()) {
    if (!c->create) continue;
    for (const FieldInfo* f : c->AllFields()) {
      FieldKind k = f->type->kind;
      bool text = k != FieldKind::Bool && k != FieldKind::Int && k != FieldKind::Enum && k != FieldKind::Float &&
                  k != FieldKind::String && k != FieldKind::Ref;
      if (f->saved && text) gTargets.push_back({c, f});
    }
  }
  if (gTargets.empty()) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Target& t = gTargets[data[0] % gTargets.size()];
  std::unique_ptr<Component>& obj = gObjects[t.cls];
  if (!obj) obj = t.cls->create();
  std::string why;
  SaveStore::DecodeJson(std::string(reinterpret_cast<const char*>(data + 1), size - 1), *t.field->type, t.field->access(obj.get()), why);
  return 0;
}
