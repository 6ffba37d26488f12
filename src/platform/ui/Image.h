// A UI picture: a sprite (by id; the front-end maps ids to art), a tint, and an optional
// fill (bars, radial timers). The logic sets these; it never draws.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/base/Math.h"

class Image : public Component {
  NC_CLASS(Image)
 public:
  enum class Type : int32_t { Simple, Sliced, Filled };
  enum class FillMethod : int32_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::string sprite;          // empty: a plain coloured rectangle
  Color color{1, 1, 1, 1};
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int32_t fillOrigin = 0;      // which edge or corner the fill starts from
  bool fillClockwise = true;
  float fillAmount = 1;        // 0..1, used when type is Filled
  bool raycastTarget = true;   // receives touches (and keeps them from what lies below)

  void SetFillAmount(float f);
  void SetAlpha(float a) { color.a = a; }
};

const EnumInfo& DescribeEnum(Image::Type);
const EnumInfo& DescribeEnum(Image::FillMethod);
