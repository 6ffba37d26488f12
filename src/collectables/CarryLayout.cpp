/*
 * Keeps the capacity in step with row and column counts the caller owns, and turns an item's index
 * into a slot and a flight time. Begin has to run first, because size upgrades count from the rows
 * it records.
 */
#include "collectables/CarryLayout.h"

#include <algorithm>

#include "collectables/Collectable.h"
#include "collectables/CollectableManager.h"

void CarryLayout::Begin(int32_t& columnCount, int32_t& rowCount) {
  rowCount = std::max(rowCount, 1);
  columnCount = std::max(columnCount, 1);
  _startRow = rowCount;
  _capacity = columnCount * rowCount;
}

void CarryLayout::UpdateCarrySize(int32_t carrySizeLevel, int32_t columnCount, int32_t& rowCount) {
  rowCount = std::max(_startRow + carrySizeLevel, 1);
  _capacity = columnCount * rowCount;
}

void CarryLayout::IncreaseRows(int32_t& columnCount, int32_t rowCount) {
  columnCount += 1;
  _capacity = rowCount * columnCount;
}

Vec3 CarryLayout::Slot(int index, int32_t rowCount, float offset, float columnDistance, const Collectable* below,
                       CollectableType type) {
  const int rows = std::max(rowCount, 1);
  // Columns fill one after another: with 3 rows, index 3 starts column 1 at the offset and index 4
  // rests on item 3.
  const int column = index / rows;
  float h = offset;
  if (index % rows != 0 && below)
    h = below->localPosition.y + CollectableManager::HalfHeightOf(below->collectableType) +
        CollectableManager::HalfHeightOf(type);
  return Vec3(0, h, -float(column) * columnDistance);
}

float CarryLayout::FlightTime(float duration, int count, int32_t rowCount) {
  // With 15 rows, 17 carried items leave 2 in the open column, so the flight lasts 1.3 times the
  // duration.
  return duration * (1.f + 0.15f * float(count % std::max(rowCount, 1)));
}
