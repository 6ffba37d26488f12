#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/common.hpp>

#include "platform/base/Log.h"
#include "platform/base/StableSort.h"
#include "platform/ui/Button.h"
#include "platform/view/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/core/Context.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/core/GameObject.h"
#include "platform/core/TransformMarks.h"
#include "platform/ui/Image.h"
#include "platform/input/Input.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "platform/view/SameBits.h"

namespace {
struct UiState {
  struct Press {
    int fingerId;
    Ref<Button> button;
  };
  std::vector<Ref<Canvas>> canvases;
  std::vector<Ref<FixedJoystick>> joysticks;
  std::vector<Ref<FixedJoystick>> joysticksTracked;  // ProcessTouches' copy
  std::vector<Press> presses;
  uint64_t nextRegistration = 1;
  // Kept between calls for their room: the bot's touches hit-test every frame.
  std::vector<Canvas*> sorted;
  std::vector<Ui::DrawItem> hitItems;
  std::vector<uint8_t> redo, pushDown;  // the canvas refresh's marks, by element
  std::vector<Canvas::Element> flat;  // a canvas's list while it is rebuilt
  UiState() {
    // Room for the largest panel at once, so a panel opened late allocates nothing here.
    redo.reserve(256);
    pushDown.reserve(256);
    flat.reserve(256);
    presses.reserve(16);
    canvases.reserve(1024);  // every board of a full club, pooled customers' included
    sorted.reserve(1024);    // and the ones shown at once, sorted
    StableSortReserve<Canvas*>(1024);
    joysticks.reserve(16);
    joysticksTracked.reserve(16);
  }
};

UiState& State() { return Ctx().Statics<UiState>(); }

bool HasAncestorCanvas(const GameObject& o) {
  for (Transform* t = o.transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return true;
  return false;
}

Ui::Group Combine(Ui::Group g, const CanvasGroup& cg) {
  if (cg.ignoreParentGroups) g = Ui::Group{};
  g.alpha *= cg.alpha;
  g.interactable = g.interactable && cg.interactable;
  g.blocksRaycasts = g.blocksRaycasts && cg.blocksRaycasts;
  return g;
}

// Every object under `o` and `o`, shown or not.
size_t SubtreeSize(const GameObject& o) {
  size_t n = 1;
  for (const Transform* child : o.transform().children()) n += SubtreeSize(child->gameObject());
  return n;
}

// Parents first, so each element is placed inside a rectangle already known and no element
// walks up to the root for its parent's size.
void Flatten(GameObject& o, int32_t parent, std::vector<Canvas::Element>& out) {
  // One pass over the components finds both.
  Canvas::Element e;
  e.parent = parent;
  const ClassInfo& rectClass = RectTransform::StaticClass();
  const ClassInfo& layoutClass = LayoutGroup::StaticClass();
  const ClassInfo& canvasClass = Canvas::StaticClass();
  for (const auto& c : o.components()) {
    const ClassInfo& k = c->GetClass();
    if (!e.rect && &k == &rectClass) e.rect = static_cast<RectTransform*>(c.get());
    else if (!e.layout && k.IsA(layoutClass)) e.layout = static_cast<LayoutGroup*>(c.get());
    else if (parent >= 0 && &k == &canvasClass) static_cast<Canvas*>(c.get())->ForgetElements();
  }
  if (e.rect) e.transform = &e.rect->transform();
  const auto self = int32_t(out.size());
  out.push_back(e);
  for (Transform* child : o.transform().children())
    if (child->gameObject().activeInHierarchy()) Flatten(child->gameObject(), self, out);
}

Rect BoxOf(const Vec2* pts, int n) {
  Vec2 lo = pts[0], hi = pts[0];
  for (int i = 1; i < n; ++i) {
    lo = glm::min(lo, pts[i]);
    hi = glm::max(hi, pts[i]);
  }
  return Rect{lo, hi - lo};
}

void Collect(GameObject& o, Canvas& canvas, Ui::Group group, int depth, const Camera* camera, std::vector<Ui::DrawItem>& out) {
  if (auto* cg = o.GetComponent<CanvasGroup>(); cg && cg->enabled()) group = Combine(group, *cg);
  if (auto* rt = o.GetComponent<RectTransform>()) {
    Ui::DrawItem item;
    item.object = &o;
    item.rect = rt;
    item.canvas = &canvas;
    auto* image = o.GetComponent<Image>();
    item.image = image && image->enabled() ? image : nullptr;
    auto* text = o.GetComponent<Text>();
    item.text = text && text->enabled() ? text : nullptr;
    item.group = group;
    item.depth = depth;
    rt->GetWorldCorners(item.corners);
    Vec2 pts[4];
    if (canvas.isScreenSpace()) {
      for (int i = 0; i < 4; ++i) pts[i] = Vec2(item.corners[i]);
      item.screenRect = BoxOf(pts, 4);
    } else if (camera) {
      for (int i = 0; i < 4; ++i) {
        Vec3 s = camera->WorldToScreenPoint(item.corners[i]);
        pts[i] = Vec2(s);
        if (s.z <= 0) item.onScreen = false;
      }
      item.screenRect = BoxOf(pts, 4);
    }
    out.push_back(item);
  }
  for (Transform* child : o.transform().children())
    if (child->gameObject().activeInHierarchy()) Collect(child->gameObject(), canvas, group, depth + 1, camera, out);
}

bool TakesTouches(const GameObject& o) {
  if (auto* i = o.GetComponent<Image>(); i && i->enabled() && i->raycastTarget) return true;
  if (auto* t = o.GetComponent<Text>(); t && t->enabled() && t->raycastTarget) return true;
  if (auto* b = o.GetComponent<Button>(); b && b->enabled()) return true;
  if (auto* j = o.GetComponent<FixedJoystick>(); j && j->enabled()) return true;
  return false;
}

GameObject* RaycastNoRefresh(Vec2 screen) {
  std::vector<Ui::DrawItem>& items = State().hitItems;
  items.clear();
  for (Canvas* c : Ui::Canvases())
    if (c->isScreenSpace()) Collect(c->gameObject(), *c, Ui::Group{}, 0, nullptr, items);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->group.blocksRaycasts || it->group.alpha <= 0) continue;
    if (!TakesTouches(*it->object)) continue;
    Vec3 local = it->rect->transform().InverseTransformPoint(Vec3(screen, 0));
    if (it->rect->rect().Contains(Vec2(local))) return it->object;
  }
  return nullptr;
}

