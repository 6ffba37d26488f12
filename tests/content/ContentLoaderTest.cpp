/*
 * Loads or checks fixture folders through ContentLoader and then compares the traces that leaves:
 * the objects in the scene, the problems and counts in the ContentReport, and the shared awake
 * log. The ContentLoad fixture supplies a new Context and report for each of its tests, empties
 * the log first and unloads the scene afterwards. The required-reference test stands apart: it
 * builds its objects by hand and loads no content.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestClasses.h"
#include "support/ExpectError.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace {
std::string Fixture(const std::string& name) { return std::string(NC_SOURCE_DIR) + "/tests/content/fixtures/" + name; }

// Follows a path such as "Club/Bar1/Counter" down the Transform tree, hidden objects included, and
// returns null when a part has no match. The first root that fits is final: a later root of the
// same name is not tried.
GameObject* Find(Scene& scene, const std::string& path) {
  for (GameObject* r : scene.roots())
    if (path == r->name || path.rfind(r->name + "/", 0) == 0) {
      GameObject* at = r;
      // With root "Club" the rest of "Club/Bar1/Counter" is "Bar1/Counter", the + 1 skipping the
      // slash. An exact match leaves it empty and the root itself is returned.
      std::string rest = path == r->name ? "" : path.substr(r->name.size() + 1);
      while (!rest.empty()) {
        size_t slash = rest.find('/');
        // For the last part slash is npos, and substr then takes the whole remainder.
        std::string part = rest.substr(0, slash);
        GameObject* next = nullptr;
        // There is no break, so among siblings with equal names the last one wins.
        for (Transform* c : at->transform().children())
          if (c->gameObject().name == part) next = &c->gameObject();
        if (!next) return nullptr;
        at = next;
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
      }
      return at;
    }
  return nullptr;
}

std::string AllProblems(const ContentReport& r) {
  std::string s;
  for (auto& p : r.problems()) s += p.Text() + "\n";
  return s;
}

// The members are built before SetUp and destroyed after TearDown, so the scene is still alive
// when it is unloaded.
class ContentLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    CtSaved::StaticClass();  // registered after every static initialiser, see TestClasses.h
    // The log is one vector for the whole process, so entries from an earlier test would otherwise
    // spoil the exact comparisons below.
    CtAwakeLog().clear();
    ctx.log().StartCapture();
  }
  void TearDown() override { ContentLoader::Unload(ctx.scene()); }
  Context ctx;
  ContentReport report;
};
}  // namespace

TEST_F(ContentLoad, BrokenContentReportsEveryProblemWithFileAndPathAndKeepsNothing) {
  std::string dir = Fixture("broken");
  // Compared with the count after the load, so it does not matter what a fresh scene already
  // holds.
  size_t before = ctx.scene().objectCount();
  EXPECT_FALSE(ContentLoader::Load(dir, ctx.scene(), report));

  const std::vector<std::string> expected = {
      "scene.json: /objects/0/layer: unknown layer \"Nowhere\" (settings.json \"layers\" names them)",
      "scene.json: /objects/0/components/CtNope: unknown component class \"CtNope\"",
      "scene.json: /objects/0/components/CtBar/sped: unknown field \"sped\" of CtBar",
      "scene.json: /objects/0/components/CtBar/speed: expected a number, found a string",
      "scene.json: /objects/0/components/CtBar/drink: \"Whisky\" is not a CtKind",
      "scene.json: /objects/0/components/CtBar/counter: no object \"Club/Bar2/Counter\"",
      "scene.json: /objects/0/components/CtBar/data: no data asset \"Missing\"",
      "scene.json: /objects/0/components/CtBar/prices: price list longer than seat list",
      "scene.json: /objects/0/children/0/components/CtBar/counter: \"Club\" has no CtCounter component",
      "scene.json: /objects/1/template: no template \"Nope\"",
      "scene.json: /objects/2/overrides/Body~1Foot: template \"Customer\" has no object \"Body/Foot\"",
      "scene.json: /objects/3/colour: unknown key \"colour\"",
      "scene.json: /objects/4/components/CtNeeds/counter: required reference \"counter\" is not set",
      // The template's own problems, once: the instance C1 copies them but does not repeat them.
      "templates/Customer.json: /components/CtBar/counter: no object \"./Body/Nose\"",
      "templates/Customer.json: /components/CtBar/prices: price list longer than seat list",
      "templates/Loop.json: /template: template \"Loop\" contains itself",
      "assets/bad.json: invalid JSON: parse error at line 1",
  };
  for (const std::string& line : expected) {
    bool found = false;
    for (auto& p : report.problems()) found = found || p.Text().rfind(dir + "/" + line, 0) == 0;
    EXPECT_TRUE(found) << "missing: " << line << "\nall:\n" << AllProblems(report);
  }
  // The loop shows that nothing expected is missing; the equal count, 17 here, shows that nothing
  // else was reported.
  EXPECT_EQ(report.errorCount(), expected.size()) << AllProblems(report);
  EXPECT_EQ(report.warningCount(), 0u);

  // Nothing of the failed load is left, and nothing was created.
  EXPECT_TRUE(ctx.scene().roots().empty());
  // Templates and assets hang under roots of their own that roots() does not list, so they need
  // separate checks.
  EXPECT_EQ(ctx.scene().templatesRoot().childCount(), 0u);
  EXPECT_EQ(ctx.scene().assetsRoot().childCount(), 0u);
  EXPECT_EQ(ctx.scene().objectCount(), before);
  EXPECT_TRUE(CtAwakeLog().empty());
  EXPECT_EQ(ContentLoader::FindTemplate("Customer"), nullptr);
}

TEST_F(ContentLoad, CleanLoadResolvesReferencesOverridesEnumsMapsAndCurves) {
  // ASSERT rather than EXPECT, since the lines below dereference what the load created.
  ASSERT_TRUE(ContentLoader::Load(Fixture("club"), ctx.scene(), report)) << AllProblems(report);
  Scene& scene = ctx.scene();
  EXPECT_EQ(report.objects, 17u);
  EXPECT_EQ(report.templates, 3u);
  EXPECT_EQ(report.assets, 2u);

  GameObject* bar1 = Find(scene, "Club/Bar1");
  GameObject* counter = Find(scene, "Club/Bar1/Counter");
  ASSERT_TRUE(bar1 && counter);
  EXPECT_EQ(bar1->tag, "Bar");
  EXPECT_EQ(bar1->layer, 11);
  EXPECT_EQ(bar1->transform().localPosition, Vec3(1, 2, 3));
  EXPECT_EQ(bar1->transform().localScale, Vec3(2));
  EXPECT_NEAR(bar1->transform().localEulerAngles().y, 90.f, 1e-3);

  auto* bar = bar1->GetComponent<CtBar>();
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->speed, 1.5f);
  EXPECT_EQ(bar->drink, CtKind::Cocktail);  // by name
  EXPECT_EQ(counter->GetComponent<CtCounter>()->kind, CtKind::Cocktail);  // by number
  EXPECT_EQ(bar->counter.Get(), counter->GetComponent<CtCounter>());  // path
  GameObject* customerTemplate = ContentLoader::FindTemplate("Customer");
  ASSERT_NE(customerTemplate, nullptr);
  // The reference holds the template object itself, not a copy of it.
  EXPECT_EQ(bar->customerTemplate.Get(), customerTemplate);  // template
  GameObject* gameData = ContentLoader::FindAsset("GameData");
  ASSERT_NE(gameData, nullptr);
  EXPECT_EQ(bar->data.Get(), gameData->GetComponent<CtData>());  // asset
  // The asset is inactive in the hierarchy, yet its fields can be read through the reference, as
  // the next lines do.
  EXPECT_FALSE(gameData->activeInHierarchy());
  EXPECT_EQ(bar->data->startMoney, 50);
  EXPECT_FLOAT_EQ(*bar->data->weights.Find("Table"), 1.5f);
  ASSERT_EQ(bar->prices.size(), 1u);
  EXPECT_EQ(bar->prices[0].kind, CtKind::Beer);
  EXPECT_EQ(bar->prices[0].needed, 3);
  // One price against one seat passes CtBar's validator, which objects only when there are more
  // prices than seats.
  ASSERT_EQ(bar->seats.size(), 1u);
  EXPECT_EQ(bar->seats[0].Get(), counter);
  // Both map forms.
  EXPECT_EQ(bar->golds.Count(), 2u);
  EXPECT_EQ(*bar->golds.Find(CtKind::Vine), 5);
  auto* bar2 = Find(scene, "Club/Bar2")->GetComponent<CtBar>();
  EXPECT_EQ(*bar2->golds.Find(CtKind::Cocktail), 2);
  // Bar2 has no counter of its own in this reference: it shares the one under Bar1.
  EXPECT_EQ(bar2->counter.Get(), counter->GetComponent<CtCounter>());  // "./" in the scene starts at its roots
  EXPECT_FLOAT_EQ(*ContentLoader::FindAsset("LevelData")->GetComponent<CtData>()->weights.Find("B"), 2.f);
  // A curve-shaped record.
  ASSERT_EQ(bar->curve.keys.size(), 2u);
  EXPECT_FLOAT_EQ(bar->curve.keys[1].value, 2.f);
  EXPECT_FLOAT_EQ(bar->curve.keys[1].inTangent, 0.5f);

  // In-template relative references point into each copy, not at the template.
  GameObject* c1 = Find(scene, "Customer 1");
  ASSERT_NE(c1, nullptr);
  auto* c1bar = c1->GetComponent<CtBar>();
  // The expected counter is looked up under "Customer 1", so a reference still aimed at the
  // template's hand would fail here.
  EXPECT_EQ(c1bar->counter.Get(), Find(scene, "Customer 1/Body/Hand")->GetComponent<CtCounter>());
  ASSERT_EQ(c1bar->seats.size(), 2u);
  EXPECT_EQ(c1bar->seats[0].Get(), Find(scene, "Customer 1/Body"));
  EXPECT_EQ(c1bar->seats[1].Get(), c1);
  EXPECT_EQ(c1->layer, 8);  // layer by name
  EXPECT_EQ(c1->transform().localPosition, Vec3(5, 0, 0));
  EXPECT_FLOAT_EQ(c1bar->speed, 2.f);
  // The template itself refers to its own hand.
  auto* tbar = customerTemplate->GetComponent<CtBar>();
  EXPECT_EQ(tbar->counter.Get()->gameObject().Path(), "[templates]/Customer/Body/Hand");

  // Overrides change the instance only.
  GameObject* c2 = Find(scene, "Customer 2");
  ASSERT_NE(c2, nullptr);
  EXPECT_FLOAT_EQ(c2->GetComponent<CtBar>()->speed, 9.f);
  GameObject* hand2 = Find(scene, "Customer 2/Body/Hand");
  EXPECT_FALSE(hand2->activeSelf());
  EXPECT_EQ(hand2->GetComponent<CtCounter>()->capacity, 1);
  // Hiding the hand does not break the reference: it still resolves to this copy's own counter,
  // even though that counter is never awakened.
  EXPECT_EQ(c2->GetComponent<CtBar>()->counter.Get(), hand2->GetComponent<CtCounter>());
  // A reference override wins over the template's own value for that field.
  ASSERT_EQ(c2->GetComponent<CtBar>()->seats.size(), 1u);
  EXPECT_EQ(c2->GetComponent<CtBar>()->seats[0].Get(), Find(scene, "Club"));
  // The template keeps capacity 7 and two seats, while Customer 2 has capacity 1 and one seat. Had
  // the overrides been written through to the template, these two lines would show it.
  EXPECT_EQ(tbar->counter->capacity, 7);
  EXPECT_EQ(tbar->seats.size(), 2u);
  // A template inside a template: its references follow each copy down.
  auto* booth = Find(scene, "Booth1")->GetComponent<CtBar>();
  EXPECT_EQ(booth->counter.Get(), Find(scene, "Booth1/T")->GetComponent<CtCounter>());
  EXPECT_EQ(booth->counter->capacity, 9);
  EXPECT_EQ(booth->counter->kind, CtKind::Vine);
  EXPECT_EQ(Find(scene, "Table1")->GetComponent<CtCounter>()->kind, CtKind::Vine);

  // Two saved objects named alike: a warning, not an error.
  ASSERT_EQ(report.warningCount(), 1u) << AllProblems(report);
  // Load returned true above with this warning in the report, so a warning alone does not fail a
  // load. The problem is placed at the second object and its text names the first.
  EXPECT_TRUE(report.Contains("scene.json: /objects/5/children/0: warning: saved object name \"SaveA\" is also used at /objects/4"))
      << AllProblems(report);

  // Engine settings as plain JSON for the engine parts that read them.
  auto collision = nlohmann::json::parse(ContentLoader::Settings("layerCollision"));
  EXPECT_EQ(collision["ignore"][0][1], "Static");
  // A section that does not exist comes back as the JSON text "null", so a reader can parse it
  // without a special case.
  EXPECT_EQ(ContentLoader::Settings("nothing"), "null");
  EXPECT_EQ(ContentLoader::LayerOf("Player"), 8);
  EXPECT_EQ(ContentLoader::LayerOf("Nope"), -1);
}

// Lower priorities wake first: CtEarly at -600, then CtSaved with the priority of SaveData, then
// the classes that set none, and CtLate at 100. CtLate comes last although it sits on Club/Bar1,
// whose CtBar wakes fifth. Within one priority a parent precedes its children.
TEST_F(ContentLoad, ComponentsAreCreatedInPriorityOrderOnceEverythingIsResolved) {
  ASSERT_TRUE(ContentLoader::Load(Fixture("club"), ctx.scene(), report)) << AllProblems(report);
  const std::vector<std::string> expected = {
      "CtEarly:Early",
      "CtSaved:SaveA",
      "CtSaved:Keeper",
      "CtSaved:Keeper/SaveA",
      "CtBar:Club/Bar1",
      "CtCounter:Club/Bar1/Counter",
      "CtBar:Customer 1",
      "CtCounter:Customer 1/Body/Hand",
      "CtBar:Customer 2",  // its hand is hidden by an override; Bar2 is hidden
      "CtCounter:Table1",
      "CtBar:Booth1",
      "CtCounter:Booth1/T",
      "CtLate:Club/Bar1",
  };
  // Comparing the whole list fixes the order and also the absences: a hidden component that woke
  // would appear as an extra entry.
  EXPECT_EQ(CtAwakeLog(), expected);
  // Bar1's CtBar wakes before the counter it refers to, so this holds only if references are set
  // before the first Awake runs.
  EXPECT_TRUE(Find(ctx.scene(), "Club/Bar1")->GetComponent<CtBar>()->counterLiveAtAwake);
  EXPECT_TRUE(Find(ctx.scene(), "Customer 1")->GetComponent<CtBar>()->counterLiveAtAwake);
  // The component exists and has its loaded fields, but it is not created while its object is
  // hidden.
  EXPECT_FALSE(Find(ctx.scene(), "Club/Bar2")->GetComponent<CtBar>()->IsCreated());
  // Templates and assets never run.
  EXPECT_FALSE(ContentLoader::FindTemplate("Customer")->GetComponent<CtBar>()->IsCreated());
  // A frame later the scene runs normally, and an Instantiate of a loaded template works.
  ctx.RunFrame(1 / 60.f);
  GameObject& extra = ctx.scene().Instantiate(*ContentLoader::FindTemplate("Customer"));
  // True straight after Instantiate, with no further frame: the copy's reference was set and its
  // Awake had run by the time the call returned.
  EXPECT_TRUE(extra.GetComponent<CtBar>()->counterLiveAtAwake);
}

TEST_F(ContentLoad, CheckValidatesWithoutKeepingOrCreatingAnything) {
  size_t before = ctx.scene().objectCount();
  EXPECT_TRUE(ContentLoader::Check(Fixture("club"), ctx.scene(), report)) << AllProblems(report);
  // Check counts the same 17 objects as Load does, although none of them stays in the scene.
  EXPECT_EQ(report.objects, 17u);
  EXPECT_TRUE(CtAwakeLog().empty());
  EXPECT_TRUE(ctx.scene().roots().empty());
  EXPECT_EQ(ctx.scene().objectCount(), before);
}

TEST(RequiredReference, AMissingOneIsReportedOnceWithItsObjectAndSourceAndTheCallRefuses) {
  Context ctx;
  ctx.log().StartCapture();
  GameObject& o = ctx.scene().CreateObject("Club");
  CtNeeds& needs = ctx.scene().CreateObject("Bar", &o.transform()).AddComponent<CtNeeds>();
  {
    // The expected text joins the object's path, its class and the condition as written in
    // CtNeeds::Use, so rewording that condition changes this message.
    ExpectError announced("Club/Bar (CtNeeds): required counter.Get() is missing");
    EXPECT_FALSE(needs.Use());
    EXPECT_FALSE(needs.Use());
    EXPECT_EQ(announced.seen(), 1);  // once per call site and object, not once per call
  }
  // The source named is the file that holds the requirement, not this test, and the next line
  // looks for the consequence text given there.
  EXPECT_TRUE(ctx.log().Contains("TestClasses.cpp"));
  EXPECT_TRUE(ctx.log().Contains("the use is not counted"));
  needs.counter = &ctx.scene().CreateObject("Counter").AddComponent<CtCounter>();
  EXPECT_TRUE(needs.Use());
  // One and not three: the two refused calls left the counter alone.
  EXPECT_EQ(needs.uses, 1);
}

TEST_F(ContentLoad, MissingFolderAndSceneAreErrors) {
  EXPECT_FALSE(ContentLoader::Load(Fixture("no-such-folder"), ctx.scene(), report));
  EXPECT_TRUE(report.Contains("no such content folder"));
  // A second report, so that the first failure's problems cannot satisfy the check on this one.
  ContentReport r2;
  // This folder exists but holds no scene.json, which gives a different error from a folder that
  // is absent.
  EXPECT_FALSE(ContentLoader::Load(Fixture("club/templates"), ctx.scene(), r2));
  EXPECT_TRUE(r2.Contains("templates/scene.json: missing: a content folder needs scene.json")) << AllProblems(r2);
}
