/*
 * Paints UI icons straight into an ImGui draw list, choosing the picture from words found in the
 * sprite id. Draw is the entry point: it drops invisible icons, asks KindOf for the picture, then
 * hands the two stretchable backs to DrawBack or lays out a centred square for the rest. Inside
 * that square shapes are placed in 0 to 1 coordinates through Box, which scales them to pixels and
 * applies the tint. Nothing is kept between calls, and what is painted later covers what came
 * before, so the order of the calls within a picture matters.
 */
#include "app/IconPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// The search is case-sensitive and the words are given in lower case, so KindOf lowers the id
// before asking.
bool Has(const std::string& s, const char* w) { return s.find(w) != std::string::npos; }

// Multiplies channel by channel, alpha included, so a tint with alpha 0.5 also halves a shadow's
// 0.28 to 0.14. ImGui clamps each channel to 0..1 when packing it.
ImU32 Col(const Color& c, const Color& tint) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a));
}

// Takes 0xRRGGBB with alpha apart: 0x3cb371 becomes 60/255, 179/255, 113/255. Eight digits would
// not carry an alpha, as the top byte is masked away.
Color Hex(unsigned rgb, float a = 1) {
  return Color{float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, a};
}

// Unit-box painter: (0,0) top-left, (1,1) bottom-right of the icon's square.
struct Box {
  ImDrawList* dl;
  ImVec2 o;
  // Side of the square in pixels. Radii, roundings and line widths are multiplied by it too, so a
  // picture keeps its proportions at any size.
  float s;
  Color tint;
  // With o = (10, 20) and s = 40, P(0.5, 0.25) gives pixel (30, 30).
  ImVec2 P(float x, float y) const { return ImVec2(o.x + x * s, o.y + y * s); }
  void Rect(float x0, float y0, float x1, float y1, const Color& c, float round = 0) const {
    dl->AddRectFilled(P(x0, y0), P(x1, y1), Col(c, tint), round * s);
  }
  void Frame(float x0, float y0, float x1, float y1, const Color& c, float round, float th) const {
    dl->AddRect(P(x0, y0), P(x1, y1), Col(c, tint), round * s, 0, th * s);
  }
  void Circle(float x, float y, float r, const Color& c) const { dl->AddCircleFilled(P(x, y), r * s, Col(c, tint), 24); }
  void Ring(float x, float y, float r, const Color& c, float th) const { dl->AddCircle(P(x, y), r * s, Col(c, tint), 24, th * s); }
  void Line(float x0, float y0, float x1, float y1, const Color& c, float th) const {
    dl->AddLine(P(x0, y0), P(x1, y1), Col(c, tint), th * s);
  }
  void Tri(float x0, float y0, float x1, float y1, float x2, float y2, const Color& c) const {
    dl->AddTriangleFilled(P(x0, y0), P(x1, y1), P(x2, y2), Col(c, tint));
  }
  // Centres the text on (x, y) by measuring it first and stepping back half its size. The huge
  // width limit and zero wrap width keep it on one line. Without a font only the text is left out;
  // the shapes around it are still painted.
  void Glyph(ImFont* font, const char* text, float x, float y, float size, const Color& c) const {
    if (!font) return;
    ImVec2 ts = font->CalcTextSizeA(size * s, 1e9f, 0, text);
    ImVec2 p = P(x, y);
    dl->AddText(font, size * s, ImVec2(p.x - ts.x * 0.5f, p.y - ts.y * 0.5f), Col(c, tint), text);
  }
};

const Color kShadow{0, 0, 0, 0.28f};
const Color kWhite{1, 1, 1, 1};