// The button or joystick a touch at this point reaches.
struct Target {
  Button* button = nullptr;
  FixedJoystick* joystick = nullptr;
};

Target TargetAt(Vec2 screen) {
  Target target;
  for (GameObject* o = RaycastNoRefresh(screen); o;) {
    if (auto* b = o->GetComponent<Button>(); b && b->enabled()) {
      target.button = b;
      break;
    }
    if (auto* j = o->GetComponent<FixedJoystick>(); j && j->enabled()) {
      target.joystick = j;
      break;
    }
    if (o->GetComponent<Canvas>()) break;
    Transform* p = o->transform().parent();
    o = p ? &p->gameObject() : nullptr;
  }
  return target;
}
}  // namespace

void Ui::Register(Canvas& c) {
  auto& s = State();
  c._registration = s.nextRegistration++;
  s.canvases.push_back(Ref<Canvas>(c));
}

void Ui::Unregister(Canvas& c) {
  c._elementsBuilt = false;
  c._synced = false;
  auto& v = State().canvases;
  std::erase_if(v, [&](const Ref<Canvas>& r) { return r.handle() == c.handle() || !r; });
}

void Ui::Register(FixedJoystick& j) { State().joysticks.push_back(Ref<FixedJoystick>(j)); }

void Ui::Unregister(FixedJoystick& j) {
  std::erase_if(State().joysticks, [&](const Ref<FixedJoystick>& r) { return r.handle() == j.handle() || !r; });
}

const std::vector<Canvas*>& Ui::Canvases() {
  std::vector<Canvas*>& out = State().sorted;
  out.clear();
  for (auto& r : State().canvases)
    if (Canvas* c = r.Get(); c && c->isActiveAndEnabled() && !IsNested(*c)) out.push_back(c);
  StableSort(out, [](const Canvas* a, const Canvas* b) {
    if (a->isScreenSpace() != b->isScreenSpace()) return !a->isScreenSpace();
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->registrationOrder() < b->registrationOrder();
  });
  return out;
}

