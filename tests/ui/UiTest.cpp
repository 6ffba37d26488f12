// UI model: rectangle placement, layouts, and the hit test through panel groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/input/Input.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "../support/ExpectError.h"

namespace {

// The screen box of an element, from its world corners (screen canvases work in pixels).
Rect ScreenRect(RectTransform& rt) {
  // Fields may have been written since the last refresh, so placement is brought up to date before
  // the corners are read. Corners 0 and 2 are opposite ones, lower left and upper right, and their
  // difference is the size.
  Ui::Refresh();
  Vec3 c[4];
  rt.GetWorldCorners(c);
  return Rect{Vec2(c[0]), Vec2(c[2]) - Vec2(c[0])};
}

// Compares within a thousandth of a pixel, because anchors, pivots and canvas scale are worked out
// in floating point. The label tells which row of a table failed.
void ExpectRect(const Rect& r, Vec2 min, Vec2 size, const std::string& label) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f) << label;
  EXPECT_NEAR(r.min.y, min.y, 1e-3f) << label;
  EXPECT_NEAR(r.size.x, size.x, 1e-3f) << label;
  EXPECT_NEAR(r.size.y, size.y, 1e-3f) << label;
}

// One row of the placement table: the five settings to write, then the box they must give. Screen
// coordinates start at the bottom-left corner with y up.
struct Placement {
  const char* label;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Vec2 screenMin, screenSize;  // on the default 720 x 1280 screen
};

TEST(UiRect, AnchorsPivotAndPositionPlaceTheRectangleOnScreen) {
  // Size is the anchor span plus sizeDelta, and the pivot sits at its share of the anchor span
  // plus anchoredPosition. For "stretched offset" the width is 720 - 100 = 620 and the pivot's x
  // is 360 + 30 = 390, so the left edge is 390 - 310 = 80. "centred" has no span: its left edge is
  // 360 - 50 = 310 and its lower edge 640 - 25 = 615.
  const Placement cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {310, 615}, {100, 50}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {100, 50}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {610, 1210}, {100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {10, 20}, {700, 1240}},
      {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 100}, {0, 1180}, {720, 100}},
      {"pivot top-left at centre", {.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {100, 50}, {360, 590}, {100, 50}},
      {"stretched offset", {0, 0}, {1, 0}, {.5f, 0}, {30, 40}, {-100, 80}, {80, 40}, {620, 80}},
  };
  for (const Placement& p : cases) {
    // A new context for each row, so that no canvas or screen setting carries over from the row
    // before.
    Context ctx;
    GameObject& canvas = Ui::CreateCanvas(ctx.scene(), "Canvas");
    GameObject& e = Ui::CreateElement(ctx.scene(), "E", canvas.transform());
    auto* rt = e.GetComponent<RectTransform>();
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.anchoredPosition;
    rt->sizeDelta = p.sizeDelta;
    ExpectRect(ScreenRect(*rt), p.screenMin, p.screenSize, p.label);
  }
}

TEST(UiRect, NestedElementsAndCanvasScalingFollowTheScreen) {
  Context ctx;
  GameObject& canvas = Ui::CreateCanvas(ctx.scene(), "Canvas");
  GameObject& panel = Ui::CreateElement(ctx.scene(), "Panel", canvas.transform());
  auto* p = panel.GetComponent<RectTransform>();
  p->anchorMin = Vec2(0, 0);
  p->anchorMax = Vec2(1, 0.5f);  // lower half of the screen
  p->sizeDelta = Vec2(0, 0);
  GameObject& child = Ui::CreateElement(ctx.scene(), "Child", panel.transform(), Vec2(100, 50));
  auto* c = child.GetComponent<RectTransform>();
  c->anchorMin = c->anchorMax = Vec2(1, 1);  // top-right corner of the panel
  c->pivot = Vec2(1, 1);
  // The panel covers 720 x 640 from the bottom, so its top-right corner is (720, 640). The child
  // hangs from there by its own top-right pivot: 720 - 100 = 620 and 640 - 50 = 590.
  ExpectRect(ScreenRect(*c), {620, 590}, {100, 50}, "at 720x1280");

  // Twice the reference resolution: the canvas scales by 2 and keeps its layout.
  ctx.input().SetScreen(Vec2(1440, 2560), 320);
  // The panel's corner is now at (1440, 1280) and the child measures 200 x 100 pixels, which puts
  // its lower-left corner at (1240, 1180).
  ExpectRect(ScreenRect(*c), {1240, 1180}, {200, 100}, "at 1440x2560");

  // A screen point lands in the child's local space, pivot at its origin.
  Vec2 local;
  // The point lies 50 pixels left of the pivot and 20 below it. Local space is in canvas units, so
  // the scale of 2 turns that into -25 and -10.
  ASSERT_TRUE(Ui::ScreenPointToLocalPointInRectangle(*c, Vec2(1440 - 50, 1280 - 20), nullptr, local));
  EXPECT_NEAR(local.x, -25, 1e-3f);
  EXPECT_NEAR(local.y, -10, 1e-3f);
  // The child spans x from 1240 to 1440 and y from 1180 to 1280: the first point is inside, the
  // second is 10 pixels too far left.
  EXPECT_TRUE(Ui::RectangleContainsScreenPoint(*c, Vec2(1300, 1200)));
  EXPECT_FALSE(Ui::RectangleContainsScreenPoint(*c, Vec2(1230, 1200)));
}

