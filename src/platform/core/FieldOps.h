// Generic operations on registered fields: copy (Instantiate) and reference remapping.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/core/FieldRegistry.h"

namespace fields {
void Copy(const TypeDesc& type, void* dst, const void* src);
// Copies every registered field (own and inherited) of src into dst; same class required.
void CopyComponent(const Component& src, Component& dst);
// Rewrites every reference held by c's fields (inside lists, records and maps too).
void RemapRefs(Component& c, const std::function<Handle(Handle)>& remap);
// A cheap hash of a value (no allocation), for telling whether it may have changed.
uint64_t Fingerprint(const TypeDesc& type, const void* value);
void VisitRefs(const TypeDesc& type, void* value, const std::function<void(const TypeDesc&, void*)>& visit);
}  // namespace fields
