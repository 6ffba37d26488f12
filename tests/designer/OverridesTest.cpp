// --set overrides on a small club: values land where the target says, and every mistake
// is one problem in check's words, attributed to --set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/BuildableAreaSave.h"
#include "game/GameData.h"
#include "platform/content/ContentEditor.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/ContentReport.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "sim/Overrides.h"
#include "sim/Sweep.h"

namespace {

const std::string kFixture = NC_SOURCE_DIR "/tests/designer/fixture";
using Items = std::vector<BuildableArea::RequestedItem>;

// What one check of the fixture left behind, copied out as plain values because the scene they
// come from ends with `Apply`.
struct Seen {
  ContentReport report;
  bool ok = false;
  // Pad1 and Pad2 are read from the scene, padTemplate from the template itself, to tell an edit
  // of one from an edit of the other.
  Items pad1, pad2, padTemplate;
  std::vector<std::pair<CollectableType, int32_t>> golds;
  std::vector<bool> triggers;  // the bar's two colliders
};

// Checks the fixture with the overrides and reads the values back as the edit left them.
Seen Apply(const std::vector<std::string>& sets) {
  ContextOptions co;
  co.logToStderr = false;
  Context ctx(co);
  Seen seen;
  Overrides overrides(sets);
  // The callback gets the content in its editable form. The overrides must go in first: the reads
  // below them in the same callback then see the edited values, and `Check` returns its verdict in
  // `ok`.
  seen.ok = ContentLoader::Check(kFixture, ctx.scene(), seen.report, [&](ContentEditor& e) {
    overrides.Apply(e);
    std::string error;
    auto items = [&](const char* path) {
      GameObject* o = e.FindObject(path, error);
      // A path that finds nothing gives an empty list, so the cases with a wrong target can still
      // run through all the reads.
      return o ? o->GetComponent<BuildableAreaSave>()->requestedItems : Items{};
    };
    seen.pad1 = items("Pads/Pad1");
    seen.pad2 = items("Pads/Pad2");
    seen.padTemplate = items("template:Pad");
    // The flags are collected in component order, so position n here is the collider an override
    // calls `BoxCollider[n]`.
    if (GameObject* o = e.FindObject("Bar", error))
      for (BoxCollider* c : o->GetComponents<BoxCollider>()) seen.triggers.push_back(c->isTrigger);
    if (GameObject* o = e.FindObject("asset:GameData", error))
      for (auto& [k, v] : o->GetComponent<GameData>()->collectableGolds) seen.golds.push_back({k, v});
  });
  return seen;
}

// Looks a price up by key, so the tests do not depend on the order of the map's entries; -1 means
// the key is absent.
int32_t Gold(const Seen& s, CollectableType k) {
  for (auto& [key, v] : s.golds)
    if (key == k) return v;
  return -1;
}

TEST(Overrides, ValuesLandWhereTheTargetSays) {
  // Without overrides the fixture must pass by itself, otherwise a failure further down could come
  // from the fixture and not from an override. It also supplies the values to compare with.
  Seen base = Apply({});
  ASSERT_TRUE(base.ok) << (base.report.problems().empty() ? "" : base.report.problems()[0].Text());

  Seen s = Apply({"Pads/Pad1:BuildableAreaSave.requestedItems[0].needed=90",
                  "Pads/Pad1:BuildableAreaSave.requestedItems[0].collectableType=Cocktail",  // plain text
                  "asset:GameData.collectableGolds[Beer]=6",                                  // existing key
                  "asset:GameData:GameData.collectableGolds[DanceTicket]=9",                   // new key, class named
                  "Bar:BoxCollider[0].isTrigger=true", "Bar:BoxCollider[1].isTrigger=false",   // several of one class
                  "template:Pad:BuildableAreaSave.requestedItems=[{\"needed\": 7}, {\"collectableType\": \"Beer\", \"needed\": 2}]"});
  ASSERT_TRUE(s.ok) << s.report.problems()[0].Text();
  // Two overrides reached the same list entry, one its amount and one its type; the single entry
  // shows that neither replaced the other or added a new one.
  EXPECT_EQ(s.pad1, (Items{{CollectableType::Cocktail, 90}}));
  EXPECT_EQ(s.pad2, base.pad2) << "the scene's copy of the template was made before the override";
  // The override replaces the whole list. Its first entry gives no type and comes out as Money,
  // the type an entry has when none is given.
  EXPECT_EQ(s.padTemplate, (Items{{CollectableType::Money, 7}, {CollectableType::Beer, 2}}));
  EXPECT_EQ(Gold(s, CollectableType::Beer), 6);
  EXPECT_EQ(Gold(s, CollectableType::Cocktail), 5) << "other entries of the map are kept";
  EXPECT_EQ(Gold(s, CollectableType::DanceTicket), 9);
  // Beer and Cocktail were there before and DanceTicket was added: 2 + 1 = 3, so changing Beer did
  // not make a second entry.
  EXPECT_EQ(s.golds.size(), 3u);
  // The overrides turn both flags round, from false, true to true, false. Had the two indices been
  // mixed up, the result would equal the starting values and the next line would fail.
  EXPECT_EQ(base.triggers, (std::vector<bool>{false, true}));
  EXPECT_EQ(s.triggers, (std::vector<bool>{true, false}));

  // Both values are valid, so only the order in which they are applied decides: 1 is written
  // first, then 2 over it.
  Seen later = Apply({"Pads/Pad1:BuildableAreaSave.requestedItems[0].needed=1", "Pads/Pad1:BuildableAreaSave.requestedItems[0].needed=2"});
  EXPECT_EQ(later.pad1[0].needed, 2) << "the last --set of a field wins";
}

// The cases go through the parts of a target from left to right: object, component class,
// component index, field, list index, map key, asset or template name, and last the TARGET=VALUE
// form itself.
TEST(Overrides, EveryMistakeIsOneProblemInCheckWords) {
  struct Case {
    const char* set;
    const char* message;
  } cases[] = {
      {"No/Such:BuildableAreaSave.requestedItems=[]", "no object \"No/Such\""},
      {"Pads/Pad1:Nope.x=1", "unknown component class \"Nope\""},
      {"Pads/Pad1:GameData.poleDanceMoney=1", "\"Pads/Pad1\" has no GameData component"},
      {"Bar:BoxCollider[2].isTrigger=true", "\"Bar\" has 2 BoxCollider components: there is no [2]"},
      {"Pads/Pad1:BuildableAreaSave.nope=1", "unknown field \"nope\" of BuildableAreaSave"},
      {"Pads/Pad1:BuildableAreaSave.requestedItems[0].needed=abc", "expected an integer, found a string"},
      {"Pads/Pad1:BuildableAreaSave.requestedItems[0].nope=1", "unknown field \"nope\" of RequestedItem"},
      {"Pads/Pad1:BuildableAreaSave.requestedItems[3].needed=1", "past the end of the list (1 entries)"},
      {"Pads/Pad1:BuildableAreaSave.requestedItems[x].needed=1", "a list takes an index"},
      {"asset:GameData.collectableGolds[Bier]=1", "\"Bier\" is not a CollectableType"},
      {"asset:Nothing.x=1", "no data asset \"Nothing\""},
      {"template:Nothing:BuildableAreaSave.requestedItems=[]", "no template \"Nothing\""},
      {"Pads/Pad1:BuildableAreaSave.requestedItems", "expected TARGET=VALUE"},
      {"Pads/Pad1.requestedItems=1", "expected TARGET=VALUE"},
  };
  for (const Case& c : cases) {
    Seen s = Apply({c.set});
    EXPECT_FALSE(s.ok) << c.set;
    // A single problem is required: a mistake must not bring follow-up errors with it. The
    // assertion also guards the `[0]` below.
    ASSERT_EQ(s.report.problems().size(), 1u) << c.set;
    const auto& p = s.report.problems()[0];
    // The source is the option and not a content file, since no file on disk holds the mistake.
    EXPECT_EQ(p.file, Overrides::kSource) << c.set;
    // The reported path must be a prefix of what was typed, so the user can find it again in the
    // command line.
    EXPECT_EQ(std::string(c.set).rfind(p.path, 0), 0u) << c.set << " reported at " << p.path;
    EXPECT_NE(p.message.find(c.message), std::string::npos) << c.set << ": " << p.Text();
  }
}

TEST(Overrides, ClassRulesJudgeTheOverriddenValue) {
  // -5 is a well-formed integer, so the override itself is accepted, and it is the class's own
  // rule that turns the edited content down.
  Seen s = Apply({"Pads/Pad1:BuildableAreaSave.requestedItems[0].needed=-5"});
  EXPECT_FALSE(s.ok);
  // Here the problem carries the place in scene.json and not the option's name, because the rule
  // looks at the finished content: Pads/Pad1 is child 0 of object 0 there.
  EXPECT_TRUE(s.report.Contains("scene.json: /objects/0/children/0/components/BuildableAreaSave/requestedItems/0/needed: a price cannot be negative"))
      << (s.report.problems().empty() ? "" : s.report.problems()[0].Text());
}

// A comma separates values only outside brackets, braces and quotes. `[1,2],[3]` therefore gives
// two values, `[1,2]` and `[3]`, and each piece keeps its brackets or quotes so that it can still
// be read as JSON.
TEST(Overrides, SweepValuesSplitAtTopLevelCommas) {
  struct Case {
    const char* list;
    std::vector<std::string> values;
  } cases[] = {
      {"2,3,5", {"2", "3", "5"}},
      {"[1,2],[3]", {"[1,2]", "[3]"}},
      {"{\"a\":1,\"b\":[2,3]},4", {"{\"a\":1,\"b\":[2,3]}", "4"}},
      {"\"x,y\",z", {"\"x,y\"", "z"}},
      {"one", {"one"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitValues(c.list), c.values) << c.list;
}

}  // namespace