TEST(UiRect, AnchoredPositionAndTransformMoveTogether) {
  Context ctx;
  GameObject& canvas = Ui::CreateCanvas(ctx.scene(), "Canvas");
  GameObject& e = Ui::CreateElement(ctx.scene(), "E", canvas.transform(), Vec2(10, 10));
  auto* rt = e.GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = Vec2(0, 0);  // bottom-left of the screen
  // With both anchors at the screen's origin and the canvas at scale 1, the anchored position and
  // the world position are the same numbers, which the checks below rely on.
  rt->SetAnchoredPosition(Vec2(100, 200));
  Ui::Refresh();
  EXPECT_NEAR(e.transform().position().x, 100, 1e-3f);
  EXPECT_NEAR(e.transform().position().y, 200, 1e-3f);

  // Moving the Transform (a local-move tween, a world placement) moves the anchored position.
  e.transform().localPosition.x += 30;
  // The getter is asked without a refresh in between, so it has to take in the Transform's move by
  // itself: 100 + 30 = 130.
  EXPECT_NEAR(rt->AnchoredPosition().x, 130, 1e-3f);
  e.transform().SetPosition(Vec3(50, 60, 0));
  // The next checks read the field directly instead of calling the getter, so the refresh has to
  // carry the Transform's new place into it first.
  Ui::Refresh();
  EXPECT_NEAR(rt->anchoredPosition.x, 50, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition.y, 60, 1e-3f);

  // A resized screen keeps the anchored position, not the old local position.
  rt->anchorMin = rt->anchorMax = Vec2(1, 1);
  // Written after the anchors change, because the offset is measured from them: here 20 units left
  // of and below the top-right corner.
  rt->SetAnchoredPosition(Vec2(-20, -20));
  ctx.input().SetScreen(Vec2(720, 1600), 320);
  Ui::Refresh();
  Vec3 world = e.transform().position();
  // The new screen has another shape than 720 x 1280, so the scale is asked of the canvas instead
  // of being assumed. The offset of 20 is in canvas units and has to be multiplied by it to get
  // pixels.
  float scale = canvas.GetComponent<Canvas>()->ScaleFactor(Vec2(720, 1600));
  EXPECT_NEAR(world.x, 720 - 20 * scale, 1e-2f);
  EXPECT_NEAR(world.y, 1600 - 20 * scale, 1e-2f);
}

// ---- Layouts ----------------------------------------------------------------------------

enum class Kind { Vertical, Horizontal, Grid };

// One layout to build and the boxes it must give. The container is 300 x 200 and each child starts
// as 50 x 40, and the numbers in the table follow from those sizes.
struct LayoutCase {
  const char* label;
  Kind kind;
  // Gets the base type and casts down to reach settings of the concrete group. The cast is
  // unchecked, so a row's `kind` must name the same class its setup casts to.
  std::function<void(LayoutGroup&)> setup;
  int children;
  int hidden;  // index of a child hidden before layout, or -1
  // Indexed by child, hidden ones included. A hidden child needs an empty entry to keep the later
  // ones in step; the loop skips it without comparing.
  std::vector<std::pair<Vec2, Vec2>> expected;  // top-left from the container's top-left (y down), size
};

TEST(UiLayout, ContainersArrangeTheirShownChildren) {
  using A = RectTransform::Alignment;
  const std::vector<LayoutCase> cases = {
      {"vertical, padding and spacing", Kind::Vertical,
       [](LayoutGroup& g) {
         // The first child starts at the padding, 10. Each next one starts a height and a spacing
         // further down: 10 + 40 + 5 = 55, then 100.
         g.padding = {10, 10, 10, 10};
         static_cast<VerticalLayoutGroup&>(g).spacing = 5;
       },
       3, -1, {{{10, 10}, {50, 40}}, {{10, 55}, {50, 40}}, {{10, 100}, {50, 40}}}},
      {"vertical skips a hidden child", Kind::Vertical,
       [](LayoutGroup& g) {
         // Same settings as the row above with the middle child hidden: it takes neither height
         // nor spacing, so the third child moves up to 55.
         g.padding = {10, 10, 10, 10};
         static_cast<VerticalLayoutGroup&>(g).spacing = 5;
       },
       3, 1, {{{10, 10}, {50, 40}}, {}, {{10, 55}, {50, 40}}}},
      {"horizontal, centred line", Kind::Horizontal,
       [](LayoutGroup& g) {
         // The line is 3 * 50 + 2 * 5 = 160 wide, which leaves (300 - 160) / 2 = 70 on the left.
         // Across the line, (200 - 40) / 2 = 80 is left above.
         g.childAlignment = A::MiddleCenter;
         static_cast<HorizontalLayoutGroup&>(g).spacing = 5;
       },
       3, -1, {{{70, 80}, {50, 40}}, {{125, 80}, {50, 40}}, {{180, 80}, {50, 40}}}},
      {"horizontal, controlled and expanded width", Kind::Horizontal,
       [](LayoutGroup& g) {
         auto& h = static_cast<HorizontalLayoutGroup&>(g);
         // Padding and two gaps take 20 + 20 of the 300, so each child gets 260 / 3 of width.
         // Height is not controlled and stays 40.
         h.padding = {10, 10, 0, 0};
         h.spacing = 10;
         h.childControlWidth = h.childForceExpandWidth = true;
       },
       3, -1, {{{10, 0}, {260.f / 3, 40}}, {{20 + 260.f / 3, 0}, {260.f / 3, 40}}, {{30 + 520.f / 3, 0}, {260.f / 3, 40}}}},
      {"vertical, children fill both ways", Kind::Vertical,
       [](LayoutGroup& g) {
         auto& v = static_cast<VerticalLayoutGroup&>(g);
         // With no padding or spacing, two children share the height of 200 as 100 each and both
         // take the full width of 300.
         v.childControlWidth = v.childControlHeight = v.childForceExpandWidth = v.childForceExpandHeight = true;
       },
       2, -1, {{{0, 0}, {300, 100}}, {{0, 100}, {300, 100}}}},
      {"horizontal, expanded slots without control", Kind::Horizontal,
       [](LayoutGroup& g) {
         // Expansion alone widens the slots, not the children: each slot is 150 wide and the child
         // of 50 is centred in it, at 50 and at 150 + 50 = 200.
         g.childAlignment = A::UpperCenter;
         static_cast<HorizontalLayoutGroup&>(g).childForceExpandWidth = true;
       },
       2, -1, {{{50, 0}, {50, 40}}, {{200, 0}, {50, 40}}}},
      {"grid, flexible columns", Kind::Grid,
       [](LayoutGroup& g) {
         auto& gr = static_cast<GridLayoutGroup&>(g);
         // The grid gives each child the cell size in place of its own 50 x 40. Three columns need
         // 3 * 80 + 2 * 10 = 260 of the 300 and a fourth would need 350, so the fourth child opens
         // a second row at y = 60.
         gr.cellSize = Vec2(80, 50);
         gr.spacing = Vec2(10, 10);
       },
       5, -1, {{{0, 0}, {80, 50}}, {{90, 0}, {80, 50}}, {{180, 0}, {80, 50}}, {{0, 60}, {80, 50}}, {{90, 60}, {80, 50}}}},
      {"grid, two columns from the lower right, centred", Kind::Grid,
       [](LayoutGroup& g) {
         auto& gr = static_cast<GridLayoutGroup&>(g);
         // Two columns and two rows make a block of 170 x 110, centred with 65 on the left and 45
         // above. Filling starts at the lower right, so the first cell is at (65 + 90, 45 + 60) =
         // (155, 105), the second to its left and the third above the first.
         gr.cellSize = Vec2(80, 50);
         gr.spacing = Vec2(10, 10);
         gr.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
         gr.constraintCount = 2;
         gr.startCorner = GridLayoutGroup::Corner::LowerRight;
         gr.childAlignment = A::MiddleCenter;
       },
       3, -1, {{{155, 105}, {80, 50}}, {{65, 105}, {80, 50}}, {{155, 45}, {80, 50}}}},
      {"grid, filled down columns", Kind::Grid,
       [](LayoutGroup& g) {
         auto& gr = static_cast<GridLayoutGroup&>(g);
         gr.cellSize = Vec2(80, 50);
         // The vertical start axis fills a column before opening the next: with two rows, the
         // third child goes to the top of the second column, at x = 80.
         gr.startAxis = GridLayoutGroup::Axis::Vertical;
         gr.constraint = GridLayoutGroup::Constraint::FixedRowCount;
         gr.constraintCount = 2;
       },
       3, -1, {{{0, 0}, {80, 50}}, {{0, 50}, {80, 50}}, {{80, 0}, {80, 50}}}},
  };
  for (const LayoutCase& lc : cases) {
    Context ctx;
    GameObject& canvas = Ui::CreateCanvas(ctx.scene(), "Canvas");
    GameObject& box = Ui::CreateElement(ctx.scene(), "Box", canvas.transform(), Vec2(300, 200));
    // Exactly one of the three tests below matches, so the pointer is set before setup
    // dereferences it. A new Kind needs its own line here.
    LayoutGroup* group = nullptr;
    if (lc.kind == Kind::Vertical) group = &box.AddComponent<VerticalLayoutGroup>();
    if (lc.kind == Kind::Horizontal) group = &box.AddComponent<HorizontalLayoutGroup>();
    if (lc.kind == Kind::Grid) group = &box.AddComponent<GridLayoutGroup>();
    lc.setup(*group);
    std::vector<RectTransform*> kids;
    for (int i = 0; i < lc.children; ++i) {
      GameObject& k = Ui::CreateElement(ctx.scene(), "Item" + std::to_string(i), box.transform(), Vec2(50, 40));
      k.GetComponent<RectTransform>()->pivot = Vec2(0.3f, 0.8f);  // any pivot: layouts keep it
      // Hidden before the first refresh, so the group meets the child as hidden from the start.
      // Hiding after a layout has run is covered by the tests on kept lists.
      if (i == lc.hidden) k.SetActive(false);
      kids.push_back(k.GetComponent<RectTransform>());
    }
    Rect outer = ScreenRect(*box.GetComponent<RectTransform>());
    for (int i = 0; i < lc.children; ++i) {
      if (i == lc.hidden) continue;
      Rect r = ScreenRect(*kids[size_t(i)]);
      // Screen y grows upwards while the table counts down from the container's top, so the two
      // top edges are subtracted, container first.
      Vec2 topLeft(r.min.x - outer.min.x, outer.max().y - r.max().y);
      ExpectRect(Rect{topLeft, r.size}, lc.expected[size_t(i)].first, lc.expected[size_t(i)].second,
                 std::string(lc.label) + ", child " + std::to_string(i));
    }
  }
}

