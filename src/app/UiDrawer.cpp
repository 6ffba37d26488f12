/*
 * Turns the UI items from Ui::DrawList into Dear ImGui draw commands. Draw cuts the list into
 * blocks, one for each root canvas, sorts them so world boards are painted before screen canvases,
 * and measures the panels at the top of the screen. It then projects the items of each block to
 * quads, moves or fades a board as a whole, and only then draws its parts. The helpers work on
 * those quads in ImGui units with y down, while item corners and camera points arrive in
 * framebuffer pixels with y up. LoadFonts fills the font tables that Font picks from, for texts
 * and icons alike.
 */
#include "app/UiDrawer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/IconPainter.h"
#include "app/Sparks.h"
#include "platform/ui/Button.h"
#include "platform/view/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/view/ParticleEffect.h"
#include "platform/core/Transform.h"
#include "platform/ui/Ui.h"

namespace {

// Must stay in ascending order, since Font takes the first size that is large enough.
constexpr float kBaked[4] = {22, 40, 72, 120};  // font sizes baked into the atlas
constexpr float kBoardMargin = 8;               // framebuffer pixels a board keeps from the edge
constexpr float kSeeThrough = 0.35f;            // opacity of a board in front of the player

// The alpha passed in multiplies the colour's own, so a half-transparent colour in a half-faded
// group ends at 0.25.
ImU32 Col(const Color& c, float alpha) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.f, 1.f)));
}

// An item's four corners in ImGui units with their bounding box. While axisAligned holds, the box
// stands in for the corners and the cheaper, roundable rectangle calls can be used.
struct Quad {
  ImVec2 p[4];
  ImVec2 min, max;
  bool axisAligned = true;
};

// Projects an item's corners and flips y: on a screen 1000 pixels high at 2 pixels per unit, a
// corner at y 900 lands at (1000 - 900) / 2 = 50 from the top. False means the item can't be
// placed and must be skipped, with q left partly filled.
bool MakeQuad(const Ui::DrawItem& item, Vec2 screen, float ps, const Camera* camera, Quad& q) {
  bool world = item.canvas && !item.canvas->isScreenSpace();
  for (int i = 0; i < 4; ++i) {
    Vec3 px = item.corners[i];
    if (world) {
      if (!camera) return false;
      px = camera->WorldToScreenPoint(item.corners[i], screen);
      // A single corner level with or behind the camera drops the whole item, because its
      // projection would not give a usable position.
      if (px.z <= 0) return false;
    }
    q.p[i] = ImVec2(px.x / ps, (screen.y - px.y) / ps);
  }
  q.min = q.max = q.p[0];
  for (const ImVec2& v : q.p) {
    q.min = ImVec2(std::min(q.min.x, v.x), std::min(q.min.y, v.y));
    q.max = ImVec2(std::max(q.max.x, v.x), std::max(q.max.y, v.y));
  }
  // Each corner must lie within one unit of a side of the box on both axes. A board tilted by half
  // a unit is therefore drawn as a plain rectangle, while one with a corner three units off both
  // sides is drawn corner by corner.
  for (const ImVec2& v : q.p) {
    bool onX = std::fabs(v.x - q.min.x) < 1.f || std::fabs(v.x - q.max.x) < 1.f;
    bool onY = std::fabs(v.y - q.min.y) < 1.f || std::fabs(v.y - q.max.y) < 1.f;
    q.axisAligned = q.axisAligned && onX && onY;
  }
  // Only a quad collapsed on both axes is refused, so later code can still meet a zero width or a
  // zero height.
  return q.max.x - q.min.x > 0.01f || q.max.y - q.min.y > 0.01f;
}

// ImGui units per unit of the element's own rectangle (canvas scaling, Transform scale and
// world projection all included).
float UnitScale(const Ui::DrawItem& item, const Quad& q) {
  Rect r = item.rect->rect();
  // Height decides, and width only steps in for a rectangle with no height. A rectangle 50 high
  // that covers 100 ImGui units gives 2, so its text of size 20 is drawn at 40.
  if (r.size.y > 1e-5f) return (q.max.y - q.min.y) / r.size.y;
  if (r.size.x > 1e-5f) return (q.max.x - q.min.x) / r.size.x;
  return 1;
}

