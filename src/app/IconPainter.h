// Sprites without art files: every sprite id becomes an icon painted from shapes and text.
// Item kinds get their own picture and colour (money note, beer mug, cocktail glass, wine
// glass, game-room chip, dance ticket); a few UI ids (lock, arrow, star, hand, ring, knob)
// have pictures too, and two backs: "bubble" (a speech bubble with its tail down, for what a
// customer wants) and "plate" (a dark rounded board with a lit rim, for prices); any other id is a tinted badge showing its first letter, so a new
// sprite is visible and recognisable before anyone paints it.
#pragma once
#include <string>

#include "platform/base/Math.h"

struct ImDrawList;
struct ImFont;

class IconPainter {
 public:
  enum class Kind { Bubble, Plate, Money, Coin, Beer, Cocktail, Wine, Chip, DanceTicket, Lock, Arrow, Star, Hand, Ring, Knob, Letter };

  static Kind KindOf(const std::string& sprite);
  // The icon's main colour (what the item looks like in the world too).
  static Color BaseColor(Kind kind);
  // Paints the icon centred and kept square inside [min, max] (ImGui coordinates, y down),
  // every colour multiplied by `tint`.
  static void Draw(ImDrawList* list, ImFont* font, const std::string& sprite, Vec2 min, Vec2 max, const Color& tint);
};