// The refresh keeps each canvas's element list and each layout's children between frames:
// every change to the tree's shape must still reach the placement on the next refresh.
// A group keeps up to sixteen shown children in inline room and more in a list: a group
// that grows past that and shrinks back under it still places every shown child in order.
TEST(UiLayout, GroupsCrossingTheInlineRoomKeepTheirOrder) {
  Context ctx;
  Scene& scene = ctx.scene();
  GameObject& canvas = Ui::CreateCanvas(scene, "Canvas");
  GameObject& box = Ui::CreateElement(scene, "Box", canvas.transform(), Vec2(100, 1000));
  // No padding and no spacing: children 10 high must lie at 0, 10, 20 and so on, and a wrong order
  // or a missing child shows as a wrong distance.
  box.AddComponent<VerticalLayoutGroup>();
  std::vector<GameObject*> items;
  auto add = [&] {
    GameObject& k = Ui::CreateElement(scene, "K" + std::to_string(items.size()), box.transform(), Vec2(50, 10));
    k.GetComponent<RectTransform>()->pivot = Vec2(0, 1);
    items.push_back(&k);
  };
  // Walks the items in creation order and keeps the distance the next shown one must have. A
  // hidden item does not advance it, since it takes no room.
  auto expectStacked = [&](const char* label) {
    Rect outer = ScreenRect(*box.GetComponent<RectTransform>());
    float at = 0;
    for (GameObject* k : items) {
      if (!k->activeSelf()) continue;
      EXPECT_NEAR(outer.max().y - ScreenRect(*k->GetComponent<RectTransform>()).max().y, at, 1e-3f) << label << ": " << k->name;
      at += 10;
    }
  };
  // Sixteen children fill the inline room exactly; the two added afterwards take the group past
  // it.
  for (int i = 0; i < 16; ++i) add();
  expectStacked("sixteen");
  add();
  add();
  expectStacked("eighteen");
  // Seventeen are still shown, so the group skips a hidden child while it is above the inline
  // room.
  items[2]->SetActive(false);
  expectStacked("eighteen, one hidden");
  for (int i = 0; i < 3; ++i) {
    // Popped from the list together with the destroy, so that expectStacked does not reach for an
    // object that is gone. Fifteen remain, fourteen of them shown, which is under the inline room
    // again.
    scene.Destroy(*items.back());
    items.pop_back();
  }
  // Carries out the queued destroys now, since no frame runs in this test.
  scene.ProcessDestroys();
  expectStacked("fifteen, one hidden");
  items[2]->SetActive(true);
  expectStacked("fifteen");
}

