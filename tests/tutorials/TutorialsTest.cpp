// Tutorial steps: one shown at a time, the position kept in the preferences across
// restarts, each step finishing once on the event it watches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "building/BuildableArea.h"
#include "building/BuildableAreaSave.h"
#include "collectables/PlayerCarrySave.h"
#include "collectables/PlayerCarrier.h"
#include "customers/CustomerController.h"
#include "customers/CustomerDemandController.h"
#include "platform/base/Log.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/Stores.h"
#include "production/StarterPackage.h"
#include "tutorials/ArcadeCardSellTutorial.h"
#include "tutorials/ArcadeTutorialController.h"
#include "tutorials/CollectMoneyTutorial.h"
#include "tutorials/PickUpDrinkTutorial.h"
#include "tutorials/SendMoneyTutorial.h"
#include "tutorials/ServeCustomerTutorial.h"
#include "support/ClubContent.h"
#include "support/ExpectError.h"

namespace {

std::string TempDb() {
  auto p = std::filesystem::temp_directory_path() / ("nc-tutorial-" + std::to_string(::getpid()) + ".db");
  for (const char* s : {"", "-wal", "-shm", ".lock"}) std::filesystem::remove(p.string() + s);
  return p.string();
}

// The club's first steps against stand-ins for what they watch: a starter pile with one
// note, a pay pad, the player's carrier, and a customer whose demand can complete.
struct Tutorial {
  explicit Tutorial(const std::string& save = ":memory:", int storedIndex = -1) : ctx(Options(save)) {
    ctx.log().StartCapture();
    if (storedIndex >= 0) ctx.stores().preferences().SetInt("ArcadeTutorialIndex", storedIndex);
    Scene& s = ctx.scene();
    s.BeginBatch();
    pile = &s.CreateObject("StarterPile").AddComponent<StarterPackage>();
    s.CreateObject("Note", &pile->transform());
    GameObject& padObj = s.CreateObject("Pad");
    pad = &padObj.AddComponent<BuildableArea>();
    auto& price = padObj.AddComponent<BuildableAreaSave>();
    price.requestedItems = {{CollectableType::Money, 10}};  // still to pay: not built
    pad->buildableAreaSave = &price;
    GameObject& playerObj = s.CreateObject("Player");
    carrier = &playerObj.AddComponent<PlayerCarrier>();
    carrier->playerCarrySave = &playerObj.AddComponent<PlayerCarrySave>();
    GameObject& root = s.CreateObject("Tutorials");
    auto& money = Step<CollectMoneyTutorial>(root, "TakeMoney");
    money.starterPackage = pile;
    auto& send = Step<SendMoneyTutorial>(root, "PayPad");
    send.buildableArea = pad;
    Step<PickUpDrinkTutorial>(root, "PickUp").playerCarrier = carrier;
    Step<ServeCustomerTutorial>(root, "Serve");
    Step<ArcadeCardSellTutorial>(root, "KeepBuilding");
    controller = &root.AddComponent<ArcadeTutorialController>();
    for (ArcadeTutorial* t : steps) controller->arcadeTutorials.push_back(t);
    s.EndBatch();
    // A customer that is never shown: only its demand events are needed.
    customer = &s.CreateObject("Customer", nullptr, false).AddComponent<CustomerController>();
    ctx.RunFrame(1.f / 60);
  }
  static ContextOptions Options(const std::string& save) {
    ContextOptions o;
    o.savePath = save;
    o.logToStderr = false;
    return o;
  }
  template <class T>
  T& Step(GameObject& root, const char* name) {
    T& t = ctx.scene().CreateObject(name, &root.transform()).AddComponent<T>();
    steps.push_back(&t);
    return t;
  }
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (ArcadeTutorial* t : steps) out.push_back(t->gameObject().activeSelf());
    return out;
  }
  int Stored() { return ctx.stores().preferences().GetInt("ArcadeTutorialIndex", -1); }
  void Frame() { ctx.RunFrame(1.f / 60); }

  Context ctx;
  StarterPackage* pile = nullptr;
  BuildableArea* pad = nullptr;
  PlayerCarrier* carrier = nullptr;
  CustomerController* customer = nullptr;
  ArcadeTutorialController* controller = nullptr;
  std::vector<ArcadeTutorial*> steps;
};

using Shown = std::vector<bool>;

}  // namespace

TEST(ArcadeTutorial, FreshInstallShowsStepZeroThenAdvancesAndStores) {
  Tutorial t;
  EXPECT_EQ(t.Shown(), (Shown{true, false, false, false, false}));
  EXPECT_FALSE(t.ctx.stores().preferences().HasKey("ArcadeTutorialIndex"));
  t.pile->OnMoneyCollected.Raise();
  EXPECT_EQ(t.Shown(), (Shown{false, true, false, false, false}));
  EXPECT_EQ(t.controller->unlockIndex(), 1);
  EXPECT_EQ(t.Stored(), 1);
  // Finished once: the pile's event no longer reaches the step, nor moves the tutorial.
  t.pile->OnMoneyCollected.Raise();
  EXPECT_EQ(t.Stored(), 1);
}

TEST(ArcadeTutorial, AnEventOfAStepThatIsNotCurrentReachesNobody) {
  Tutorial t;
  t.pad->OnMoneyCollected.Raise();
  t.carrier->OnCarryCountChanged.Raise(1);
  CustomerDemandController::OnDemandCompleted().Raise(*t.customer);
  EXPECT_EQ(t.controller->unlockIndex(), 0);
  EXPECT_EQ(t.Shown(), (Shown{true, false, false, false, false}));
}