// Corners and box move together, since some drawing reads one and some the other. A plain shift
// can't change axisAligned.
void OffsetQuad(Quad& q, ImVec2 d) {
  for (ImVec2& v : q.p) v = ImVec2(v.x + d.x, v.y + d.y);
  q.min = ImVec2(q.min.x + d.x, q.min.y + d.y);
  q.max = ImVec2(q.max.x + d.x, q.max.y + d.y);
}

// A tilted quad loses its rounding, as ImGui's quad call takes none.
void FillQuad(ImDrawList* dl, const Quad& q, ImU32 col, float rounding) {
  if (q.axisAligned)
    dl->AddRectFilled(q.min, q.max, col, rounding);
  else
    dl->AddQuadFilled(q.p[0], q.p[1], q.p[2], q.p[3], col);
}

// Draws the item's picture: a sprite if it names one, otherwise a coloured shape cut by its fill.
// The alpha passed in already holds the group's fade and the see-through factor of the board.
void DrawImage(ImDrawList* dl, const Ui::DrawItem& item, const Quad& q, float alpha, ImFont* iconFont, bool isButton) {
  const Image& img = *item.image;
  Color c = img.color;
  bool dimmed = false;
  if (isButton) {
    auto* b = item.object->GetComponent<Button>();
    dimmed = b && !b->IsInteractable();
  }
  // A button that can't be pressed turns grey at 80% of its mean brightness: (0.9, 0.3, 0.3)
  // averages 0.5 and becomes 0.4 in all three channels. Its opacity is kept.
  if (dimmed) {
    float g = (c.r + c.g + c.b) / 3.f;
    c = Color{g * 0.8f, g * 0.8f, g * 0.8f, c.a};
  }
  float w = q.max.x - q.min.x, h = q.max.y - q.min.y;
  // Corners take 28% of the shorter side up to 26 units: a side of 50 gives 14, a side of 200
  // would give 56 and is held at 26.
  float rounding = img.type == Image::Type::Sliced || isButton ? std::min(std::min(w, h) * 0.28f, 26.f) : 0.f;
  if (!img.sprite.empty()) {
    Color tint{c.r, c.g, c.b, c.a * alpha};
    if (img.type == Image::Type::Filled && img.fillAmount < 1) {
      // The unfilled part stays as a faint silhouette.
      IconPainter::Draw(dl, iconFont, img.sprite, Vec2(q.min.x, q.min.y), Vec2(q.max.x, q.max.y),
                        Color{tint.r, tint.g, tint.b, tint.a * 0.3f});
      // The sprite is painted again at full size and only the clip rectangle shrinks, so the
      // bright part lies exactly over the silhouette instead of being squeezed. A vertical fill
      // rises from the bottom; the other methods grow from the left.
      float f = std::clamp(img.fillAmount, 0.f, 1.f);
      ImVec2 cmin = q.min, cmax = q.max;
      if (img.fillMethod == Image::FillMethod::Vertical)
        cmin.y = q.max.y - h * f;
      else
        cmax.x = q.min.x + w * f;
      // Passing true intersects with the clip already in force, so the fill can't show outside it.
      // The pop below must match this push, or later items would be cut too.
      dl->PushClipRect(cmin, cmax, true);
      IconPainter::Draw(dl, iconFont, img.sprite, Vec2(q.min.x, q.min.y), Vec2(q.max.x, q.max.y), tint);
      dl->PopClipRect();
    } else {
      IconPainter::Draw(dl, iconFont, img.sprite, Vec2(q.min.x, q.min.y), Vec2(q.max.x, q.max.y), tint);
    }
    return;
  }
  ImU32 col = Col(c, alpha);
  if (isButton && q.axisAligned) {
    // A darker lip under the face makes it read as something to press.
    float lip = std::max(3.f, h * 0.08f);
    // Painted before the face, which then covers all but the strip sticking out below: 8 units for
    // a button 100 high, and never less than 3.
    dl->AddRectFilled(ImVec2(q.min.x, q.min.y + lip), ImVec2(q.max.x, q.max.y + lip),
                      Col(Color{c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a}, alpha), rounding);
  }
  if (img.type != Image::Type::Filled) {
    FillQuad(dl, q, col, rounding);
    return;
  }
  // An empty bar stops here, before the pie below, whose minimum of three segments would otherwise
  // be spent on nothing.
  float f = std::clamp(img.fillAmount, 0.f, 1.f);
  if (f <= 0) return;
  switch (img.fillMethod) {
    case Image::FillMethod::Horizontal:
      // Origin 1 anchors the bar at the right edge, any other value at the left. With w = 200 and
      // f = 0.25 the bar is 50 wide.
      if (img.fillOrigin == 1)
        dl->AddRectFilled(ImVec2(q.max.x - w * f, q.min.y), q.max, col, rounding);
      else
        dl->AddRectFilled(q.min, ImVec2(q.min.x + w * f, q.max.y), col, rounding);
      break;
    case Image::FillMethod::Vertical:
      // With y down, min.y is the top edge, so origin 1 fills downwards from the top and other
      // values fill upwards from the bottom.
      if (img.fillOrigin == 1)
        dl->AddRectFilled(q.min, ImVec2(q.max.x, q.min.y + h * f), col, rounding);
      else
        dl->AddRectFilled(ImVec2(q.min.x, q.max.y - h * f), q.max, col, rounding);
      break;
    default: {
      // Radial fills as a pie from the top, clockwise unless told otherwise.
      float span = img.fillMethod == Image::FillMethod::Radial90 ? 1.5707963f
                   : img.fillMethod == Image::FillMethod::Radial180 ? 3.1415926f
                                                                   : 6.2831853f;
      ImVec2 c0((q.min.x + q.max.x) * 0.5f, (q.min.y + q.max.y) * 0.5f);
      float r = std::min(w, h) * 0.5f;
      // Angle -90 degrees is the top, and since y points down, growing angles turn clockwise. A
      // full-circle fill at 0.25 runs from the top to the right-hand side.
      float a0 = -1.5707963f, a1 = a0 + span * f * (img.fillClockwise ? 1.f : -1.f);
      // The arc gets finer with the fill, 24 segments at one half, and keeps at least three so
      // that a sliver still looks curved.
      int segs = std::max(3, int(48 * f));
      for (int i = 0; i < segs; ++i) {
        float t0 = a0 + (a1 - a0) * float(i) / float(segs), t1 = a0 + (a1 - a0) * float(i + 1) / float(segs);
        dl->AddTriangleFilled(c0, ImVec2(c0.x + std::cos(t0) * r, c0.y + std::sin(t0) * r),
                              ImVec2(c0.x + std::cos(t1) * r, c0.y + std::sin(t1) * r), col);
      }
    }
  }
}

