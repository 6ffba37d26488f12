// Children in a grid of equal cells, filled along `startAxis` from `startCorner`. The
// count along the filling axis comes from the constraint, or (Flexible) from how many
// cells fit in the inner area. The used block is aligned by childAlignment.
#pragma once
#include <cstdint>

#include "platform/ui/LayoutGroup.h"

class GridLayoutGroup : public LayoutGroup {
  NC_CLASS(GridLayoutGroup)
 public:
  enum class Corner : int32_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis : int32_t { Horizontal, Vertical };
  enum class Constraint : int32_t { Flexible, FixedColumnCount, FixedRowCount };

  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int32_t constraintCount = 2;

  void Arrange() override;

 protected:
  bool SettingsAsKept() const override;
  void KeepSettings() override;

 private:
  Vec2 _keptCellSize{0, 0};
  Vec2 _keptSpacing{0, 0};
  Corner _keptCorner = Corner::UpperLeft;
  Axis _keptAxis = Axis::Horizontal;
  Constraint _keptConstraint = Constraint::Flexible;
  int32_t _keptCount = 0;
};

const EnumInfo& DescribeEnum(GridLayoutGroup::Corner);
const EnumInfo& DescribeEnum(GridLayoutGroup::Axis);
const EnumInfo& DescribeEnum(GridLayoutGroup::Constraint);
