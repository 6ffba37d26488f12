#include "platform/core/TransformMarks.h"

#include <cstring>
#include <vector>

namespace {
// Room for the marks of every canvas of a full club at once (pooled customers' boards
// included), so a board made during play takes its row without allocating.
constexpr size_t kRoom = 1 << 16;

struct Marks {
  struct Free {
    uint32_t first;
    uint32_t count;
  };
  std::vector<uint8_t> table;
  std::vector<Free> free;
  Marks() {
    table.reserve(kRoom);
    table.push_back(0);  // mark 0: none
    free.reserve(1024);
  }
};

Marks& All() {
  static Marks marks;
  return marks;
}
}  // namespace

// Set by the first Take: only a mark taken is ever set.
uint8_t* TransformMarks::_table = nullptr;

uint32_t TransformMarks::Take(size_t count) {
  Marks& m = All();
  if (count == 0) count = 1;  // a row of its own all the same
  uint32_t first = 0;
  // The smallest free row that holds it, so rows of one size are reused by their like.
  size_t best = m.free.size();
  for (size_t i = 0; i < m.free.size(); ++i)
    if (m.free[i].count >= count && (best == m.free.size() || m.free[i].count < m.free[best].count)) best = i;
  if (best < m.free.size()) {
    Marks::Free& f = m.free[best];
    first = f.first;
    f.first += uint32_t(count);
    f.count -= uint32_t(count);
    if (f.count == 0) m.free.erase(m.free.begin() + std::ptrdiff_t(best));
  } else {
    first = uint32_t(m.table.size());
    m.table.resize(m.table.size() + count);
  }
  _table = m.table.data();
  std::memset(_table + first, 0, count);
  return first;
}

void TransformMarks::Release(uint32_t first, size_t count) {
  if (first == 0 || count == 0) return;
  All().free.push_back({first, uint32_t(count)});
}