// Fits the text in three tries: on one line as it is, wrapped at spaces if the box is tall enough,
// and otherwise shrunk. Alignment comes last because it needs the final measured size.
void DrawText(ImDrawList* dl, const UiDrawer& fonts, const Ui::DrawItem& item, const Quad& q, float alpha, float unit) {
  const Text& t = *item.text;
  if (t.text.empty()) return;
  float size = std::max(4.f, t.fontSize * unit);
  ImFont* font = fonts.Font(size, t.bold);
  if (!font) return;
  float boxW = q.max.x - q.min.x, boxH = q.max.y - q.min.y;
  ImVec2 ts = font->CalcTextSizeA(size, 1e9f, 0, t.text.c_str());
  float wrap = 0;
  if (ts.x > boxW && boxW > 0) {
    bool words = t.text.find(' ') != std::string::npos;
    ImVec2 wrapped = font->CalcTextSizeA(size, 1e9f, boxW, t.text.c_str());
    // Wrapping is taken only when the lines fit the height, with 5% to spare. At size 20, two
    // lines need about 40: a box 40 high allows 42 and wraps, while one 30 high allows 31.5 and
    // shrinks the text instead.
    if (words && wrapped.y <= std::max(boxH, size * 1.1f) * 1.05f) {
      wrap = boxW;
      ts = wrapped;
    } else {
      // Shrink a single word (a price, a counter) to fit rather than spill over its box.
      float k = std::max(0.55f, boxW / ts.x);
      // A text 200 wide in a box of 150 is scaled by 0.75. In a box of 80 it stops at 0.55, stays
      // 110 wide and spills over, which keeps it legible. The font object picked for the larger
      // size is kept and drawn smaller.
      size *= k;
      ts = font->CalcTextSizeA(size, 1e9f, 0, t.text.c_str());
    }
  }
  using A = RectTransform::Alignment;
  // Column and row count halves of the free space: 0 is left or top, 1 the middle, 2 right or
  // bottom. An alignment that matches no case stays centred.
  int col = 1, row = 1;
  switch (t.alignment) {
    case A::UpperLeft: col = 0, row = 0; break;
    case A::UpperCenter: col = 1, row = 0; break;
    case A::UpperRight: col = 2, row = 0; break;
    case A::MiddleLeft: col = 0, row = 1; break;
    case A::MiddleCenter: col = 1, row = 1; break;
    case A::MiddleRight: col = 2, row = 1; break;
    case A::LowerLeft: col = 0, row = 2; break;
    case A::LowerCenter: col = 1, row = 2; break;
    case A::LowerRight: col = 2, row = 2; break;
  }
  // A text 60 wide in a box of 100 starts 0, 20 or 40 units in. When the text is wider than the
  // box the free space is negative, and a centred text spills equally on both sides.
  ImVec2 pos(q.min.x + (boxW - ts.x) * 0.5f * float(col), q.min.y + (boxH - ts.y) * 0.5f * float(row));
  // Perceived brightness, with green weighing most: pure green gives 0.59 and gets a shadow, pure
  // red gives 0.3 and gets none.
  float luma = 0.3f * t.color.r + 0.59f * t.color.g + 0.11f * t.color.b;
  if (luma > 0.45f) {
    // A soft drop shadow keeps light text readable over the busy club.
    float off = std::max(1.f, size * 0.06f);
    // The shadow goes down first and uses the same wrap width, so that its lines break where those
    // of the text do.
    dl->AddText(font, size, ImVec2(pos.x + off, pos.y + off), Col(Color{0, 0, 0, 0.55f * t.color.a}, alpha),
                t.text.c_str(), nullptr, wrap);
  }
  dl->AddText(font, size, pos, Col(t.color, alpha), t.text.c_str(), nullptr, wrap);
}