TEST(UiLayout, KeptListsFollowEveryChangeToTheTree) {
  Context ctx;
  Scene& scene = ctx.scene();
  GameObject& canvas = Ui::CreateCanvas(scene, "Canvas");
  // Stands between the canvas and the box without a rectangle of its own, so the kept lists also
  // have to work through a plain object.
  GameObject& holder = scene.CreateObject("Holder", &canvas.transform());  // no rectangle
  GameObject& box = Ui::CreateElement(scene, "Box", holder.transform(), Vec2(300, 200));
  box.AddComponent<VerticalLayoutGroup>();
  GameObject& elsewhere = Ui::CreateElement(scene, "Elsewhere", canvas.transform(), Vec2(300, 200));
  std::vector<GameObject*> items;
  auto add = [&](const std::string& name) {
    GameObject& k = Ui::CreateElement(scene, name, box.transform(), Vec2(50, 40));
    k.GetComponent<RectTransform>()->pivot = Vec2(0, 1);
    items.push_back(&k);
    return &k;
  };
  // Distance down from the box's top edge (each item is 40 high, no spacing).
  auto top = [&](GameObject& k) {
    Rect outer = ScreenRect(*box.GetComponent<RectTransform>());
    Rect r = ScreenRect(*k.GetComponent<RectTransform>());
    return outer.max().y - r.max().y;
  };
  GameObject* a = add("A");
  GameObject* b = add("B");
  GameObject* c = add("C");
  b->SetActive(false);
  // This first measurement refreshes the canvas and so builds the kept lists while B is hidden: C
  // sits right under A, at 40. The steps below then change a tree that is already known.
  ASSERT_NEAR(top(*c), 40, 1e-3f);

  struct Step {
    const char* label;
    std::function<void()> change;
    // Points at the variable, not at the object: `d` is still null when the table is built and is
    // filled by the second step, so it must be followed only at check time.
    std::vector<std::pair<GameObject**, float>> expected;  // item, distance from the top
  };
  GameObject* d = nullptr;
  // The steps build on one another and must run in this order. After "a child moved out" the table
  // stops naming A, and after "a child destroyed" it stops naming C, whose object no longer
  // exists.
  const std::vector<Step> steps = {
      {"a hidden child shown", [&] { b->SetActive(true); }, {{&a, 0}, {&b, 40}, {&c, 80}}},
      {"a child added", [&] { d = add("D"); }, {{&c, 80}, {&d, 120}}},
      {"children reordered", [&] { c->transform().SetSiblingIndex(0); }, {{&c, 0}, {&a, 40}, {&b, 80}, {&d, 120}}},
      {"a child moved out", [&] { a->transform().SetParent(&elsewhere.transform(), false); }, {{&c, 0}, {&b, 40}, {&d, 80}}},
      {"a child destroyed",
       [&] {
         scene.Destroy(*c);
         scene.ProcessDestroys();
       },
       {{&b, 0}, {&d, 40}}},
      {"the layout hidden and shown again with a child hidden meanwhile",
       [&] {
         holder.SetActive(false);
         // Refreshes while the whole branch is hidden, so B's change comes at a time when the
         // layout is out of sight. Once shown again, the layout must not place its children from
         // the list it had before.
         Ui::Refresh();
         b->SetActive(false);
         holder.SetActive(true);
       },
       {{&d, 0}}},
  };
  for (const Step& step : steps) {
    step.change();
    // Each measurement refreshes first, so a step needs no refresh of its own to be seen.
    for (auto [item, expected] : step.expected) EXPECT_NEAR(top(**item), expected, 1e-3f) << step.label << ": " << (*item)->name;
  }

  // A field written between refreshes is picked up without any change of shape.
  d->GetComponent<RectTransform>()->sizeDelta = Vec2(50, 10);
  box.GetComponent<VerticalLayoutGroup>()->padding.top = 7;
  // D is the one child still shown, so its distance is the new top padding alone.
  EXPECT_NEAR(top(*d), 7, 1e-3f);
  EXPECT_NEAR(ScreenRect(*d->GetComponent<RectTransform>()).size.y, 10, 1e-3f);
}

// Whether a canvas sits inside another is kept between refreshes: moving it in or out, or
// a canvas added above it, must still count on the next call.
TEST(UiCanvas, ACanvasInsideAnotherIsListedOnlyWithItsRoot) {
  Context ctx;
  Scene& scene = ctx.scene();
  GameObject& outer = Ui::CreateCanvas(scene, "Outer");
  GameObject& panel = Ui::CreateElement(scene, "Panel", outer.transform());
  GameObject& inner = Ui::CreateCanvas(scene, "Inner");
  GameObject& holder = scene.CreateObject("Holder");
  // Counts what Ui::Canvases lists. A canvas inside another is left out, so the number tells
  // whether a move changed which canvases are roots.
  auto roots = [] { return Ui::Canvases().size(); };
  EXPECT_EQ(roots(), 2u);
  inner.transform().SetParent(&panel.transform(), false);
  EXPECT_EQ(roots(), 1u) << "moved inside";
  inner.transform().SetParent(&holder.transform(), false);
  EXPECT_EQ(roots(), 2u) << "moved out under a plain object";
  // Refreshes once with the canvas under Holder, so that whatever is kept about its place is in
  // use before the ancestors change.
  Ui::Refresh();
  GameObject& above = scene.CreateObject("Above");
  // A rectangle without a Canvas: moving Holder under it must not make the inner canvas count as
  // nested.
  above.AddComponent<RectTransform>();
  holder.transform().SetParent(&above.transform(), false);
  EXPECT_EQ(roots(), 2u) << "an ancestor moved under a plain object";
  // Above becomes a root and Inner stops being one, so the number stays 2. That is why the names
  // are compared here instead of the count.
  above.AddComponent<Canvas>();
  std::vector<std::string> names;
  for (Canvas* c : Ui::Canvases()) names.push_back(c->gameObject().name);
  // Sorted because the order of the listing is not what this test checks.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Above", "Outer"})) << "a canvas added above: it is the root now";

  // Moves further up the chain, with no component added anywhere in between.
  GameObject& lonely = scene.CreateObject("Lonely");
  GameObject& carrier = scene.CreateObject("Carrier");
  GameObject& label = Ui::CreateCanvas(scene, "Label");
  label.transform().SetParent(&carrier.transform(), false);
  carrier.transform().SetParent(&lonely.transform(), false);
  // Above, Outer and Label. Label hangs under two plain objects, so it is a root of its own.
  EXPECT_EQ(roots(), 3u);
  scene.CreateObject("Elsewhere").transform().SetParent(&holder.transform(), false);
  EXPECT_EQ(roots(), 3u) << "a move elsewhere";
  // Label itself and its direct parent stay as they are; the change is two levels above. Panel
  // belongs to Outer, so Label drops out of the listing.
  lonely.transform().SetParent(&panel.transform(), false);
  EXPECT_EQ(roots(), 2u) << "a grandparent moved into a canvas";
  lonely.transform().SetParent(nullptr, false);
  EXPECT_EQ(roots(), 3u) << "and out again";
}

