/*
 * Exposes a label's plain settings to the field registry by name, without change notices.
 */
#include "platform/ui/Text.h"

NC_REGISTER(Text, Component) {
  b.Field("text", &Text::text);
  b.Field("fontSize", &Text::fontSize);
  b.Field("color", &Text::color);
  b.Field("alignment", &Text::alignment);
  b.Field("bold", &Text::bold);
  b.Field("raycastTarget", &Text::raycastTarget);
}