// A particle effect on a screen canvas (the finish panel's confetti): paper pieces thrown
// up and out from the element's rectangle, fluttering as they fall and fade. Sizes follow
// the rectangle, so the burst scales with the canvas.
void DrawConfetti(ImDrawList* dl, const ParticleEffect& p, const Quad& q, float alpha) {
  ImVec2 origin((q.min.x + q.max.x) * 0.5f, (q.min.y + q.max.y) * 0.5f);
  float unit = std::max(8.f, std::min(q.max.x - q.min.x, q.max.y - q.min.y));
  // Bounds the work for each frame, and turns a negative count into no pieces.
  int n = std::clamp(p.particleCount, 0, 200);
  for (int i = 0; i < n; ++i) {
    auto [seed, tt, life] = Sparks::Of(p, i, n);
    if (life >= 1) continue;
    float a = -1.5707963f + (Sparks::Unit(seed) - 0.5f) * 1.8f, speed = (2.5f + 3.f * Sparks::Unit(seed)) * unit;
    float spin = Sparks::Unit(seed) * 6.2831853f + tt * (6.f + 6.f * Sparks::Unit(seed));
    float shade = 0.75f + 0.25f * Sparks::Unit(seed);
    // The last term acts as gravity: it grows with the square of the time and points down the
    // screen, so a piece rises first and then falls. The sine of the spin sways it sideways by up
    // to 0.15 unit.
    ImVec2 at(origin.x + std::cos(a) * speed * tt + std::sin(spin) * 0.15f * unit,
              origin.y + std::sin(a) * speed * tt + 3.f * unit * tt * tt);
    // Pieces stay fully opaque until 0.7 of their life and then fade evenly: at 0.85 they are at
    // one half.
    float fade = std::clamp((1 - life) / 0.3f, 0.f, 1.f);
    Color c{p.color.r * shade, p.color.g * shade, p.color.b * shade, p.color.a * fade};
    // A small card turning in the air: its width follows the spin.
    float hw = 0.09f * unit * (0.3f + 0.7f * std::fabs(std::cos(spin))), hh = 0.05f * unit;
    // The card leans by half the spin angle while its width follows the whole angle, so turning
    // and narrowing don't run in step.
    float cs = std::cos(spin * 0.5f), sn = std::sin(spin * 0.5f);
    auto corner = [&](float x, float y) { return ImVec2(at.x + x * cs - y * sn, at.y + x * sn + y * cs); };
    dl->AddQuadFilled(corner(-hw, -hh), corner(hw, -hh), corner(hw, hh), corner(-hw, hh), Col(c, alpha));
  }
}