// ---- Hit test ---------------------------------------------------------------------------

// Two buttons at the same spot: `back` directly on the canvas, `front` inside a full-screen
// panel group drawn after it.
struct HitFixture {
  // First member, since the pointers below refer to objects in its scene. Each test builds its own
  // fixture and so starts with both counters at zero.
  Context ctx;
  GameObject* panel = nullptr;
  CanvasGroup* group = nullptr;
  Image* panelBackground = nullptr;
  Button* back = nullptr;
  Button* front = nullptr;
  int backClicks = 0, frontClicks = 0;

  // The order of creation matters: Panel is made after Back, so it and Front are drawn over Back
  // and are asked first for a click.
  HitFixture() {
    GameObject& canvas = Ui::CreateCanvas(ctx.scene(), "Canvas");
    GameObject& b = Ui::CreateElement(ctx.scene(), "Back", canvas.transform(), Vec2(200, 100));
    b.AddComponent<Image>();
    back = &b.AddComponent<Button>();
    panel = &Ui::CreateElement(ctx.scene(), "Panel", canvas.transform());
    auto* prt = panel->GetComponent<RectTransform>();
    prt->anchorMin = Vec2(0, 0);
    prt->anchorMax = Vec2(1, 1);
    prt->sizeDelta = Vec2(0, 0);
    group = &panel->AddComponent<CanvasGroup>();
    panelBackground = &panel->AddComponent<Image>();
    // The background fills the screen and would otherwise stop clicks meant for Back; cases that
    // want this turn it on.
    panelBackground->raycastTarget = false;
    GameObject& f = Ui::CreateElement(ctx.scene(), "Front", panel->transform(), Vec2(200, 100));
    f.AddComponent<Image>();
    front = &f.AddComponent<Button>();
    // Covers the middle of Front with a text that has no button of its own, so a click there has
    // to find the button on the parent.
    GameObject& label = Ui::CreateElement(ctx.scene(), "Label", f.transform(), Vec2(180, 80));
    label.AddComponent<Text>().text = "Buy";
    // The listeners hold `this`, so the fixture must stay at one address: copying or moving it
    // would leave them counting in the old object.
    back->onClick.AddListener([this] { ++backClicks; });
    front->onClick.AddListener([this] { ++frontClicks; });
  }
};

TEST(UiHitTest, ClicksReachTheTopmostButtonThroughPanelGroups) {
  // The first three settings go to the panel's group. The members with defaults describe the plain
  // case, and since rows are filled by position, a new member in the middle would shift the values
  // after it.
  struct Case {
    const char* label;
    float alpha;
    bool interactable, blocks;
    bool panelShown = true;
    bool backgroundBlocks = false;
    bool backInteractable = true;
    bool childIgnoresParents = false;
    int expectBack, expectFront;
  };
  // A group that blocks but is not interactable swallows the click, so neither button counts it,
  // as in the half-faded panel. At alpha 0, or when blocking is off, the click passes through to
  // Back, which still has to be interactable itself: with both the panel closed and Back disabled,
  // the result is 0 and 0.
  const Case cases[] = {
      {"open panel", 1, true, true, true, false, true, false, 0, 1},
      {"closed panel (hidden by its group)", 0, false, false, true, false, true, false, 1, 0},
      {"transparent but blocking panel", 0, true, true, true, false, true, false, 1, 0},
      {"panel fading in: visible, not yet interactable", 0.5f, false, true, true, false, true, false, 0, 0},
      {"visible panel that lets touches through", 1, true, false, true, false, true, false, 1, 0},
      {"panel object hidden", 1, true, true, false, false, true, false, 1, 0},
      {"closed panel over a disabled button", 0, false, false, true, false, false, false, 0, 0},
      {"open panel with an opaque background", 1, true, true, true, true, true, false, 0, 1},
      {"front's own group ignores the closed panel", 0, false, false, true, false, true, true, 0, 1},
  };
  for (const Case& c : cases) {
    HitFixture f;
    f.group->alpha = c.alpha;
    f.group->interactable = c.interactable;
    f.group->blocksRaycasts = c.blocks;
    f.panel->SetActive(c.panelShown);
    f.panelBackground->raycastTarget = c.backgroundBlocks;
    f.back->interactable = c.backInteractable;
    // The group is added to Front itself, with its own settings left at their defaults. Ignoring
    // the parents cuts off the closed panel's alpha and flags, so Front takes the click.
    if (c.childIgnoresParents) f.front->gameObject().AddComponent<CanvasGroup>().ignoreParentGroups = true;

    Ui::Click(Vec2(360, 640));                    // on the label over both buttons
    // Both buttons span x from 260 to 460, so x = 510 misses them. The expected counts cover both
    // clicks together, and a hit here would show as one too many.
    Ui::Click(Vec2(360 + 150, 640));              // beside them: nothing there
    EXPECT_EQ(f.backClicks, c.expectBack) << c.label;
    EXPECT_EQ(f.frontClicks, c.expectFront) << c.label;
  }
}

TEST(UiHitTest, AnOpaqueBackgroundKeepsClicksFromButtonsBelow) {
  HitFixture f;
  // With Front hidden, the panel's background is the one thing lying over Back at this point.
  f.front->gameObject().SetActive(false);
  f.panelBackground->raycastTarget = true;
  // The background takes the hit but has no button, so Click reports false and Back hears nothing.
  // Turning its raycastTarget off below lets the same click through.
  EXPECT_FALSE(Ui::Click(Vec2(360, 640)));
  EXPECT_EQ(f.backClicks, 0);
  f.panelBackground->raycastTarget = false;
  EXPECT_TRUE(Ui::Click(Vec2(360, 640)));
  EXPECT_EQ(f.backClicks, 1);
}

