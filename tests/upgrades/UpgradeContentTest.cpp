// Content faults of upgrades that `nightclub check` names with file and path: the club's
// own content with one thing broken at a time.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/content/ContentReport.h"
#include "support/ClubContent.h"

using nlohmann::json;

namespace {

// Outcome of one check. The problems are held by value, so a pointer from Find stays good only
// while this object lives and its list is unchanged.
struct Checked {
  bool ok = false;
  std::vector<ContentReport::Problem> problems;
  // The first error whose message holds `fragment`, or nullptr.
  const ContentReport::Problem* Find(const std::string& fragment) const {
    // Bound by reference because the address of the element is returned; a copy would die with the
    // loop.
    for (auto& p : problems)
      if (p.severity == ContentReport::Severity::Error && p.message.find(fragment) != std::string::npos) return &p;
    return nullptr;
  }
};

// Copies the club, lets `edit` change one JSON file, and checks the copy.
Checked CheckEdited(const std::string& file, const std::function<void(json&)>& edit) {
  ClubContent copy("upgrade_content");
  // An empty file name means the unedited club: `edit` is never called then, so an empty function
  // may be passed.
  if (!file.empty()) copy.Edit(file, edit);
  ContentReport report;
  Checked c;
  c.ok = copy.Check(report);
  c.problems = report.problems();
  return c;
}

// Returns a reference into `scene`, so changes made through it land in the document being edited.
json& ClubLevel(json& scene) {
  for (json& o : scene["objects"])
    if (o["name"] == "Club") return o["components"]["LevelManager"];
  throw std::runtime_error("no Club object");
}

// Depth-first search that tests a node before its children, so the outermost match in document
// order wins.
json* Find(json& node, const std::function<bool(const json&)>& match) {
  if (match(node)) return &node;
  // Iterating a JSON number, string or boolean yields that value itself, so without this test the
  // recursion would never end on one.
  if (node.is_object() || node.is_array())
    for (auto& child : node)
      if (json* hit = Find(child, match)) return hit;
  return nullptr;
}

// Finds a station by the first entry of its type list only; a type in second place, such as one at
// upgradeTypes/1, does not match.
json& Station(json& club, const std::string& type) {
  json* s = Find(club, [&](const json& n) {
    return n.is_object() && n.contains("UpgradeArea") && n["UpgradeArea"]["upgradeTypes"].is_array() &&
           !n["UpgradeArea"]["upgradeTypes"].empty() && n["UpgradeArea"]["upgradeTypes"][0] == type;
  });
  if (!s) throw std::runtime_error("no station for " + type);
  return (*s)["UpgradeArea"];
}

}  // namespace

TEST(UpgradeContent, TheClubPassesAndEachFaultIsNamed) {
  Checked clean = CheckEdited("", {});
  EXPECT_TRUE(clean.ok);
  // Fails on problems of every severity, whereas Find looks at errors alone.
  for (auto& p : clean.problems) ADD_FAILURE() << p.Text();

  // Each edit makes one fault: pushing 999, for instance, gives ArcadeCapacity a third price
  // against 2 seats.
  struct Case {
    const char* what;
    const char* file;
    std::function<void(json&)> edit;
    const char* fragment;
    const char* pathPart;  // where the problem is reported
  } cases[] = {
      {"a price list longer than its seats", "assets/UpgradeData.json",
       [](json& j) { j["fields"]["upgradeInfos"]["ArcadeCapacity"]["prices"].push_back(999); },
       "price list of ArcadeCapacity has 3 levels but there are only 2 seats", "sitPoints"},
      {"a type without a price entry", "assets/UpgradeData.json",
       [](json& j) { j["fields"]["upgradeInfos"].erase("DanceTicketLevel"); },
       "UpgradeData has no price entry for DanceTicketLevel", "upgradeTypes/1"},
      {"a type missing from the level's list", "scene.json",
       [](json& j) { ClubLevel(j)["upgradableList"].erase("PlayerSpeed"); },
       "no level lists an upgradable area for PlayerSpeed", "upgradeTypes/1"},
      {"a type listed for an area that does not offer it", "scene.json",
       [](json& j) { ClubLevel(j)["upgradableList"]["VineAreaLevel"] = "ClubFloor/Pads/PadBeerBar/BeerBar/BeerBarUpgrade"; },
       "no component offers VineAreaLevel", "upgradeTypes/1"},
      {"two stations with one page id", "templates/Club.json",
       [](json& j) { Station(j, "DrinkWaiterSpeed")["id"] = 1; },
       "already uses page id 1", "/id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a new copy, so faults don't add up.
    Checked r = CheckEdited(c.file, c.edit);
    EXPECT_FALSE(r.ok);
    const ContentReport::Problem* p = r.Find(c.fragment);
    if (!p) {
      ADD_FAILURE() << "not named; first problem: " << (r.problems.empty() ? std::string("none") : r.problems.front().Text());
      // Skips the checks that dereference `p`, yet lets the remaining cases run.
      continue;
    }
    EXPECT_FALSE(p->file.empty());
    EXPECT_NE(p->path.find(c.pathPart), std::string::npos) << p->Text();
  }
}
