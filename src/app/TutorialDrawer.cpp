/*
 * Paints the current tutorial step over the game: a banner with its hint and a moving arrow
 * towards its target. Nothing appears outside the Gameplay state or without a current step. The
 * two parts are independent: an empty hint still leaves the arrow, and a missing camera or target
 * still leaves the banner. Layout is in ImGui units, so pixel values are divided by ps first.
 */
#include "app/TutorialDrawer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/UiDrawer.h"
#include "game/GameManager.h"
#include "platform/view/Camera.h"
#include "tutorials/ArcadeTutorial.h"
#include "tutorials/ArcadeTutorialController.h"

namespace {

// Fractions of the screen: the money counter takes the top ~10%, the joystick the bottom
// third; the banner sits between the counter and the play area.
constexpr float kBannerTop = 0.105f;
constexpr float kBannerHeight = 0.06f;
constexpr float kKeepClearBottom = 0.36f;

// `dir` must have unit length, since it scales every offset back from `tip`. The shaft starts at
// 0.58 of `size`, just inside the head's base at 0.6, so no gap shows between them.
void Arrow(ImDrawList* dl, ImVec2 tip, ImVec2 dir, float size, ImU32 fill, ImU32 edge) {
  ImVec2 side(-dir.y, dir.x);
  auto at = [&](float along, float across) {
    return ImVec2(tip.x - dir.x * along + side.x * across, tip.y - dir.y * along + side.y * across);
  };
  ImVec2 head[3] = {tip, at(size * 0.6f, size * 0.45f), at(size * 0.6f, -size * 0.45f)};
  ImVec2 shaft[4] = {at(size * 0.58f, size * 0.18f), at(size * 1.3f, size * 0.18f), at(size * 1.3f, -size * 0.18f),
                     at(size * 0.58f, -size * 0.18f)};
  dl->AddConvexPolyFilled(shaft, 4, fill);
  dl->AddConvexPolyFilled(head, 3, fill);
  dl->AddPolyline(head, 3, edge, ImDrawFlags_Closed, size * 0.06f);
  dl->AddPolyline(shaft, 4, edge, ImDrawFlags_Closed, size * 0.06f);
}

}  // namespace

void TutorialDrawer::Draw(ImDrawList* dl, Vec2 screen, float ps, const Camera* camera, const UiDrawer& fonts,
                          double seconds) {
  if (!dl || screen.x <= 0 || screen.y <= 0) return;
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->CurrentGameState() != GameState::Gameplay) return;
  ArcadeTutorialController* controller = ArcadeTutorialController::Instance();
  ArcadeTutorial* step = controller ? controller->Current() : nullptr;
  if (!step) return;

  Vec2 view = screen / ps;  // ImGui units, y down
  // Swings between 0 and 1, about once every 1.6 s.
  float pulse = 0.5f + 0.5f * float(std::sin(seconds * 4.0));

  if (!step->hint.empty()) {
    float px = std::clamp(view.x * 0.045f, 16.f, 40.f);
    ImFont* font = fonts.Font(px * ps, true);
    float wrap = view.x * 0.84f;
    ImVec2 text = font->CalcTextSizeA(px, 1e9f, wrap, step->hint.c_str());
    // Wrapped text can outgrow the minimum height: with view.y 1000, px 40 and text 80 high, the
    // banner is 104, not 60.
    float h = std::max(view.y * kBannerHeight, text.y + px * 0.6f);
    ImVec2 min((view.x - std::min(wrap, text.x) - px * 1.2f) * 0.5f, view.y * kBannerTop);
    ImVec2 max(view.x - min.x, min.y + h);
    dl->AddRectFilled(min, max, IM_COL32(20, 12, 40, 215), h * 0.5f);
    dl->AddRect(min, max, IM_COL32(255, 211, 77, int(150 + 100 * pulse)), h * 0.5f, 0, std::max(2.f, px * 0.1f));
    dl->AddText(font, px, ImVec2((view.x - text.x) * 0.5f, min.y + (h - text.y) * 0.5f), IM_COL32(255, 255, 255, 255),
                step->hint.c_str(), nullptr, wrap);
  }

  Vec3 world;
  if (!camera || !step->ArrowPosition(world)) return;
  Vec3 p = camera->WorldToScreenPoint(world, screen);
  float size = std::clamp(view.x * 0.07f, 24.f, 70.f);
  ImU32 fill = IM_COL32(255, 211, 77, 240), edge = IM_COL32(90, 50, 0, 255);
  // The play area the arrow may use: below the banner, above the joystick.
  float top = view.y * (kBannerTop + kBannerHeight) + size * 1.5f;
  float bottom = view.y * (1 - kKeepClearBottom);
  // Screen points count y upwards, ImGui downwards: with screen.y 2000, p.y 1500 and ps 2, y
  // becomes 250.
  ImVec2 at(p.x / ps, (screen.y - p.y) / ps);
  bool behind = p.z <= 0;
  if (behind) at = ImVec2(view.x - at.x, view.y - at.y);  // a point behind the camera mirrors
  bool inside = !behind && at.x >= size && at.x <= view.x - size && at.y >= top && at.y <= bottom;
  if (inside) {
    // The bob only lifts the arrow, so its tip never drops below the target.
    float bob = size * 0.35f * pulse;
    Arrow(dl, ImVec2(at.x, at.y - bob), ImVec2(0, 1), size, fill, edge);
    return;
  }
  // Off the play area: an edge arrow pointing from the centre towards the target.
  ImVec2 centre(view.x * 0.5f, (top + bottom) * 0.5f);
  ImVec2 d(at.x - centre.x, at.y - centre.y);
  float len = std::hypot(d.x, d.y);
  // A target at the centre gives no direction, and normalising it would divide by about zero.
  if (len < 1e-3f) return;
  d = ImVec2(d.x / len, d.y / len);
  float halfW = view.x * 0.5f - size * 1.2f, halfH = (bottom - top) * 0.5f - size * 0.2f;
  // Scales `d` until it meets the nearer side of the box: halfW 150, halfH 300 and d (0.6, 0.8)
  // give min(250, 375) = 250. A component near zero yields 1e9, leaving the other axis to decide.
  float k = std::min(std::fabs(d.x) > 1e-4f ? halfW / std::fabs(d.x) : 1e9f, std::fabs(d.y) > 1e-4f ? halfH / std::fabs(d.y) : 1e9f);
  ImVec2 tip(centre.x + d.x * k, centre.y + d.y * k);
  Arrow(dl, tip, d, size * (0.85f + 0.15f * pulse), fill, edge);
}