TEST(UiHitTest, ATouchClicksWhenItGoesDownAndUpOnTheSameButton) {
  HitFixture f;
  Input& in = f.ctx.input();
  // Fed touches are handled when a frame runs, so each phase gets a frame before the counters are
  // read.
  auto frame = [&] { f.ctx.RunFrame(1 / 60.f); };

  in.FeedTouch(0, Input::TouchPhase::Began, Vec2(360, 640));
  frame();
  EXPECT_EQ(f.frontClicks, 0) << "pressing is not clicking";
  in.FeedTouch(0, Input::TouchPhase::Moved, Vec2(380, 650));
  frame();
  // The finger has moved by (20, 10) but is still within the button, which spans 260 to 460 by 590
  // to 690, so the release counts as a click.
  in.FeedTouch(0, Input::TouchPhase::Ended, Vec2(380, 650));
  frame();
  EXPECT_EQ(f.frontClicks, 1);

  // Dragged off the button before lifting: no click.
  in.FeedTouch(0, Input::TouchPhase::Began, Vec2(360, 640));
  frame();
  // Released at y = 200, well below the button's lower edge at 590: the press alone must not
  // count.
  in.FeedTouch(0, Input::TouchPhase::Ended, Vec2(360, 200));
  frame();
  EXPECT_EQ(f.frontClicks, 1);

  // A tap fed between two frames still clicks, once.
  in.FeedPointer(true, Vec2(360, 640));
  // Press and release both arrive before any frame runs. The first frame must not lose the press,
  // and the two extra frames show that the tap is not counted again.
  in.FeedPointer(false, Vec2(360, 640));
  frame();
  frame();
  frame();
  EXPECT_EQ(f.frontClicks, 2);

  // The panel closes while the finger is down: the release does not click.
  in.FeedTouch(0, Input::TouchPhase::Began, Vec2(360, 640));
  frame();
  // Closed between press and release. Front can no longer take the release, and Back, now
  // reachable at that point, must not take it either, because the press did not begin on it.
  f.group->alpha = 0;
  f.group->interactable = f.group->blocksRaycasts = false;
  in.FeedTouch(0, Input::TouchPhase::Ended, Vec2(360, 640));
  frame();
  EXPECT_EQ(f.frontClicks, 2);
  EXPECT_EQ(f.backClicks, 0);
}

TEST(UiDrawList, CanvasesInSortingOrderWithResolvedRectanglesAndGroupAlpha) {
  Context ctx;
  GameObject& top = Ui::CreateCanvas(ctx.scene(), "Top");
  // Made first but sorted last: the order number decides over the order of creation.
  top.GetComponent<Canvas>()->sortingOrder = 5;
  GameObject& bottom = Ui::CreateCanvas(ctx.scene(), "Bottom");
  GameObject& world = Ui::CreateCanvas(ctx.scene(), "Board", false);
  world.GetComponent<RectTransform>()->sizeDelta = Vec2(2, 1);
  GameObject& panel = Ui::CreateElement(ctx.scene(), "Panel", bottom.transform());
  panel.AddComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& icon = Ui::CreateElement(ctx.scene(), "Icon", panel.transform(), Vec2(40, 40));
  icon.AddComponent<Image>().sprite = "money";
  icon.AddComponent<CanvasGroup>().alpha = 0.5f;
  // An inactive element must be missing from the list, which the list of names below proves.
  Ui::CreateElement(ctx.scene(), "Hidden", panel.transform()).SetActive(false);

  auto items = Ui::DrawList();
  std::vector<std::string> names;
  for (auto& i : items) names.push_back(i.object->name);
  // Within a canvas the parent comes before its children, so that children are painted over it.
  // Canvases and elements without an image are listed too.
  EXPECT_EQ(names, (std::vector<std::string>{"Board", "Bottom", "Panel", "Icon", "Top"}));
  const Ui::DrawItem& iconItem = items[3];
  ASSERT_NE(iconItem.image, nullptr);
  EXPECT_EQ(iconItem.image->sprite, "money");
  // Alpha multiplies down the chain of groups: 0.5 from the panel times 0.5 from the icon itself.
  EXPECT_FLOAT_EQ(iconItem.group.alpha, 0.25f);
  EXPECT_EQ(iconItem.depth, 2);
  // Panel is centred on the screen and so is Icon: 360 - 20 = 340 and 640 - 20 = 620.
  ExpectRect(iconItem.screenRect, {340, 620}, {40, 40}, "icon");
}

}  // namespace

// A canvas that has settled only checks its elements; every change must still reach the
// screen exactly as it would on a canvas refreshed for the first time. Oracle: the same
// tree built afresh with the change made before its first refresh.
namespace {
// Handles into one built tree, so that the same change can be applied to two separate copies of
// it. The scene owns the objects.
struct Board {
  GameObject* canvas = nullptr;
  GameObject* box = nullptr;     // a horizontal line of items
  GameObject* hidden = nullptr;  // an item that starts hidden
  GameObject* label = nullptr;   // stretched over the box, with a text
  // In order: canvas, box, A, B, C, label, badge. The changes below pick by index, so [2] is A and
  // [3] is B; keep the order when adding elements.
  std::vector<GameObject*> all;
};

Board BuildBoard(Scene& scene) {
  Board b;
  b.canvas = &Ui::CreateCanvas(scene, "Canvas");
  b.box = &Ui::CreateElement(scene, "Box", b.canvas->transform(), Vec2(400, 100));
  auto& line = b.box->AddComponent<HorizontalLayoutGroup>();
  line.spacing = 10;
  line.childAlignment = RectTransform::Alignment::MiddleCenter;
  b.all = {b.canvas, b.box};
  for (const char* name : {"A", "B", "C"}) b.all.push_back(&Ui::CreateElement(scene, name, b.box->transform(), Vec2(60, 40)));
  b.hidden = b.all.back();
  b.hidden->SetActive(false);
  // Under stretched anchors this size is an addition to the anchor span: half the screen less 20
  // each way, 340 x 620.
  b.label = &Ui::CreateElement(scene, "Label", b.canvas->transform(), Vec2(-20, -20));
  auto* rt = b.label->GetComponent<RectTransform>();
  rt->anchorMin = Vec2(0.25f, 0.25f);
  rt->anchorMax = Vec2(0.75f, 0.75f);
  // Must stay a whole number, because Seen turns the text into a float with std::stoi, which
  // throws on anything that does not start as one.
  b.label->AddComponent<Text>().text = "3";
  b.all.push_back(b.label);
  // In the label's top-right corner: placed by the label's size, with no layout between.
  GameObject& badge = Ui::CreateElement(scene, "Badge", b.label->transform(), Vec2(16, 16));
  badge.GetComponent<RectTransform>()->anchorMin = badge.GetComponent<RectTransform>()->anchorMax = Vec2(1, 1);
  b.all.push_back(&badge);
  return b;
}

// Every element's corners and anchored position, and the label's text as drawn.
std::vector<float> Seen(const Board& b) {
  // Flattens the drawn state into plain numbers, so that two boards from different contexts can be
  // compared without their pointers. Hidden elements are not in the draw list; showing one makes
  // the result longer.
  std::vector<float> out;
  for (const Ui::DrawItem& item : Ui::DrawList()) {
    for (const Vec3& c : item.corners) out.insert(out.end(), {c.x, c.y});
    out.insert(out.end(), {item.rect->anchoredPosition.x, item.rect->anchoredPosition.y});
    if (item.text) out.push_back(float(std::stoi(item.text->text)));
  }
  // The number of handles closes the list, so both runs must also agree on how many elements the
  // change added.
  out.push_back(float(b.all.size()));
  return out;
}
}  // namespace