bool Ui::IsNested(Canvas& canvas) {
  // Only a move to another parent or a new component somewhere can put a canvas above this
  // one or take it away, or change which rectangles it and its parent have (an object
  // destroyed takes its children with it).
  const Scene& scene = canvas.gameObject().scene();
  const uint64_t shape = scene.ancestryVersion();
  if (canvas._nestedKnown && canvas._nestedVersion == shape) return canvas._nested;
  const Transform* above = canvas.transform().parent();
  if (canvas._nestedKnown && canvas._chainLength >= 0 && canvas._chainComponents == scene.componentsVersion()) {
    int n = 0;
    const Transform* t = above;
    for (; t && n < canvas._chainLength && canvas._chain[n] == t; t = t->parent()) ++n;
    if (!t && n == canvas._chainLength) {  // the same parents, holding the same components
      canvas._nestedVersion = shape;
      return canvas._nested;
    }
  }
  canvas._nested = HasAncestorCanvas(canvas.gameObject());
  canvas._ownRect = canvas.GetComponent<RectTransform>();
  canvas._aboveRect = canvas._ownRect ? canvas._ownRect->parentRectTransform() : nullptr;
  canvas._nestedVersion = shape;
  canvas._nestedKnown = true;
  canvas._chainComponents = scene.componentsVersion();
  canvas._chainLength = 0;
  for (const Transform* t = above; t; t = t->parent()) {
    if (canvas._chainLength == Canvas::kKeptChain) {
      canvas._chainLength = -1;
      break;
    }
    canvas._chain[canvas._chainLength++] = t;
  }
  return canvas._nested;
}

namespace {
// Whether a layout of the canvas changed its settings, was switched on, or was never
// arranged since (layout settings are plain values, compared bit for bit).
bool LayoutMoved(const Canvas::Element& e) { return e.layout && e.layout->enabled() && !e.layout->ArrangedAsIs(); }
}  // namespace

bool Ui::Quiet(Canvas& canvas) {
  // Nothing listed changed place or settings and no sync since changed anything (the marks),
  // the list and what it was made from stand, and no layout's settings moved: syncing again
  // would change nothing. A canvas inside another, or under a rectangle not its own, takes
  // the long way (IsNested).
  if (!canvas._synced || !canvas._elementsBuilt) return false;
  if (std::memchr(TransformMarks::Row(canvas._mark), 1, canvas._elementCount)) return false;
  if (!canvas._nestedKnown || canvas._nested || canvas._aboveRect || !canvas._ownRect) return false;
  const GameObject& go = canvas.gameObject();
  if (canvas._elementsVersion != go.subtreeVersion() || canvas._chainComponents != go.scene().componentsVersion()) return false;
  if (canvas._layoutCount < 0 || !canvas.ScreenAsApplied(Ctx().input().screenSize())) return false;
  const Canvas::Element* elements = canvas.elements();
  for (int32_t i = 0; i < canvas._layoutCount; ++i)
    if (LayoutMoved(elements[canvas._layoutAt[i]])) return false;
  return true;
}

