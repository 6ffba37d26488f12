// Heap allocations made by this thread so far, when the binary links the counting
// operator new (src/sim/CountingNew.cpp); otherwise the count is unknown.
#pragma once
#include <cstdint>

namespace allocations {
bool Counted();        // the counting allocator is linked in
uint64_t ThisThread();  // 0 when not counted
}  // namespace allocations
