/*
 * Places the shown children in equal cells: Arrange settles how many go along the filling axis,
 * derives columns and rows from that, aligns the block as a whole and hands each cell to Place.
 * SettingsAsKept and KeepSettings add the grid's settings to the base's; a new setting needs a
 * line in both, or ArrangedAsIs misses its changes.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/view/SameBits.h"

NC_ENUM_DEFINE(GridLayoutGroup::Corner, {"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3})
NC_ENUM_DEFINE(GridLayoutGroup::Axis, {"Horizontal", 0}, {"Vertical", 1})
NC_ENUM_DEFINE(GridLayoutGroup::Constraint, {"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2})

NC_REGISTER(GridLayoutGroup, LayoutGroup) {
  b.Field("cellSize", &GridLayoutGroup::cellSize);
  b.Field("spacing", &GridLayoutGroup::spacing);
  b.Field("startCorner", &GridLayoutGroup::startCorner);
  b.Field("startAxis", &GridLayoutGroup::startAxis);
  b.Field("constraint", &GridLayoutGroup::constraint);
  b.Field("constraintCount", &GridLayoutGroup::constraintCount);
}

void GridLayoutGroup::Arrange() {
  const auto children = LayoutChildren();
  const int n = int(children.size());
  if (n == 0) return;
  const Vec2 inner = InnerSize();
  // At least 1, because ceilDiv divides by it.
  const int count = std::max(1, int(constraintCount));
  auto fit = [&](int axis) {
    float step = cellSize[axis] + spacing[axis];
    // The last cell needs no spacing after it, so one spacing is added to the length: 320 with
    // cells of 100 and spacing 10 gives 330 / 110 = 3. The small term keeps a quotient rounded
    // just under a whole number from losing a cell.
    return step > 0 ? std::max(1, int(std::floor((inner[axis] + spacing[axis]) / step + 1e-4f))) : 1;
  };
  auto ceilDiv = [](int a, int b) { return (a + b - 1) / b; };

  // Cells along the filling axis, then lines across it.
  const bool horizontal = startAxis == Axis::Horizontal;
  int along;
  if (horizontal)
    along = constraint == Constraint::FixedColumnCount ? count : constraint == Constraint::FixedRowCount ? ceilDiv(n, count) : fit(0);
  else
    along = constraint == Constraint::FixedRowCount ? count : constraint == Constraint::FixedColumnCount ? ceilDiv(n, count) : fit(1);
  // Two children under a fixed count of 5 make a block two cells wide, so alignment ignores the
  // empty cells.
  along = std::min(along, n);
  const int lines = ceilDiv(n, along);
  const int cols = horizontal ? along : lines;
  const int rows = horizontal ? lines : along;

  const Vec2 block(cols * cellSize.x + (cols - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y);
  const Vec2 origin = AlignBlock(block);
  const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
  for (int i = 0; i < n; ++i) {
    // With 3 columns filled horizontally, child 5 lands in column 2, row 1; starting from the
    // right mirrors that to column 0.
    int col = horizontal ? i % along : i / along;
    int row = horizontal ? i / along : i % along;
    if (fromRight) col = cols - 1 - col;
    if (fromBottom) row = rows - 1 - row;
    Vec2 at = origin + Vec2(col * (cellSize.x + spacing.x), row * (cellSize.y + spacing.y));
    Place(*children[size_t(i)], at, cellSize);
  }
}

bool GridLayoutGroup::SettingsAsKept() const {
  return LayoutGroup::SettingsAsKept() && SameBits(cellSize, _keptCellSize) &&
         SameBits(spacing, _keptSpacing) && startCorner == _keptCorner && startAxis == _keptAxis &&
         constraint == _keptConstraint && constraintCount == _keptCount;
}

void GridLayoutGroup::KeepSettings() {
  LayoutGroup::KeepSettings();
  _keptCellSize = cellSize;
  _keptSpacing = spacing;
  _keptCorner = startCorner;
  _keptAxis = startAxis;
  _keptConstraint = constraint;
  _keptCount = constraintCount;
}