void Ui::RefreshCanvas(Canvas& canvas) {
#ifdef NDEBUG
  if (Quiet(canvas)) return;  // most boards sit still for minutes: one look is all they cost
#else
  // Debug builds go on and check a quiet canvas element by element, to catch a change unheard.
  const bool quiet = Quiet(canvas);
#endif
  if (IsNested(canvas)) return;  // refreshed with its root
  RectTransform* rt = canvas._ownRect;
  if (!rt) return;
  const Vec2 screen = Ctx().input().screenSize();
  if (!canvas.ScreenAsApplied(screen)) canvas.ApplyScreen(screen);
  const uint64_t version = canvas.gameObject().subtreeVersion();
  if (!canvas._elementsBuilt || canvas._elementsVersion != version) {
    std::vector<Canvas::Element>& flat = State().flat;
    flat.clear();
    const size_t room = SubtreeSize(canvas.gameObject());
    if (flat.capacity() < room) flat.reserve(room);
    Flatten(canvas.gameObject(), -1, flat);
    canvas.KeepElements(flat, room);
    canvas._elementsVersion = version;
    // A hidden canvas may be shown by an ancestor without its own version moving.
    canvas._elementsBuilt = canvas.gameObject().activeInHierarchy();
    canvas._synced = false;
  }
  Canvas::Element* elements = canvas.elements();
  const size_t count = canvas._elementCount;
  const RectTransform* above = canvas._aboveRect;
  const Rect aboveRect = above ? above->rect() : Rect{};
  UiState& state = State();
  if (state.redo.size() < count) state.redo.resize(count);
  if (state.pushDown.size() < count) state.pushDown.resize(count);
  uint8_t* redo = state.redo.data();
  uint8_t* pushDown = state.pushDown.data();  // an element whose children must be synced again
  // Only what moved is synced again: an element whose settings or position changed, or whose
  // last sync changed something (RectTransform::SyncedAsIs), and a layout whose settings
  // changed or one of whose children is synced again (it arranges them all). Below a synced
  // element, its children follow when its rectangle moved or it arranged them. Everything
  // else would come out of a sync exactly as it is, so the result is that of syncing all.
  const bool all = !canvas._synced || above != canvas._keptAbove || !SameBits(aboveRect, canvas._keptAboveRect);
  // Only a marked element can have moved (or a layout, whose settings are not heard): the
  // rest is not looked at. Debug builds look at every element, to catch a change unheard.
  uint8_t* marks = TransformMarks::Row(canvas._mark);
  size_t first = 0;  // the first element synced: those before it stand, and no parent of a later one moves
  if (!all) {
    std::memset(redo, 0, count);
    bool any = false;
    auto look = [&](size_t i) {
      const Canvas::Element& e = elements[i];
      if (!((e.rect && !e.rect->SyncedAsIs(*e.transform)) || LayoutMoved(e))) return;
      redo[i] = 1;
      any = true;
      if (e.parent >= 0) {
        const LayoutGroup* around = elements[e.parent].layout;
        if (around && around->enabled()) redo[e.parent] = 1;
      }
    };
#ifdef NDEBUG
    for (const void* m = std::memchr(marks, 1, count); m;) {
      const size_t i = size_t(static_cast<const uint8_t*>(m) - marks);
      look(i);
      m = i + 1 < count ? std::memchr(marks + i + 1, 1, count - i - 1) : nullptr;
    }
    if (canvas._layoutCount >= 0) {
      for (int32_t k = 0; k < canvas._layoutCount; ++k) look(size_t(canvas._layoutAt[k]));
    } else {
      for (size_t i = 0; i < count; ++i)
        if (elements[i].layout) look(i);
    }
#else
    // Every element, to catch one that moved unmarked (a layout is looked at either way).
    for (size_t i = 0; i < count; ++i) look(i);
    bool unheard = false;
    for (size_t i = 0; i < count; ++i) {
      const Canvas::Element& e = elements[i];
      if (!marks[i] && !e.layout && e.rect && !e.rect->SyncedAsIs(*e.transform)) unheard = true;
    }
    if (unheard || (quiet && any))
      Ctx().log().Error("canvas '" + canvas.gameObject().Path() +
                        "' changed without being told (a setting written one axis at a time, or through a plain "
                        "reference?): its elements were synced again");
#endif
    std::memset(marks, 0, count);
    // Most boards sit still for minutes: checking is then all their frames cost.
    if (!any) return;
    while (!redo[first]) ++first;
    std::memset(pushDown, 0, first);
  } else {
    std::memset(marks, 0, count);
  }
  for (size_t i = first; i < count; ++i) {
    Canvas::Element& e = elements[i];
    const bool root = e.parent < 0;
    if (!all && !redo[i] && (root || !pushDown[e.parent])) {
      pushDown[i] = 0;
      continue;
    }
    Rect own;
    if (e.rect) {
      // A sync that changed something is looked at again next time, until one changes nothing.
      bool changed = false;
      own = e.rect->SyncIn(root ? above : elements[e.parent].rect, root ? aboveRect : elements[e.parent].own, changed);
      if (changed) marks[i] = 1;
    }
    bool down = all || !SameBits(own, e.own);
    e.own = own;
    if (e.layout) {
      if (e.layout->enabled()) {
        e.layout->ArrangeIn(own);
        down = true;
      } else {
        e.layout->ForgetArranged();
      }
    }
    pushDown[i] = down;
  }
  canvas._synced = true;
  canvas._keptAbove = above;
  canvas._keptAboveRect = aboveRect;
}

void Ui::Refresh() {
  for (Canvas* c : Canvases()) RefreshCanvas(*c);
}

std::vector<Ui::DrawItem> Ui::DrawList(const Camera* worldCamera) {
  Refresh();
  std::vector<DrawItem> out;
  for (Canvas* c : Canvases()) {
    const Camera* cam = worldCamera;
    if (!cam && !c->isScreenSpace()) cam = c->worldCamera ? c->worldCamera.Get() : Camera::main();
    Collect(c->gameObject(), *c, Group{}, 0, cam, out);
  }
  return out;
}

namespace {
// The groups from `t` up, applied root-first, so that ignoreParentGroups cuts the chain;
// recursive rather than collected, as buttons ask this every frame of a touch.
Ui::Group GroupFrom(const Transform* t) {
  for (; t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    const bool canvasRoot = go.GetComponent<Canvas>() && !HasAncestorCanvas(go);
    if (auto* cg = go.GetComponent<CanvasGroup>(); cg && cg->enabled())
      return Combine(cg->ignoreParentGroups || canvasRoot ? Ui::Group{} : GroupFrom(t->parent()), *cg);
    if (canvasRoot) break;
  }
  return Ui::Group{};
}
}  // namespace