TEST(UiCanvas, ASettledCanvasFollowsEveryChangeAsAFreshOneWould) {
  struct Change {
    const char* label;
    // Takes the board and scene of the current run, since the same function is applied once to the
    // settled tree and once to the fresh one.
    std::function<void(Board&, Scene&)> apply;
  };
  const std::vector<Change> changes = {
      {"a text changed", [](Board& b, Scene&) { b.label->GetComponent<Text>()->text = "4"; }},
      {"a child activated", [](Board& b, Scene&) { b.hidden->SetActive(true); }},
      {"a parent resized", [](Board& b, Scene&) { b.box->GetComponent<RectTransform>()->sizeDelta = Vec2(200, 60); }},
      {"a layout's child added", [](Board& b, Scene& s) { b.all.push_back(&Ui::CreateElement(s, "D", b.box->transform(), Vec2(30, 30))); }},
      {"a plain parent resized", [](Board& b, Scene&) { b.label->GetComponent<RectTransform>()->sizeDelta = Vec2(30, -60); }},
      {"a child resized", [](Board& b, Scene&) { b.all[2]->GetComponent<RectTransform>()->sizeDelta = Vec2(90, 20); }},
      {"a layout setting changed", [](Board& b, Scene&) { b.box->GetComponent<HorizontalLayoutGroup>()->spacing = 25; }},
      {"a layout disabled, a child resized, the layout enabled",
       [](Board& b, Scene&) {
         // The refresh after disabling lets the canvas see the layout go. B is then resized while
         // nothing arranges it, and enabling has to place the whole line again although no child
         // changes at that moment.
         b.box->GetComponent<HorizontalLayoutGroup>()->SetEnabled(false);
         Ui::Refresh();
         b.all[3]->GetComponent<RectTransform>()->sizeDelta = Vec2(10, 10);
         for (int i = 0; i < 3; ++i) Ui::Refresh();  // the child settles where it was left
         b.box->GetComponent<HorizontalLayoutGroup>()->SetEnabled(true);
       }},
      {"a Transform moved directly", [](Board& b, Scene&) { b.box->transform().localPosition += Vec3(15, -5, 0); }},
      {"a parent resized and synced outside the canvas walk",
       [](Board& b, Scene&) {
         b.box->GetComponent<RectTransform>()->sizeDelta = Vec2(300, 80);
         // Asking for the anchored position brings this one rectangle up to date ahead of the
         // canvas. The canvas must still find out that the size changed and arrange the box's
         // children anew.
         b.box->GetComponent<RectTransform>()->AnchoredPosition();
       }},
      {"the screen resized", [](Board&, Scene&) { Ctx().input().SetScreen(Vec2(1080, 1920), 160); }},
      {"a setting written through the field registry",  // as content, copies and --set write
       [](Board& b, Scene&) {
         // The field is looked up by name and written through an untyped address, so the cast in
         // the next statement must match the field's type, Vec2.
         const FieldInfo* field = RectTransform::StaticClass().FindField("sizeDelta");
         *static_cast<Vec2*>(field->access(static_cast<Component*>(b.label->GetComponent<RectTransform>()))) = Vec2(5, 5);
       }},
      {"a child moved every frame, as a joystick's knob",
       [](Board& b, Scene&) {
         // The child is the badge. It moves and refreshes three times and ends at (2, 2), so a
         // canvas that stops looking after the first move would show an older place.
         for (int i = 0; i < 3; ++i) {
           b.label->transform().GetChild(0)->gameObject().GetComponent<RectTransform>()->SetAnchoredPosition(Vec2(float(i), 2));
           Ui::Refresh();
         }
       }},
      {"an element moved to another canvas",
       [](Board& b, Scene& s) {
         GameObject& second = Ui::CreateCanvas(s, "Second");
         b.label->transform().SetParent(&second.transform(), false);
         // Lets the second canvas take the label in before the label moves once more. The later
         // write then has to reach the new canvas, not the one it left.
         Ui::Refresh();
         b.label->GetComponent<RectTransform>()->anchoredPosition = Vec2(30, 40);
       }},
  };
  for (const Change& change : changes) {
    std::vector<float> settled, fresh;
    {
      Context ctx;
      Board b = BuildBoard(ctx.scene());
      // Several refreshes without a change let the canvas settle, which is the state under test;
      // the fresh run further down skips them.
      for (int i = 0; i < 3; ++i) Ui::Refresh();
      change.apply(b, ctx.scene());
      settled = Seen(b);
    }
    {
      // Each run has its own scope, so the first context is gone before the second exists. Ui
      // calls and Ctx() name no context, and therefore must find just one.
      Context ctx;
      Board b = BuildBoard(ctx.scene());
      change.apply(b, ctx.scene());
      fresh = Seen(b);
    }
    // Compared exactly, with no tolerance: both runs must end in the same numbers, not merely
    // close ones.
    EXPECT_EQ(settled, fresh) << change.label;
  }
}

