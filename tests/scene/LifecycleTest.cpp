// The component lifecycle the game relies on: creation order, Start timing, deferred destroy.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace {

std::vector<std::string>* gEvents = nullptr;

class Probe : public Component {
  NC_CLASS(Probe)
 public:
  std::string label;
  int32_t counter = 0;
  Ref<GameObject> buddy;
  void Log(const char* hook) {
    if (gEvents) gEvents->push_back(label + "." + hook);
  }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override {
    Log("Start");
    if (auto f = onStart) f(*this);
  }
  void Update() override {
    Log("Update");
    if (auto f = onUpdate) f(*this);  // a copy: the callback may reset itself
  }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  std::function<void(Probe&)> onUpdate;
  std::function<void(Probe&)> onStart;
};

class EarlyProbe : public Probe {
  NC_CLASS(EarlyProbe)
};
class LateProbe : public Probe {
  NC_CLASS(LateProbe)
};

NC_REGISTER(Probe, Component) {
  b.Field("label", &Probe::label);
  b.Field("counter", &Probe::counter);
  b.Field("buddy", &Probe::buddy);
}
NC_REGISTER(EarlyProbe, Probe) { b.Priority(-500); }
NC_REGISTER(LateProbe, Probe) { b.Priority(100); }

template <class T>
T& Add(GameObject& o, const std::string& label) {
  auto p = std::make_unique<T>();
  p->label = label;
  return static_cast<T&>(o.AddComponent(std::move(p)));
}

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { gEvents = &events; }
  void TearDown() override { gEvents = nullptr; }
  void Frame() { ctx.RunFrame(1 / 60.f); }
  std::vector<std::string> Take() {
    auto e = events;
    events.clear();
    return e;
  }
  // The labels of the components whose Update ran since the last Take, in order.
  std::vector<std::string> TakeUpdates() {
    std::vector<std::string> out;
    for (const std::string& e : Take())
      if (e.size() > 7 && e.compare(e.size() - 7, 7, ".Update") == 0) out.push_back(e.substr(0, e.size() - 7));
    return out;
  }
  std::vector<std::string> events;
  Context ctx;
  Scene& scene = ctx.scene();
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, BatchCreatesByPriorityThenSceneOrder) {
  scene.BeginBatch();
  GameObject& a = scene.CreateObject("A");
  GameObject& b = scene.CreateObject("B");
  // Inside a batch, Awake waits for EndBatch.
  Add<LateProbe>(a, "late");
  Add<Probe>(a, "plain1");
  Add<EarlyProbe>(b, "early");
  Add<Probe>(b, "plain2");
  EXPECT_TRUE(events.empty());
  scene.EndBatch();
  EXPECT_EQ(Take(), (V{"early.Awake", "early.OnEnable", "plain1.Awake", "plain1.OnEnable", "plain2.Awake",
                       "plain2.OnEnable", "late.Awake", "late.OnEnable"}));
  Frame();
  EXPECT_EQ(Take(), (V{"early.Start", "plain1.Start", "plain2.Start", "late.Start", "early.Update", "plain1.Update",
                       "plain2.Update", "late.Update"}));
}

TEST_F(Lifecycle, HiddenObjectIsCreatedOnFirstShow) {
  scene.BeginBatch();
  GameObject& parent = scene.CreateObject("Parent", nullptr, false);
  GameObject& child = scene.CreateObject("Child", &parent.transform());
  Add<Probe>(child, "child");
  scene.EndBatch();
  Frame();
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(child.activeInHierarchy());
  parent.SetActive(true);
  EXPECT_EQ(Take(), (V{"child.Awake", "child.OnEnable"}));
  parent.SetActive(false);
  EXPECT_EQ(Take(), (V{"child.OnDisable"}));
  parent.SetActive(true);
  EXPECT_EQ(Take(), (V{"child.OnEnable"}));  // no second Awake
  Frame();
  EXPECT_EQ(Take(), (V{"child.Start", "child.Update"}));
}