// The joystick an element belongs to (itself or its knob's parent), or null.
const FixedJoystick* JoystickOf(const GameObject& o) {
  // Looks at the object, its parent and its grandparent, and the nearest joystick wins. Anything
  // nested deeper is not treated as part of one.
  const Transform* t = &o.transform();
  for (int up = 0; t && up < 3; ++up, t = t->parent())
    if (auto* j = t->gameObject().GetComponent<FixedJoystick>()) return j;
  return nullptr;
}

// Both tests are needed: a finger can rest without deflecting the stick, and keys can deflect it
// without a finger.
bool JoystickIdle(const FixedJoystick& j) { return !j.isHeld() && glm::length(j.Direction()) <= 0; }

void DrawJoystick(ImDrawList* dl, const FixedJoystick& j, const Ui::DrawItem& item, const Quad& q, float alpha) {
  ImVec2 c((q.min.x + q.max.x) * 0.5f, (q.min.y + q.max.y) * 0.5f);
  float r = std::min(q.max.x - q.min.x, q.max.y - q.min.y) * 0.5f;
  Vec2 d = j.Direction();
  // The ring shows only under a finger (or while keys deflect it), as phones do.
  bool active = j.isHeld() || glm::length(d) > 0;
  if (!active) return;
  float a = alpha;
  // An item with its own image has already had its ring painted by DrawImage.
  if (!item.image) {
    dl->AddCircleFilled(c, r, Col(Color{0.05f, 0.03f, 0.1f, 0.28f}, a), 48);
    dl->AddCircle(c, r, Col(Color{1, 1, 1, 0.75f}, a), 48, std::max(2.f, r * 0.04f));
  }
  if (j.handleRect) return;  // the content draws its own knob
  float range = r * std::clamp(j.handleRange, 0.f, 1.f);
  // Direction has y up and the screen y down, hence the minus. With r = 100, a range of 0.5 and a
  // full push upwards, the knob sits 50 units above the centre.
  ImVec2 k(c.x + d.x * range, c.y - d.y * range);
  float kr = r * 0.4f;
  dl->AddCircleFilled(ImVec2(k.x, k.y + kr * 0.12f), kr, Col(Color{0, 0, 0, 0.3f}, a), 32);
  dl->AddCircleFilled(k, kr, Col(Color{1, 1, 1, 0.92f}, a), 32);
  dl->AddCircle(k, kr * 0.7f, Col(Color{0.75f, 0.72f, 0.85f, 0.9f}, a), 32, std::max(1.5f, kr * 0.06f));
}

}  // namespace

void UiDrawer::LoadFonts() {
  ImGuiIO& io = ImGui::GetIO();
  const std::string dir = "/usr/share/fonts/truetype/dejavu/";
  const std::string bold = dir + "DejaVuSans-Bold.ttf", regular = dir + "DejaVuSans.ttf";
  // Pairs of first and last code points, ended by a zero. The array is static because ImGui keeps
  // the pointer until the atlas is built.
  static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2190, 0x2193, 0x2605, 0x2605, 0x266A, 0x266B, 0};
  ImFont* fallback = io.Fonts->AddFontDefault();
  std::error_code ec;
  for (int i = 0; i < 4; ++i) {
    ImFontConfig cfg;
    // The two large sizes skip oversampling, which would double the width their glyphs take in the
    // atlas.
    cfg.OversampleH = i < 2 ? 2 : 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    // Checked first because ImGui asserts on a font file it can't open. The error code overload
    // keeps the check from throwing.
    _bold[i] = std::filesystem::exists(bold, ec) ? io.Fonts->AddFontFromFileTTF(bold.c_str(), kBaked[i], &cfg, ranges) : nullptr;
    _regular[i] = i < 3 && std::filesystem::exists(regular, ec)
                      ? io.Fonts->AddFontFromFileTTF(regular.c_str(), kBaked[i], &cfg, ranges)
                      : nullptr;
    // Every slot ends up filled: a missing bold takes ImGui's font and a missing regular takes the
    // bold of the same size. The largest regular is never baked, so regular text of that size
    // appears bold.
    if (!_bold[i]) _bold[i] = fallback;
    if (!_regular[i]) _regular[i] = _bold[i];
  }
  if (_bold[0] == fallback)
    std::fprintf(stderr, "play: the DejaVu fonts (fonts-dejavu-core) are missing; texts use ImGui's small font\n");
  io.FontDefault = _regular[0];
}

