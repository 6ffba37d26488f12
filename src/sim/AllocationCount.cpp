#include "sim/AllocationCount.h"

// Defined by the counting operator new; absent (null) in binaries that do not link it.
extern "C" uint64_t nc_thread_allocations() __attribute__((weak));

namespace allocations {
bool Counted() { return nc_thread_allocations != nullptr; }
uint64_t ThisThread() { return nc_thread_allocations ? nc_thread_allocations() : 0; }
}  // namespace allocations