// Works in pixels on the whole rectangle instead of through Box, since a back may be much wider
// than it is high. The minimum widths keep shadow and outlines visible on small backs.
void DrawBack(ImDrawList* dl, IconPainter::Kind kind, Vec2 min, Vec2 max, const Color& tint) {
  float w = max.x - min.x, h = max.y - min.y;
  if (kind == IconPainter::Kind::Bubble) {
    // The body over the top four fifths, the tail pointing down at the speaker.
    float bodyH = h * 0.8f, r = std::min(w, bodyH) * 0.45f, off = std::max(1.5f, h * 0.04f);
    ImVec2 a(min.x, min.y), b(max.x, min.y + bodyH);
    // The tail starts one pixel inside the body so that no gap shows between them. In a 200 by 100
    // rectangle the body ends at y = 80, and the tail runs from x = 84..116 at y = 79 to its tip
    // at (100, 100).
    ImVec2 t0(min.x + w * 0.42f, b.y - 1), t1(min.x + w * 0.58f, b.y - 1), t2(min.x + w * 0.5f, max.y);
    ImU32 shade = Col(Color{0, 0, 0, 0.35f}, tint);
    // Body and tail are first painted shifted by `off` as a shadow, so the shadow reaches past the
    // given rectangle by that much.
    dl->AddRectFilled(ImVec2(a.x + off, a.y + off), ImVec2(b.x + off, b.y + off), shade, r);
    dl->AddTriangleFilled(ImVec2(t0.x + off, t0.y + off), ImVec2(t1.x + off, t1.y + off), ImVec2(t2.x + off, t2.y + off), shade);
    ImU32 fill = Col(kWhite, tint);
    dl->AddRectFilled(a, b, fill, r);
    dl->AddTriangleFilled(t0, t1, t2, fill);
    dl->AddRect(a, b, Col(Hex(0x2a1a4a, 0.55f), tint), r, 0, std::max(1.f, h * 0.03f));
    return;
  }
  float r = std::min(w, h) * 0.35f;
  dl->AddRectFilled(min.x < max.x ? ImVec2(min.x, min.y) : ImVec2(max.x, max.y), ImVec2(max.x, max.y), Col(Hex(0x0d1226, 0.88f), tint), r);
  dl->AddRect(ImVec2(min.x, min.y), ImVec2(max.x, max.y), Col(Hex(0x3fb6ff, 0.95f), tint), r, 0, std::max(1.5f, h * 0.06f));
}

}  // namespace

// The tests run from top to bottom and the first hit wins, so their order is part of the result:
// "coin_ring" is a Coin because "coin" is tried before "ring". Words match anywhere in the id, so
// a new short word can capture ids that used to fall through to a later kind or to Letter.
IconPainter::Kind IconPainter::KindOf(const std::string& sprite) {
  std::string s(sprite);
  // The character goes through unsigned char because tolower is undefined for negative values
  // other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (Has(s, "bubble")) return Kind::Bubble;
  if (Has(s, "plate")) return Kind::Plate;
  if (Has(s, "money") || Has(s, "cash") || Has(s, "dollar") || Has(s, "note")) return Kind::Money;
  if (Has(s, "coin") || Has(s, "gold")) return Kind::Coin;
  if (Has(s, "beer")) return Kind::Beer;
  if (Has(s, "cocktail")) return Kind::Cocktail;
  if (Has(s, "vine") || Has(s, "wine")) return Kind::Wine;
  if (Has(s, "chip") || Has(s, "gameroom")) return Kind::Chip;
  if (Has(s, "dance") || Has(s, "ticket")) return Kind::DanceTicket;
  if (Has(s, "lock")) return Kind::Lock;
  if (Has(s, "arrow") || Has(s, "upgrade")) return Kind::Arrow;
  if (Has(s, "star")) return Kind::Star;
  if (Has(s, "hand") || Has(s, "finger") || Has(s, "pointer")) return Kind::Hand;
  if (Has(s, "ring") || Has(s, "outline")) return Kind::Ring;
  if (Has(s, "knob") || Has(s, "circle") || Has(s, "dot")) return Kind::Knob;
  return Kind::Letter;
}

// Kinds without a colour of their own, such as Hand, Knob and the backs, come out white.
Color IconPainter::BaseColor(Kind k) {
  switch (k) {
    case Kind::Money: return Hex(0x3cb371);
    case Kind::Coin: return Hex(0xf5c542);
    case Kind::Beer: return Hex(0xf2b233);
    case Kind::Cocktail: return Hex(0xff5fa2);
    case Kind::Wine: return Hex(0x9b1d45);
    case Kind::Chip: return Hex(0x2d7ff9);
    case Kind::DanceTicket: return Hex(0xb45cf0);
    case Kind::Lock: return Hex(0xb0b4c0);
    case Kind::Arrow: return Hex(0x3ddc84);
    case Kind::Star: return Hex(0xffd23f);
    default: return kWhite;
  }
}