Ui::Group Ui::EffectiveGroup(const GameObject& o) { return GroupFrom(&o.transform()); }

Canvas* Ui::FindCanvas(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
  return nullptr;
}

GameObject* Ui::Raycast(Vec2 screen) {
  Refresh();
  return RaycastNoRefresh(screen);
}

Button* Ui::ButtonAt(Vec2 screen) {
  Refresh();
  return TargetAt(screen).button;
}

bool Ui::Click(Vec2 screen) {
  Button* b = ButtonAt(screen);
  if (!b || !b->IsInteractable()) return false;
  b->onClick.Invoke();
  return true;
}

bool Ui::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec2& local) {
  const Transform& t = rect.transform();
  Canvas* canvas = FindCanvas(rect.gameObject());
  if (!canvas || canvas->isScreenSpace()) {
    local = Vec2(t.InverseTransformPoint(Vec3(screen, 0)));
    return true;
  }
  if (!camera) camera = canvas->worldCamera ? canvas->worldCamera.Get() : Camera::main();
  if (!camera) return false;
  Camera::Ray ray = camera->ScreenPointToRay(screen);
  Vec3 normal = t.forward();
  float denom = glm::dot(ray.direction, normal);
  if (std::fabs(denom) < 1e-6f) return false;
  float d = glm::dot(t.position() - ray.origin, normal) / denom;
  if (d < 0) return false;
  local = Vec2(t.InverseTransformPoint(ray.origin + ray.direction * d));
  return true;
}

bool Ui::RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera) {
  Vec2 local;
  return ScreenPointToLocalPointInRectangle(rect, screen, camera, local) && rect.rect().Contains(local);
}

GameObject& Ui::CreateCanvas(Scene& scene, const std::string& name, bool screenSpace) {
  scene.BeginBatch();
  GameObject& o = scene.CreateObject(name);
  o.AddComponent<RectTransform>();
  o.AddComponent<Canvas>().renderMode = screenSpace ? Canvas::RenderMode::ScreenSpaceOverlay : Canvas::RenderMode::WorldSpace;
  scene.EndBatch();
  return o;
}

GameObject& Ui::CreateElement(Scene& scene, const std::string& name, Transform& parent, Vec2 size) {
  scene.BeginBatch();
  GameObject& o = scene.CreateObject(name, &parent);
  o.AddComponent<RectTransform>().sizeDelta = size;
  scene.EndBatch();
  return o;
}

void Ui::ProcessTouches(const Input& input) {
  auto& s = State();
  bool busy = input.touchCount() > 0 || !s.presses.empty();
  for (auto& j : s.joysticks)
    if (j && j->isHeld()) busy = true;
  if (!busy) return;
  Refresh();
  for (const Input::Touch& t : input.touches()) {
    auto press = std::find_if(s.presses.begin(), s.presses.end(), [&](const UiState::Press& p) { return p.fingerId == t.fingerId; });
    if (t.phase == Input::TouchPhase::Began) {
      Target target = TargetAt(t.position);
      if (target.joystick) {
        target.joystick->Press(t.fingerId, t.position);
      } else if (target.button) {
        if (press != s.presses.end()) s.presses.erase(press);
        s.presses.push_back({t.fingerId, Ref<Button>(target.button)});
      }
    } else if (t.phase == Input::TouchPhase::Ended || t.phase == Input::TouchPhase::Canceled) {
      if (press == s.presses.end()) continue;
      Ref<Button> pressed = press->button;
      s.presses.erase(press);
      if (t.phase == Input::TouchPhase::Canceled) continue;
      Button* b = pressed.Get();
      if (b && TargetAt(t.position).button == b && b->IsInteractable()) b->onClick.Invoke();
    }
  }
  // Presses whose finger vanished without an end (a reset of the feeder) are dropped.
  std::erase_if(s.presses, [&](const UiState::Press& p) {
    for (const Input::Touch& t : input.touches())
      if (t.fingerId == p.fingerId) return false;
    return true;
  });
  // A copy, as tracking may add or drop joysticks; kept for its room.
  s.joysticksTracked.assign(s.joysticks.begin(), s.joysticks.end());
  for (auto& j : s.joysticksTracked)
    if (FixedJoystick* js = j.Get()) js->Track(input);
}
