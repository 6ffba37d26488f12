// The content check names what would leave a waiter without a place to fetch from: a drink
// some bar makes that drinkBars does not list, a token waiter whose machine is missing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "collectables/Collectable.h"
#include "customers/WorldDemandController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "production/BarController.h"
#include "production/BartenderController.h"
#include "rooms/DanceTicketBase.h"
#include "rooms/GameTicketBase.h"
#include "staff/ChipWaiter.h"
#include "support/ClubContent.h"

namespace {

// Matches a part of the text, so a false result means that not one of the problems contains it.
bool Mentions(const std::vector<std::string>& problems, const std::string& part) {
  for (auto& p : problems)
    if (p.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(StaffContent, WaitersNeedABarForEveryDrinkAndTheirMachine) {
  Context ctx(ClubContent::Quiet());
  Scene& s = ctx.scene();
  s.BeginBatch();
  GameObject& club = s.CreateObject("Club", nullptr, false);  // never runs: only checked
  // Builds a bar whose drink is known only through its bartender's produceItem, on a child object.
  // The controller is returned so the caller can decide whether to list it in drinkBars.
  auto bar = [&](const std::string& name, CollectableType drink) {
    GameObject& b = s.CreateObject(name, &club.transform());
    auto& bt = s.CreateObject("Bartender", &b.transform()).AddComponent<BartenderController>();
    bt.produceItem = drink;
    auto& bc = b.AddComponent<BarController>();
    bc.bartenderController = &bt;
    return &bc;
  };
  BarController* beer = bar("BeerBar", CollectableType::Beer);
  // The result is dropped on purpose: this bar makes Vine but never enters drinkBars, which is the
  // gap the check has to name.
  bar("WineBar", CollectableType::Vine);
  auto& world = s.CreateObject("World", &club.transform()).AddComponent<WorldDemandController>();
  world.drinkBars[CollectableType::Beer] = beer;
  auto& drinkWaiter = s.CreateObject("DrinkWaiter", &club.transform()).AddComponent<WaiterController>();
  auto& chipWaiter = s.CreateObject("ChipWaiter", &club.transform()).AddComponent<ChipWaiter>();
  // The same class as chipWaiter, told apart only by the customerType set on the next line.
  auto& ticketWaiter = s.CreateObject("TicketWaiter", &club.transform()).AddComponent<ChipWaiter>();
  ticketWaiter.customerType = ChipWaiter::CustomerType::Ticket;
  auto& templ = s.CreateObject("WaiterTemplate", &s.templatesRoot()).AddComponent<WaiterController>();
  // The only machine in this club. It satisfies chipWaiter, while ticketWaiter is left without a
  // DanceTicketBase and must be reported.
  s.CreateObject("ChipMachine", &club.transform()).AddComponent<GameTicketBase>();
  s.EndBatch();

  auto drink = ClubContent::Problems(drinkWaiter);
  EXPECT_TRUE(Mentions(drink, "no bar for Vine")) << ::testing::PrintToString(drink);
  // Beer is both made and listed, so it must not appear beside Vine.
  EXPECT_FALSE(Mentions(drink, "Beer"));
  EXPECT_FALSE(Mentions(ClubContent::Problems(templ), "no bar for"));  // checked where it is placed
  EXPECT_FALSE(Mentions(ClubContent::Problems(chipWaiter), "/customerType"));
  EXPECT_TRUE(Mentions(ClubContent::Problems(ticketWaiter), "no dance-ticket machine"));
  EXPECT_FALSE(Mentions(ClubContent::Problems(chipWaiter), "no bar for"));  // token waiters fetch no drinks
}

// The same gap as above, found by the check command in a copy of the real club content, so the
// edit never touches the original.
TEST(StaffContent, CheckCommandReportsTheClubsDrinkWithoutABar) {
  ClubContent copy("staff_check");
  bool removed = false;
  ASSERT_TRUE(copy.Edit("scene.json", [&](nlohmann::json& scene) {
    // Erasing by key returns how many entries went, so removed turns true only if Vine was really
    // listed. The default name lets objects without one be passed over.
    for (auto& obj : scene["objects"])
      if (obj.value("name", "") == "Customers") removed = obj["overrides"]["."]["components"]["WorldDemandController"]["drinkBars"].erase("Vine") > 0;
  }));
  // Without this, content that had stopped listing Vine would make the edit do nothing, and the
  // failure below would prove nothing about it.
  ASSERT_TRUE(removed) << "the club's drinkBars lists wine";

  std::string out;
  EXPECT_EQ(RunGame("check " + copy.dir(), out), 1);
  EXPECT_NE(out.find("no bar for Vine"), std::string::npos) << out;
  // The unedited content must pass, which ties the exit code of 1 above to the removed entry.
  EXPECT_EQ(RunGame("check " + ClubContent::Dir(), out), 0) << out;
}