void IconPainter::Draw(ImDrawList* dl, ImFont* font, const std::string& sprite, Vec2 min, Vec2 max, const Color& tint) {
  float side = std::min(max.x - min.x, max.y - min.y);
  // Also drops an inverted or empty rectangle, whose side is zero or negative. An alpha of 0.004
  // is about one step of an 8-bit channel.
  if (side < 1 || tint.a <= 0.004f) return;
  Kind kind = KindOf(sprite);
  if (kind == Kind::Bubble || kind == Kind::Plate) {
    // Backs fill their whole rectangle, not a square.
    DrawBack(dl, kind, min, max, tint);
    return;
  }
  // Centres the square along the longer side: a rectangle from (0, 0) to (100, 60) gives side 60
  // and origin (20, 0).
  Box b{dl, ImVec2((min.x + max.x - side) * 0.5f, (min.y + max.y - side) * 0.5f), side, tint};
  Kind k = kind;
  Color c = BaseColor(k);
  Color dark = Color{c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1};
  switch (k) {
    case Kind::Money:
      b.Rect(0.06f, 0.27f, 0.98f, 0.83f, kShadow, 0.08f);
      b.Rect(0.02f, 0.2f, 0.94f, 0.76f, c, 0.08f);
      b.Frame(0.08f, 0.26f, 0.88f, 0.7f, dark, 0.05f, 0.04f);
      b.Circle(0.48f, 0.48f, 0.17f, Hex(0x8fe3b0));
      b.Glyph(font, "$", 0.48f, 0.48f, 0.34f, Hex(0x1e6b40));
      break;
    case Kind::Coin:
      b.Circle(0.53f, 0.55f, 0.42f, kShadow);
      b.Circle(0.5f, 0.5f, 0.42f, c);
      b.Ring(0.5f, 0.5f, 0.32f, Hex(0xc9951c), 0.05f);
      b.Glyph(font, "$", 0.5f, 0.5f, 0.44f, Hex(0x8a6210));
      break;
    case Kind::Beer:
      // The handle is a full ring painted before the mug, whose body then hides the ring's left
      // part.
      b.Ring(0.72f, 0.56f, 0.15f, c, 0.08f);
      b.Rect(0.2f, 0.25f, 0.7f, 0.92f, c, 0.08f);
      b.Rect(0.28f, 0.38f, 0.34f, 0.84f, Hex(0xffe08a), 0.03f);
      b.Rect(0.16f, 0.12f, 0.74f, 0.33f, kWhite, 0.1f);
      b.Circle(0.3f, 0.16f, 0.1f, kWhite);
      b.Circle(0.5f, 0.12f, 0.11f, kWhite);
      b.Circle(0.66f, 0.17f, 0.09f, kWhite);
      break;
    case Kind::Cocktail:
      b.Tri(0.12f, 0.18f, 0.88f, 0.18f, 0.5f, 0.56f, c);
      b.Tri(0.2f, 0.22f, 0.8f, 0.22f, 0.5f, 0.5f, Hex(0xff8cc0));
      b.Line(0.5f, 0.55f, 0.5f, 0.86f, Hex(0xe6e6f0), 0.06f);
      b.Rect(0.3f, 0.84f, 0.7f, 0.91f, Hex(0xe6e6f0), 0.03f);
      b.Line(0.62f, 0.06f, 0.72f, 0.2f, Hex(0x2e8b57), 0.035f);
      b.Circle(0.72f, 0.2f, 0.08f, Hex(0xe0201e));
      break;
    case Kind::Wine:
      // With y pointing down, the angles from 0 to pi sweep the lower half of the circle, which
      // makes the bowl. This goes to the draw list directly, so the radius has to be scaled by
      // `side` here.
      dl->PathArcTo(b.P(0.5f, 0.3f), 0.3f * side, 0.f, 3.14159f, 20);
      dl->PathFillConvex(Col(c, tint));
      b.Rect(0.2f, 0.3f, 0.8f, 0.33f, c);
      b.Ring(0.5f, 0.3f, 0.3f, Hex(0xe6e6f0, 0.7f), 0.03f);
      b.Line(0.5f, 0.6f, 0.5f, 0.86f, Hex(0xe6e6f0), 0.06f);
      b.Rect(0.3f, 0.84f, 0.7f, 0.91f, Hex(0xe6e6f0), 0.03f);
      break;
    case Kind::Chip:
      b.Circle(0.53f, 0.55f, 0.43f, kShadow);
      b.Circle(0.5f, 0.5f, 0.43f, c);
      // Eight white spots an eighth of a turn apart; i = 2 is a quarter turn and lands at (0.5,
      // 0.85), the bottom of the chip.
      for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.785398f;
        float x = 0.5f + std::cos(a) * 0.35f, y = 0.5f + std::sin(a) * 0.35f;
        b.Circle(x, y, 0.06f, kWhite);
      }
      b.Circle(0.5f, 0.5f, 0.24f, Hex(0x9cc4ff));
      b.Glyph(font, "G", 0.5f, 0.5f, 0.3f, Hex(0x123d80));
      break;
    case Kind::DanceTicket:
      b.Rect(0.08f, 0.28f, 0.96f, 0.8f, kShadow, 0.06f);
      b.Rect(0.04f, 0.22f, 0.92f, 0.74f, c, 0.06f);
      // The notches are dark translucent discs centred on the ticket's left and right edges, x =
      // 0.04 and 0.92; they must move with the rectangle above.
      b.Circle(0.04f, 0.48f, 0.07f, Hex(0x000000, 0.35f));
      b.Circle(0.92f, 0.48f, 0.07f, Hex(0x000000, 0.35f));
      b.Line(0.3f, 0.27f, 0.3f, 0.69f, Hex(0xffffff, 0.5f), 0.02f);
      b.Glyph(font, "\xE2\x99\xAA", 0.6f, 0.48f, 0.36f, kWhite);
      break;
    case Kind::Lock:
      // The shackle is a whole ring, and the body painted over it from y = 0.42 leaves just the
      // arch showing.
      b.Ring(0.5f, 0.38f, 0.18f, c, 0.08f);
      b.Rect(0.22f, 0.42f, 0.78f, 0.88f, Hex(0xf5c542), 0.08f);
      b.Circle(0.5f, 0.6f, 0.06f, Hex(0x6b4e0e));
      b.Rect(0.47f, 0.6f, 0.53f, 0.74f, Hex(0x6b4e0e));
      break;
    case Kind::Arrow:
      // The head's base at y = 0.5 overlaps the shaft's top at 0.48, which leaves no gap between
      // them.
      b.Tri(0.5f, 0.08f, 0.92f, 0.5f, 0.08f, 0.5f, c);
      b.Rect(0.32f, 0.48f, 0.68f, 0.92f, c, 0.04f);
      break;
    case Kind::Star: {
      // Ten points 36 degrees apart, outer and inner in turn, starting straight up: point 0 is at
      // (0.5, 0.08), and point 5, an inner one, at (0.5, 0.74).
      ImVec2 pts[10];
      for (int i = 0; i < 10; ++i) {
        float a = -1.5707963f + float(i) * 0.6283185f;
        float r = (i % 2) ? 0.2f : 0.46f;
        pts[i] = b.P(0.5f + std::cos(a) * r, 0.54f + std::sin(a) * r);
      }
      // A star is not convex, so it is filled as a fan of triangles around its centre; the modulo
      // joins the last point to the first.
      for (int i = 0; i < 10; ++i)
        dl->AddTriangleFilled(b.P(0.5f, 0.54f), pts[i], pts[(i + 1) % 10], Col(c, tint));
      break;
    }
    case Kind::Hand:
      b.Circle(0.52f, 0.54f, 0.3f, kShadow);
      b.Circle(0.5f, 0.5f, 0.3f, kWhite);
      b.Ring(0.5f, 0.5f, 0.42f, Hex(0xffffff, 0.6f), 0.05f);
      break;
    case Kind::Ring:
      b.Circle(0.5f, 0.5f, 0.48f, Hex(0xffffff, 0.12f));
      b.Ring(0.5f, 0.5f, 0.46f, Hex(0xffffff, 0.7f), 0.04f);
      break;
    case Kind::Knob:
      b.Circle(0.52f, 0.54f, 0.46f, kShadow);
      b.Circle(0.5f, 0.5f, 0.46f, kWhite);
      break;
    case Kind::Bubble:
    case Kind::Plate: break;  // painted by DrawBack
    case Kind::Letter: {
      b.Rect(0.06f, 0.06f, 0.94f, 0.94f, Hex(0x4a4f6a), 0.2f);
      b.Frame(0.06f, 0.06f, 0.94f, 0.94f, Hex(0xffffff, 0.5f), 0.2f, 0.04f);
      // Uses the id as given, not KindOf's lowered copy: "sofa" shows S, and an empty id shows a
      // question mark. The second element ends the string.
      char letter[2] = {sprite.empty() ? '?' : char(std::toupper(static_cast<unsigned char>(sprite[0]))), 0};
      b.Glyph(font, letter, 0.5f, 0.5f, 0.6f, kWhite);
      break;
    }
  }
}