// Picks the smallest baked size that reaches 90% of the wanted one, since slight enlarging hardly
// shows: 42 needs 37.8 and takes 40, 50 needs 45 and takes 72, and 200 takes the largest, 120.
// With empty tables it falls back to ImGui's current font.
ImFont* UiDrawer::Font(float pixels, bool bold) const {
  ImFont* const* set = bold ? _bold : _regular;
  for (int i = 0; i < 4; ++i)
    if (set[i] && (kBaked[i] >= pixels * 0.9f || i == 3 || !set[i + 1])) return set[i];
  return ImGui::GetFont();
}

void UiDrawer::Draw(ImDrawList* dl, Vec2 screen, float ps, const Camera* camera) {
  // Reset ahead of the early return, so itemsDrawn reports zero for a frame that draws nothing.
  _items = 0;
  if (!dl || screen.x <= 0 || screen.y <= 0) return;
  std::vector<Ui::DrawItem> items = Ui::DrawList(camera);
  // Blocks of one root canvas each; boards in the world draw farthest first.
  struct Block {
    size_t begin, end;
    bool world;
    float distance;
  };
  std::vector<Block> blocks;
  // A block is one item and the deeper ones that follow it: depths 0, 1, 2, 0, 1 give [0, 3) and
  // [3, 5). Since j starts one past i, the loop always advances.
  for (size_t i = 0; i < items.size();) {
    size_t j = i + 1;
    while (j < items.size() && items[j].depth > 0) ++j;
    bool world = items[i].canvas && !items[i].canvas->isScreenSpace();
    float dist = 0;
    if (world && camera) dist = glm::length(items[i].object->transform().position() - camera->transform().position());
    blocks.push_back({i, j, world, dist});
    i = j;
  }
  // World blocks sort ahead so that screen canvases are painted over them. Screen blocks compare
  // as equal, and the stable sort leaves them in the order of the list.
  std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
    if (a.world != b.world) return a.world;
    return a.world && a.distance > b.distance;
  });
  ImFont* iconFont = Font(40, true);
  // The band the screen's top panels (the money counter) take: boards slide in below it,
  // never under it.
  float topBand = 0;
  // A pass of its own, because boards are drawn before the panels they have to avoid.
  for (const Block& blk : blocks) {
    if (blk.world) continue;
    for (size_t i = blk.begin; i < blk.end; ++i) {
      const Ui::DrawItem& item = items[i];
      if (!item.onScreen || !item.rect || item.group.alpha <= 0.004f || (!item.image && !item.text)) continue;
      if (item.image && item.image->color.a <= 0.004f && !item.text) continue;
      Quad q;
      if (!MakeQuad(item, screen, ps, nullptr, q)) continue;
      // Counts a panel only if it touches the top edge and is lower than a fifth of the screen. At
      // 1000 pixels and 2 pixels per unit that means starting within 2 units and being under 100
      // high, so a full-screen backdrop doesn't push boards down.
      if (q.min.y <= 4.f / ps && q.max.y - q.min.y < 0.2f * screen.y / ps) topBand = std::max(topBand, q.max.y);
    }
  }
  // Quads are kept until the whole block is measured, since the shift and the fade depend on the
  // bounds of all its items.
  struct Placed {
    size_t item;
    Quad quad;
  };
  std::vector<Placed> placed;
  for (const Block& blk : blocks) {
    placed.clear();
    // Starts inside out, so the first quad sets both corners.
    ImVec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (size_t i = blk.begin; i < blk.end; ++i) {
      const Ui::DrawItem& item = items[i];
      if (!item.onScreen || !item.rect || item.group.alpha <= 0.004f) continue;
      // Items with nothing to draw must not widen the bounds, or a board would slide further than
      // its visible part needs. Particle effects count only on screen canvases.
      if (!item.image && !item.text && !item.object->GetComponent<FixedJoystick>() &&
          (blk.world || !item.object->GetComponent<ParticleEffect>()))
        continue;
      Quad q;
      if (!MakeQuad(item, screen, ps, blk.world ? camera : nullptr, q)) continue;
      // Drops the ring and the knob together while the joystick is idle, including images that
      // belong to it.
      if (const FixedJoystick* j = blk.world ? nullptr : JoystickOf(*item.object); j && JoystickIdle(*j)) continue;
      placed.push_back({i, q});
      lo = ImVec2(std::min(lo.x, q.min.x), std::min(lo.y, q.min.y));
      hi = ImVec2(std::max(hi.x, q.max.x), std::max(hi.y, q.max.y));
    }
    if (placed.empty()) continue;
    float see = 1;
    if (blk.world) {
      // A board over something near the screen's edge slides in whole rather than being
      // cut: a bubble over a customer at the top stays readable.
      ImVec2 view(screen.x / ps, screen.y / ps), shift = BoardShift(lo, hi, view, kBoardMargin / ps, topBand);
      if (shift.x != 0 || shift.y != 0)
        for (Placed& p : placed) OffsetQuad(p.quad, shift);
      // The test below has to use the place where the board is really drawn, not where it was
      // projected.
      lo = ImVec2(lo.x + shift.x, lo.y + shift.y);
      hi = ImVec2(hi.x + shift.x, hi.y + shift.y);
      // Never hide the player: a board in front of it fades.
      if (_keepClear && camera) {
        Vec3 at = camera->WorldToScreenPoint(_keepClearAt, screen);
        ImVec2 k(at.x / ps, (screen.y - at.y) / ps);
        // A point behind the camera can still project inside the board, so its depth is checked as
        // well.
        if (at.z > 0 && k.x > lo.x && k.x < hi.x && k.y > lo.y && k.y < hi.y) see = kSeeThrough;
      }
    }
    for (const Placed& p : placed) {
      const Ui::DrawItem& item = items[p.item];
      const Quad& q = p.quad;
      // The fades multiply: a group at 0.5 on a board over the kept-clear point is drawn at 0.175.
      float alpha = std::clamp(item.group.alpha, 0.f, 1.f) * see;
      ++_items;
      bool isButton = item.object->GetComponent<Button>() != nullptr;
      if (item.image && item.image->enabled()) DrawImage(dl, item, q, alpha, iconFont, isButton);
      if (auto* j = item.object->GetComponent<FixedJoystick>(); j && j->isActiveAndEnabled()) DrawJoystick(dl, *j, item, q, alpha);
      if (item.text && item.text->enabled()) DrawText(dl, *this, item, q, alpha, UnitScale(item, q));
      if (auto* pe = blk.world ? nullptr : item.object->GetComponent<ParticleEffect>(); pe && pe->isActiveAndEnabled() && pe->isPlaying())
        DrawConfetti(dl, *pe, q, alpha);
    }
  }
}

