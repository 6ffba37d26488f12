// The largest counts content and saves may ask for, named once. Each is far above what a
// club needs and far below what would exhaust memory or time; `nightclub check` and the
// save loader refuse values past them (FieldInfo::Range), and docs/errors.md lists them.
#pragma once

namespace limits {
constexpr int kMaxPoolSize = 10000;   // objects a pool creates up front
constexpr int kMaxStackSize = 10000;  // items one stack point or drop area holds
constexpr int kMaxStackSide = 100;    // rows or columns of a stack layout (the carrier's too)
}  // namespace limits