// A pay pad restored at start-up reveals its building from its Start; the building must be
// started before the first Update, like everything that existed at load.
TEST_F(Lifecycle, CreatedDuringStartStartsInTheSameStartPhaseBeforeAnyUpdate) {
  GameObject& a = scene.CreateObject("A");
  Probe& pad = Add<Probe>(a, "pad");
  pad.onStart = [&](Probe&) {
    GameObject& o = scene.CreateObject("Building");
    Add<Probe>(o, "building");
  };
  Frame();
  EXPECT_EQ(Take(), (V{"pad.Awake", "pad.OnEnable", "pad.Start", "building.Awake", "building.OnEnable",
                       "building.Start", "pad.Update", "building.Update"}));
}

TEST_F(Lifecycle, CreatedDuringUpdateStartsNextFrame) {
  GameObject& a = scene.CreateObject("A");
  Probe& spawner = Add<Probe>(a, "spawner");
  spawner.onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    GameObject& o = scene.CreateObject("New");
    Add<Probe>(o, "new");
  };
  Frame();
  // Created inside the frame: Awake and OnEnable at once, no Start or Update yet.
  EXPECT_EQ(Take(), (V{"spawner.Awake", "spawner.OnEnable", "spawner.Start", "spawner.Update", "new.Awake", "new.OnEnable"}));
  Frame();
  EXPECT_EQ(Take(), (V{"new.Start", "spawner.Update", "new.Update"}));
}

TEST_F(Lifecycle, DisabledBeforeStartWaitsForEnable) {
  GameObject& a = scene.CreateObject("A");
  Probe& p = Add<Probe>(a, "p");
  p.SetEnabled(false);
  Frame();
  EXPECT_EQ(Take(), (V{"p.Awake", "p.OnEnable", "p.OnDisable"}));
  p.SetEnabled(true);
  Frame();
  EXPECT_EQ(Take(), (V{"p.OnEnable", "p.Start", "p.Update"}));
}

TEST_F(Lifecycle, DestroyIsDeferredChildrenFirstAndOnlyCreatedComponents) {
  GameObject& parent = scene.CreateObject("Parent");
  Add<Probe>(parent, "parent");
  GameObject& child = scene.CreateObject("Child", &parent.transform());
  Add<Probe>(child, "child");
  GameObject& hidden = scene.CreateObject("Hidden", &parent.transform(), false);
  Add<Probe>(hidden, "hidden");  // never created: no hooks at all
  Frame();
  Take();
  Ref<GameObject> ref(child);
  Probe* parentProbe = parent.GetComponent<Probe>();
  parentProbe->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    scene.Destroy(parent);
    EXPECT_TRUE(ref.Get() != nullptr);  // still alive until the end of the frame
  };
  Frame();
  EXPECT_EQ(Take(), (V{"parent.Update", "child.Update", "child.OnDisable", "child.OnDestroy", "parent.OnDisable",
                       "parent.OnDestroy"}));
  EXPECT_EQ(ref.Get(), nullptr);
  Frame();
  EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, DestroyDuringIterationDoesNotSkipOthers) {
  std::vector<GameObject*> objs;
  for (int i = 0; i < 4; ++i) {
    objs.push_back(&scene.CreateObject("O" + std::to_string(i)));
    Add<Probe>(*objs.back(), "o" + std::to_string(i));
  }
  Frame();
  Take();
  objs[0]->GetComponent<Probe>()->onUpdate = [&](Probe&) {
    scene.Destroy(*objs[1]);
    scene.Destroy(*objs[0]);
  };
  Frame();
  // Destroys run in the order they were requested.
  EXPECT_EQ(Take(), (V{"o0.Update", "o1.Update", "o2.Update", "o3.Update", "o1.OnDisable", "o1.OnDestroy",
                       "o0.OnDisable", "o0.OnDestroy"}));
  Frame();
  EXPECT_EQ(Take(), (V{"o2.Update", "o3.Update"}));
}

