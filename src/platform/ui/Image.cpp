/*
 * Registers the picture's settings by name and holds the clamping setter for the fill.
 */
#include "platform/ui/Image.h"

NC_ENUM_DEFINE(Image::Type, {"Simple", 0}, {"Sliced", 1}, {"Filled", 2})
NC_ENUM_DEFINE(Image::FillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4})

NC_REGISTER(Image, Component) {
  b.Field("sprite", &Image::sprite);
  b.Field("color", &Image::color);
  b.Field("type", &Image::type);
  b.Field("fillMethod", &Image::fillMethod);
  b.Field("fillOrigin", &Image::fillOrigin);
  b.Field("fillClockwise", &Image::fillClockwise);
  b.Field("fillAmount", &Image::fillAmount);
  b.Field("raycastTarget", &Image::raycastTarget);
}

// 1.3 is stored as 1; assigning fillAmount directly skips this clamp.
void Image::SetFillAmount(float f) { fillAmount = math::Clamp01(f); }