// Treats each axis on its own and returns the distance to add to the board's corners, zero where
// it already fits.
ImVec2 UiDrawer::BoardShift(ImVec2 lo, ImVec2 hi, ImVec2 view, float margin, float top) {
  // Only boards at or just past an edge move: one far off the screen belongs to something
  // out of view and stays there.
  auto axis = [margin](float a, float b, float from, float size, bool far) {
    float extent = b - a;
    // A board 100 wide is left alone once it lies more than 150 units beyond either edge.
    if (b < from - extent * 1.5f || a > size + extent * 1.5f) return 0.f;
    // The near edge is tested first: from -30 with a margin of 4 the board moves by 34.
    if (a < from + margin) return from + margin - a;
    // A board from 350 to 450 in a view of 400 with margin 4 moves by -54 and ends at 396. One
    // from 10 to 510 can't fit, so the max limits its move to -6 and its near edge stops at the
    // margin.
    if (far && b > size - margin) return std::max(from + margin - a, size - margin - b);
    return 0.f;
  };
  // Sideways both ways; vertically only down from the top: a board is drawn above what it
  // belongs to, so at the bottom edge its owner is already off the screen.
  return ImVec2(axis(lo.x, hi.x, 0, view.x, true), axis(lo.y, hi.y, top, view.y, false));
}