// The Update phase walks only live components. A hook that enables or disables others
// mid-walk must get the same Updates as a walk over every started component that checks
// each one on arrival: one that comes alive after the running one runs this frame, one
// before it (or the running one, enabled again) waits for the next frame.
TEST_F(Lifecycle, EnablingAndDisablingDuringUpdateRunsWhatAnArrivalCheckWould) {
  struct Case {
    const char* label;
    std::vector<std::string> startDisabled;  // of a, x, b, c, d (creation order); b acts
    std::vector<std::pair<std::string, bool>> actions;  // SetEnabled from b's Update
    bool hideCd;                                         // b then hides the object holding c and d
    V thisFrame, nextFrame;
  };
  const Case cases[] = {
      {"a later one disabled", {"x"}, {{"c", false}}, false, {"a", "b", "d"}, {"a", "b", "d"}},
      {"an earlier one disabled", {"x"}, {{"a", false}}, false, {"a", "b", "c", "d"}, {"b", "c", "d"}},
      {"an earlier one enabled", {"x", "a"}, {{"a", true}}, false, {"b", "c", "d"}, {"a", "b", "c", "d"}},
      {"a later one enabled", {"x", "c"}, {{"c", true}}, false, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"itself disabled", {"x"}, {{"b", false}}, false, {"a", "b", "c", "d"}, {"a", "c", "d"}},
      {"itself off and on", {"x"}, {{"b", false}, {"b", true}}, false, {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"itself off, then one just before it on", {"x"}, {{"b", false}, {"x", true}}, false, {"a", "b", "c", "d"},
       {"a", "x", "c", "d"}},
      {"itself off, then one after it on", {"x", "c"}, {{"b", false}, {"c", true}}, false, {"a", "b", "c", "d"},
       {"a", "c", "d"}},
      {"the first and a later one swap", {"x", "d"}, {{"a", false}, {"d", true}, {"a", true}}, false,
       {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"the rest hidden", {"x"}, {}, true, {"a", "b"}, {"a", "b"}},
  };
  for (const Case& k : cases) {
    Context local;
    Scene& s = local.scene();
    GameObject& front = s.CreateObject("Front");
    GameObject& back = s.CreateObject("Back");
    std::map<std::string, Probe*> probes;
    for (const char* label : {"a", "x", "b"}) probes[label] = &Add<Probe>(front, label);
    for (const char* label : {"c", "d"}) probes[label] = &Add<Probe>(back, label);
    for (const std::string& label : k.startDisabled) probes[label]->SetEnabled(false);
    local.RunFrame(1 / 60.f);
    for (auto& [label, p] : probes) p->SetEnabled(true);  // every one started once
    local.RunFrame(1 / 60.f);
    for (const std::string& label : k.startDisabled) probes[label]->SetEnabled(false);
    probes["b"]->onUpdate = [&](Probe& self) {
      self.onUpdate = nullptr;
      for (auto& [label, on] : k.actions) probes[label]->SetEnabled(on);
      if (k.hideCd) back.SetActive(false);
    };
    Take();
    local.RunFrame(1 / 60.f);
    EXPECT_EQ(TakeUpdates(), k.thisFrame) << k.label;
    local.RunFrame(1 / 60.f);
    EXPECT_EQ(TakeUpdates(), k.nextFrame) << k.label;
    EXPECT_EQ(s.updateCount(), k.nextFrame.size()) << k.label;
  }
}

// A component that does not want updates is passed by; wanting them again, from another's
// Update or between frames, brings it back on the frame an Update that checked a flag of
// its own on arrival would first have done its work.
TEST_F(Lifecycle, WantingUpdatesAgainRunsOnTheFrameAnArrivalCheckWould) {
  enum class When { BeforeFrame, FromB };
  struct Case {
    const char* label;
    std::string who;  // of a, b, c (creation order); b's Update acts when FromB
    When when;
    bool enabled;       // who is enabled when it is woken
    V thisFrame, nextFrame;
  };
  const Case cases[] = {
      {"woken between frames", "c", When::BeforeFrame, true, {"a", "b", "c"}, {"a", "b", "c"}},
      {"a later one woken mid-walk", "c", When::FromB, true, {"a", "b", "c"}, {"a", "b", "c"}},
      {"an earlier one woken mid-walk", "a", When::FromB, true, {"b", "c"}, {"a", "b", "c"}},
      {"woken while disabled", "c", When::FromB, false, {"a", "b"}, {"a", "b"}},
  };
  for (const Case& k : cases) {
    Context local;
    Scene& s = local.scene();
    GameObject& o = s.CreateObject("O");
    std::map<std::string, Probe*> probes;
    for (const char* label : {"a", "b", "c"}) probes[label] = &Add<Probe>(o, label);
    Probe& who = *probes[k.who];
    who.SetWantsUpdate(false);  // before its Start: it never runs an Update until woken
    local.RunFrame(1 / 60.f);
    local.RunFrame(1 / 60.f);
    EXPECT_EQ(s.updateCount(), 2u) << k.label;
    who.SetEnabled(k.enabled);
    if (k.when == When::BeforeFrame) who.SetWantsUpdate(true);
    probes["b"]->onUpdate = [&](Probe& self) {
      self.onUpdate = nullptr;
      if (k.when == When::FromB) who.SetWantsUpdate(true);
    };
    Take();
    local.RunFrame(1 / 60.f);
    EXPECT_EQ(TakeUpdates(), k.thisFrame) << k.label;
    local.RunFrame(1 / 60.f);
    EXPECT_EQ(TakeUpdates(), k.nextFrame) << k.label;
    who.SetEnabled(true);  // enabled again, it takes its place
    local.RunFrame(1 / 60.f);
    EXPECT_EQ(TakeUpdates(), (V{"a", "b", "c"})) << k.label;
    who.SetWantsUpdate(false);
    local.RunFrame(1 / 60.f);
    V rest;
    for (const char* label : {"a", "b", "c"})
      if (k.who != label) rest.push_back(label);
    EXPECT_EQ(TakeUpdates(), rest) << k.label;
  }
}

TEST_F(Lifecycle, QuitDestroysTheWholeScene) {
  GameObject& a = scene.CreateObject("A");
  Add<Probe>(a, "a");
  Frame();
  Take();
  ctx.Quit();
  EXPECT_EQ(Take(), (V{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(Lifecycle, InstantiateCopiesSettingsAndRemapsInnerReferences) {
  GameObject& tpl = scene.CreateObject("Customer", &scene.templatesRoot());
  GameObject& head = scene.CreateObject("Head", &tpl.transform());
  GameObject& outside = scene.CreateObject("Outside");
  Probe& root = Add<Probe>(tpl, "tpl");
  root.counter = 7;
  root.buddy = Ref<GameObject>(head);
  Probe& headProbe = Add<Probe>(head, "head");
  headProbe.buddy = Ref<GameObject>(outside);
  tpl.transform().localPosition = Vec3(1, 2, 3);
  EXPECT_TRUE(Take().empty());  // templates never run

  GameObject& copy = scene.Instantiate(tpl);
  // Created inside the call, in the scene, with a copy of the settings.
  EXPECT_EQ(Take(), (V{"tpl.Awake", "tpl.OnEnable", "head.Awake", "head.OnEnable"}));
  EXPECT_TRUE(copy.activeInHierarchy());
  Probe* cp = copy.GetComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->counter, 7);
  EXPECT_EQ(copy.transform().localPosition, Vec3(1, 2, 3));
  ASSERT_EQ(copy.transform().childCount(), 1u);
  GameObject& copyHead = copy.transform().GetChild(0)->gameObject();
  EXPECT_EQ(cp->buddy.Get(), &copyHead);                                // inside: remapped
  EXPECT_EQ(copyHead.GetComponent<Probe>()->buddy.Get(), &outside);     // outside: kept
  EXPECT_NE(&copyHead, &head);
}

TEST_F(Lifecycle, RefToDestroyedObjectReadsNoneEvenAfterSlotReuse) {
  GameObject& a = scene.CreateObject("A");
  Ref<GameObject> ref(a);
  scene.Destroy(a);
  Frame();
  EXPECT_EQ(ref.Get(), nullptr);
  GameObject& b = scene.CreateObject("B");  // likely reuses the slot
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(Ref<GameObject>(b).Get(), &b);
}

TEST_F(Lifecycle, TransformWorldPoseSurvivesReparent) {
  GameObject& p = scene.CreateObject("P");
  p.transform().localPosition = Vec3(10, 0, 0);
  p.transform().SetLocalEulerAngles(Vec3(0, 90, 0));
  p.transform().localScale = Vec3(2);
  GameObject& c = scene.CreateObject("C");
  c.transform().localPosition = Vec3(0, 0, 5);
  c.transform().SetParent(&p.transform(), true);
  Vec3 w = c.transform().position();
  EXPECT_NEAR(w.x, 0, 1e-4);
  EXPECT_NEAR(w.z, 5, 1e-4);
  // Local point (0,0,1) of a parent turned 90 degrees about Y lies along +X.
  Vec3 f = p.transform().TransformPoint(Vec3(0, 0, 1));
  EXPECT_NEAR(f.x, 12, 1e-4);
  EXPECT_NEAR(f.z, 0, 1e-4);
  EXPECT_NEAR(p.transform().eulerAngles().y, 90, 1e-3);
}

// World rotation composes root first; chains deeper than the walk keeps on its stack take
// the rest the long way and must give the same answer.
TEST_F(Lifecycle, WorldRotationComposesTheWholeChainRootFirst) {
  for (int depth : {1, 3, 16, 17, 40}) {
    SCOPED_TRACE(depth);
    GameObject* leaf = &scene.CreateObject("Level0");
    leaf->transform().SetLocalEulerAngles(Vec3(5, 0, 0));
    Quat expected = leaf->transform().localRotation;
    for (int i = 1; i < depth; ++i) {
      GameObject& child = scene.CreateObject("Level", &leaf->transform());
      child.transform().SetLocalEulerAngles(Vec3(0, 7, i % 2 ? 3.f : 0.f));
      expected = expected * child.transform().localRotation;
      leaf = &child;
    }
    const Quat got = leaf->transform().rotation();
    EXPECT_NEAR(std::abs(glm::dot(got, expected)), 1.f, 1e-5f);
  }
}

// Whole-subtree lookups: own components first, then each child's subtree in order; hidden
// objects and everything under them only when asked for.
TEST_F(Lifecycle, ComponentsInChildrenComeDepthFirstAndSkipHiddenUnlessAsked) {
  GameObject& root = scene.CreateObject("Root");
  GameObject& a = scene.CreateObject("A", &root.transform());
  GameObject& a1 = scene.CreateObject("A1", &a.transform());
  GameObject& hidden = scene.CreateObject("Hidden", &root.transform(), false);
  GameObject& underHidden = scene.CreateObject("UnderHidden", &hidden.transform());
  GameObject& b = scene.CreateObject("B", &root.transform());
  for (auto [o, name] : {std::pair{&b, "b"}, {&a1, "a1"}, {&root, "root"}, {&underHidden, "under"}, {&hidden, "hidden"},
                         {&a, "a"}, {&root, "root2"}})
    Add<Probe>(*o, name);
  auto labels = [](const std::vector<Probe*>& found) {
    V out;
    for (Probe* p : found) out.push_back(p->label);
    return out;
  };
  EXPECT_EQ(labels(root.GetComponentsInChildren<Probe>()), (V{"root", "root2", "a", "a1", "b"}));
  EXPECT_EQ(labels(root.GetComponentsInChildren<Probe>(true)), (V{"root", "root2", "a", "a1", "hidden", "under", "b"}));
  EXPECT_TRUE(hidden.GetComponentsInChildren<Probe>().empty());
}

// Caches of a subtree's shape rely on its version: every change of shape moves the
// version of the changed object and all its ancestors, and nothing else does.
TEST_F(Lifecycle, SubtreeVersionMovesWithEveryChangeOfShapeAndOnlyThen) {
  GameObject& root = scene.CreateObject("Root");
  GameObject& mid = scene.CreateObject("Mid", &root.transform());
  GameObject& leaf = scene.CreateObject("Leaf", &mid.transform());
  GameObject& other = scene.CreateObject("Other", &root.transform());
  GameObject& away = scene.CreateObject("Away");
  struct Step {
    const char* label;
    std::function<void()> change;
    bool movesRoot, movesMid, movesLeaf, movesAway;
  };
  const Step steps[] = {
      {"a field written", [&] { leaf.transform().localPosition = Vec3(1, 2, 3); }, false, false, false, false},
      {"a child created", [&] { scene.CreateObject("New", &leaf.transform()); }, true, true, true, false},
      {"shown or hidden", [&] { leaf.SetActive(false); }, true, true, true, false},
      {"hidden again (no change)", [&] { leaf.SetActive(false); }, false, false, false, false},
      {"a component added", [&] { Add<Probe>(mid, "p"); }, true, true, false, false},
      {"reordered", [&] { other.transform().SetSiblingIndex(0); }, true, false, false, false},
      {"moved to another parent", [&] { leaf.transform().SetParent(&away.transform()); }, true, true, true, true},
      {"destroyed",
       [&] {
         scene.Destroy(other);
         scene.ProcessDestroys();
       },
       true, false, false, false},
  };
  for (const Step& step : steps) {
    const uint64_t r = root.subtreeVersion(), m = mid.subtreeVersion(), l = leaf.subtreeVersion(), a = away.subtreeVersion();
    step.change();
    EXPECT_EQ(root.subtreeVersion() != r, step.movesRoot) << step.label;
    EXPECT_EQ(mid.subtreeVersion() != m, step.movesMid) << step.label;
    EXPECT_EQ(leaf.subtreeVersion() != l, step.movesLeaf) << step.label;
    EXPECT_EQ(away.subtreeVersion() != a, step.movesAway) << step.label;
  }
}

// A holder that reserved its child list keeps the same storage while it fills to that
// count and after its children leave, so stacking during play does not grow it; past the
// reservation it still takes every child.
TEST(TransformChildren, ReservedRoomHoldsWhileFillingAndAfterEmptying) {
  Context ctx;
  Scene& scene = ctx.scene();
  GameObject& holder = scene.CreateObject("Holder");
  GameObject& elsewhere = scene.CreateObject("Elsewhere");
  std::vector<GameObject*> items;
  for (int i = 0; i < 10; ++i) items.push_back(&scene.CreateObject("Item" + std::to_string(i)));
  Transform& t = holder.transform();
  t.ReserveChildren(8);
  t.ReserveChildren(2);  // asking for less keeps the room
  items[0]->transform().SetParent(&t);
  const Transform* const* storage = t.children().data();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 8; ++i) items[size_t(i)]->transform().SetParent(&t);
    EXPECT_EQ(t.children().data(), storage) << "round " << round;
    ASSERT_EQ(t.childCount(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t.GetChild(size_t(i)), &items[size_t(i)]->transform());
    for (int i = 0; i < 8; ++i) items[size_t(i)]->transform().SetParent(&elsewhere.transform());
    EXPECT_EQ(t.childCount(), 0u);
  }
  for (GameObject* item : items) item->transform().SetParent(&t);
  EXPECT_EQ(t.childCount(), 10u);
  EXPECT_EQ(t.GetChild(9), &items[9]->transform());
}

}  // namespace
