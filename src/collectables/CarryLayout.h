// The layout of a carried stack, shared by the player's carrier and the waiters: items in
// columns of `rowCount` behind the carrier, each resting on the one below, up to
// columnCount x rowCount items. The counts are the carrier's own content settings; this
// keeps what grows from them (the capacity, the rows before any upgrade).
#pragma once
#include <cstdint>

#include "game/CollectableType.h"
#include "platform/base/Math.h"

class Collectable;

class CarryLayout {
 public:
  // Both counts at least 1; the rows are the start for carry-size upgrades.
  void Begin(int32_t& columnCount, int32_t& rowCount);
  // A carry-size upgrade of `level`: rows = start + level (at least 1).
  void UpdateCarrySize(int32_t carrySizeLevel, int32_t columnCount, int32_t& rowCount);
  // One more column.
  void IncreaseRows(int32_t& columnCount, int32_t rowCount);
  int32_t capacity() const { return _capacity; }
  // The capacity a carry-size upgrade of `level` would give with `columnCount` columns.
  int32_t CapacityAt(int32_t carrySizeLevel, int32_t columnCount) const {
    int32_t rows = _startRow + carrySizeLevel;
    return columnCount * (rows < 1 ? 1 : rows);
  }

  // The local slot of item `index` (of `type`): the first of a column at `offset`, the
  // others on top of `below` (the item at index - 1, when there is one); columns go back
  // by `columnDistance`.
  static Vec3 Slot(int index, int32_t rowCount, float offset, float columnDistance, const Collectable* below,
                   CollectableType type);
  // A flight onto the stack takes longer the higher the column already is (`count` items).
  static float FlightTime(float duration, int count, int32_t rowCount);

 private:
  int32_t _startRow = 15;
  int32_t _capacity = 45;
};