TEST(ArcadeTutorial, EachStepFinishesOnItsOwnEventInOrder) {
  Tutorial t;
  t.pile->OnMoneyCollected.Raise();
  t.pad->OnMoneyCollected.Raise();
  EXPECT_EQ(t.controller->unlockIndex(), 2);
  // A hand-over (the count going down) is not a pick-up.
  t.carrier->OnCarryCountChanged.Raise(0);
  EXPECT_EQ(t.controller->unlockIndex(), 2);
  t.carrier->OnCarryCountChanged.Raise(1);
  EXPECT_EQ(t.controller->unlockIndex(), 3);
  CustomerDemandController::OnDemandCompleted().Raise(*t.customer);
  EXPECT_EQ(t.controller->unlockIndex(), 4);
  EXPECT_EQ(t.Shown(), (Shown{false, false, false, false, true}));
  // The closing hint never finishes by itself.
  for (int i = 0; i < 120; ++i) t.Frame();
  EXPECT_EQ(t.controller->unlockIndex(), 4);
  EXPECT_TRUE(t.steps[4]->gameObject().activeSelf());
}

TEST(ArcadeTutorial, StoredIndexAtOrPastTheEndHidesEveryStepAndIgnoresReports) {
  for (int stored : {5, 9}) {
    Tutorial t(":memory:", stored);
    EXPECT_EQ(t.Shown(), (Shown{false, false, false, false, false})) << stored;
    EXPECT_EQ(t.controller->Current(), nullptr);
    ArcadeTutorial::OnTutorialFinished().Raise();
    EXPECT_EQ(t.controller->unlockIndex(), stored);
    EXPECT_EQ(t.Stored(), stored);
  }
}

TEST(ArcadeTutorial, FinishingTheLastStepStoresTheListLength) {
  Tutorial t(":memory:", 4);
  EXPECT_EQ(t.Shown(), (Shown{false, false, false, false, true}));
  ArcadeTutorial::OnTutorialFinished().Raise();  // what a last step would report
  EXPECT_EQ(t.Stored(), 5);
  EXPECT_EQ(t.Shown(), (Shown{false, false, false, false, false}));
}

TEST(ArcadeTutorial, AStepCurrentAtQuitIsShownAgainAndWatchesAgain) {
  std::string db = TempDb();
  {
    Tutorial t(db);
    t.pile->OnMoneyCollected.Raise();
    t.Frame();
    t.ctx.Quit();
  }
  Tutorial again(db);
  EXPECT_EQ(again.Shown(), (Shown{false, true, false, false, false}));
  again.pad->OnMoneyCollected.Raise();
  EXPECT_EQ(again.Stored(), 2);
  std::filesystem::remove(db);
}

// A profile from before the tutorial existed has taken the money and built the pad: those
// steps must not wait forever for events that can no longer come.
TEST(ArcadeTutorial, StepsWhoseGoalIsAlreadyReachedFinishWhenShown) {
  Tutorial t;
  for (int i = 0; i < 5; ++i) t.Frame();
  EXPECT_EQ(t.controller->unlockIndex(), 0);  // a note is still there
  t.ctx.scene().Destroy(t.pile->transform().children()[0]->gameObject());
  t.Frame();
  t.Frame();
  EXPECT_EQ(t.controller->unlockIndex(), 1);
  for (int i = 0; i < 5; ++i) t.Frame();
  EXPECT_EQ(t.controller->unlockIndex(), 1);  // the pad is still open: its step waits
  t.ctx.scene().Destroy(t.pad->gameObject());
  t.Frame();
  t.Frame();
  EXPECT_EQ(t.controller->unlockIndex(), 2);
}

TEST(ArcadeTutorial, ANegativeStoredIndexStartsFromTheFirstStep) {
  ExpectError damaged("ArcadeTutorialIndex -3 is below 0");
  Tutorial t(":memory:", -1);
  t.ctx.stores().preferences().SetInt("ArcadeTutorialIndex", -3);
  // A second controller reads the damaged value on creation.
  GameObject& root = t.ctx.scene().CreateObject("Again");
  auto& c = root.AddComponent<ArcadeTutorialController>();
  EXPECT_EQ(c.unlockIndex(), 0);
  EXPECT_TRUE(t.ctx.log().Contains("ArcadeTutorialIndex -3 is below 0"));
}

// The club's own steps on a fresh profile: the first one shown, the rest hidden, each
// wired to something that exists.
TEST(ArcadeTutorial, TheClubStartsAFreshProfileAtTakingTheMoney) {
  Context ctx(ClubContent::Quiet());
  ASSERT_TRUE(ClubContent::Boot(ctx));
  ArcadeTutorialController* c = ArcadeTutorialController::Instance();
  ASSERT_NE(c, nullptr);
  ASSERT_GE(c->arcadeTutorials.size(), 6u);
  ASSERT_NE(c->Current(), nullptr);
  EXPECT_EQ(c->Current()->gameObject().name, "TakeMoney");
  Vec3 arrow;
  EXPECT_TRUE(c->Current()->ArrowPosition(arrow));  // over the starter pile
  for (size_t i = 0; i < c->arcadeTutorials.size(); ++i) {
    ArcadeTutorial* step = c->arcadeTutorials[i].Get();
    ASSERT_NE(step, nullptr) << i;
    EXPECT_EQ(step->gameObject().activeSelf(), i == 0) << step->gameObject().name;
    EXPECT_FALSE(step->hint.empty()) << step->gameObject().name;
  }
  EXPECT_NE(dynamic_cast<ArcadeCardSellTutorial*>(c->arcadeTutorials.back().Get()), nullptr);
}