// A canvas is told of its elements' changes by marks they carry. An element that has left a
// canvas since destroyed (its marks now another's) can at worst make that one look for
// nothing: the canvas that reuses them stays as a fresh one would be.
TEST(UiCanvas, MarksLeftOnElementsOfACanvasGoneAreHarmless) {
  Context ctx;
  Scene& scene = ctx.scene();
  GameObject& gone = Ui::CreateCanvas(scene, "Gone");
  GameObject& left = Ui::CreateElement(scene, "Left", gone.transform(), Vec2(50, 50));
  GameObject& holder = scene.CreateObject("Holder");  // no canvas
  // Makes the first canvas take note of Left, so that Left carries its marks when it moves away.
  Ui::Refresh();
  // Moved out before the destroy, since children go with their parent and Left has to survive.
  left.transform().SetParent(&holder.transform(), false);
  scene.Destroy(gone);
  scene.ProcessDestroys();
  // The next canvas takes the marks the gone one gave back.
  GameObject& next = Ui::CreateCanvas(scene, "Next");
  GameObject& item = Ui::CreateElement(scene, "Item", next.transform(), Vec2(80, 20));
  item.GetComponent<RectTransform>()->anchoredPosition = Vec2(10, 0);
  Ui::Refresh();
  // Taken once Next has settled; the loop compares against this exact box.
  const Rect before = ScreenRect(*item.GetComponent<RectTransform>());
  for (int i = 0; i < 3; ++i) {
    // Writes size and position on Left, with a different value each time round so that every pass
    // is a real change. Item belongs to the other canvas and must not move by any amount.
    left.GetComponent<RectTransform>()->sizeDelta = Vec2(float(60 + i), 50);
    left.transform().localPosition = Vec3(float(i), 0, 0);
    const Rect now = ScreenRect(*item.GetComponent<RectTransform>());
    EXPECT_EQ(now.min, before.min);
    EXPECT_EQ(now.size, before.size);
  }
  item.GetComponent<RectTransform>()->anchoredPosition = Vec2(-30, 5);
  // The canvas must still hear its own element after those writes. The expected corner is the
  // screen's centre plus the offset less half the size: (290, 635).
  ExpectRect(ScreenRect(*item.GetComponent<RectTransform>()), Vec2(360 - 30 - 40, 640 + 5 - 10), Vec2(80, 20), "moved after");
}

// A setting written past its notice (one axis, a plain reference) leaves a canvas that
// believes nothing changed; debug builds check such a canvas anyway and say so.
TEST(UiCanvas, AnUnheardWriteIsReportedInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check runs in debug builds";
#else
  Context ctx;
  Scene& scene = ctx.scene();
  GameObject& canvas = Ui::CreateCanvas(scene, "Canvas");
  GameObject& item = Ui::CreateElement(scene, "Item", canvas.transform(), Vec2(80, 20));
  // Refreshed until nothing is left to do, because the check concerns a canvas that believes it is
  // up to date.
  for (int i = 0; i < 2; ++i) Ui::Refresh();
  // Binding a plain Vec2 reference is what gets past the notice: the write to raw.x below goes
  // straight to memory, and the canvas is not told.
  Vec2& raw = item.GetComponent<RectTransform>()->anchoredPosition;
  raw.x = 25;
  {
    // Kept in its own block so that the expectation covers this one refresh and ends before the
    // box is measured.
    ExpectError e("canvas 'Canvas' changed without being told");
    Ui::Refresh();
  }
  // The debug check also repairs what it reports: the item ends up 25 to the right, at 360 + 25 -
  // 40 = 345.
  ExpectRect(ScreenRect(*item.GetComponent<RectTransform>()), Vec2(360 + 25 - 40, 640 - 10), Vec2(80, 20), "synced all the same");
#endif
}

// An element's parent rectangle is kept between asks: after every change of parent (one
// with a rectangle or without, gone, or a rectangle added to it) it is the one there now.
TEST(UiRect, TheKeptParentRectangleIsAlwaysTheOneThere) {
  Context ctx;
  Scene& scene = ctx.scene();
  GameObject& canvas = Ui::CreateCanvas(scene, "Canvas");
  GameObject& a = Ui::CreateElement(scene, "A", canvas.transform());
  GameObject& plain = scene.CreateObject("Plain", &canvas.transform());
  GameObject& item = Ui::CreateElement(scene, "Item", a.transform());
  RectTransform& rt = *item.GetComponent<RectTransform>();
  // The oracle: looks the parent's rectangle up from scratch on each call, and gives null at the
  // root or under an object without one.
  auto fresh = [&]() -> RectTransform* {
    Transform* p = item.transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
  };
  struct Step {
    const char* label;
    std::function<void()> change;
  };
  GameObject* b = nullptr;
  // The steps run in order on one tree. Adding the rectangle to Plain tests something only because
  // the step before left Item under it, and the last step destroys the element made by the one
  // before.
  const std::vector<Step> steps = {
      {"nothing", [] {}},
      {"moved under an object without a rectangle", [&] { item.transform().SetParent(&plain.transform(), false); }},
      {"a rectangle added to that object", [&] { plain.AddComponent<RectTransform>(); }},
      {"moved to the root", [&] { item.transform().SetParent(nullptr, false); }},
      {"moved under another element", [&] {
         b = &Ui::CreateElement(scene, "B", canvas.transform());
         item.transform().SetParent(&b->transform(), false);
       }},
      {"that element destroyed with it moved out first", [&] {
         item.transform().SetParent(&a.transform(), false);
         (void)rt.parentRectTransform();
         // Item already hangs under A again and has been asked for its parent there, so destroying
         // B must neither clear nor change that answer.
         scene.Destroy(*b);
         scene.ProcessDestroys();
       }},
  };
  for (const Step& step : steps) {
    (void)rt.parentRectTransform();  // kept from before the change
    // The call just above makes sure an answer from before the change is being kept, so a stale
    // one would show in the comparison.
    step.change();
    EXPECT_EQ(rt.parentRectTransform(), fresh()) << step.label;
  }
}
