// The save framework: seeding and loading by object-and-field keys, explicit saves, shared
// keys, values that do not fit, and the end-of-frame save that survives a killed process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/CollectableType.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/base/Log.h"
#include "platform/stores/SaveStore.h"
#include "platform/core/Scene.h"
#include "platform/core/SerializedDictionary.h"
#include "platform/stores/Stores.h"
#include "platform/core/Transform.h"
#include "save/PlayerSaveData.h"
#include "save/SaveData.h"
#include "save/SaveManager.h"
#include "support/ExpectError.h"

namespace {

// Equality is defaulted so that whole lists of records can be compared field by field, both in the
// checks after a load and in the change-by-change test.
struct Line {
  CollectableType collectableType = CollectableType::Money;
  int32_t needed = 0;
  static const RecordInfo& StaticRecord();
  bool operator==(const Line&) const = default;
};
// These names become part of the stored text: the misfit test writes a list by hand with
// "collectableType" and "needed", so a name changed here must change there too.
NC_RECORD_DEFINE(Line) {
  b.Field("collectableType", &Line::collectableType);
  b.Field("needed", &Line::needed);
}

// A saved component with one field of each kind the game saves.
class ProbeSave : public Save::SaveData {
  NC_CLASS(ProbeSave)
 public:
  // The initial values stand in for content values. Several tests expect them back unchanged, such
  // as speed 1.5 after a reload, so a new default here changes what those tests must expect.
  int32_t counter = 1;
  float speed = 1.5f;
  Vec3 position{1, 2, 3};
  std::vector<CollectableType> kinds{CollectableType::Beer};
  std::vector<Line> lines{{CollectableType::Money, 12}};
  int32_t transientCounter = 7;  // registered, NotSaved
  Ref<GameObject> buddy;         // references are never saved
  int32_t built = 0;             // filled from live state just before saving
  int32_t live = 0;
  int32_t _private = 3;          // not registered at all
  // Derives a registered field from one that is not registered, so a change of live can reach the
  // store only if this hook runs before the fields are written: live 2 is stored as built 20.
  void BeforeSave() override { built = live * 10; }
};
// A stored key is the object's name followed directly by the field name given here, so counter on
// an object named "Bar" is kept under "Barcounter".
NC_REGISTER(ProbeSave, Save::SaveData) {
  b.Field("counter", &ProbeSave::counter);
  b.Field("speed", &ProbeSave::speed);
  b.Field("position", &ProbeSave::position);
  b.Field("kinds", &ProbeSave::kinds);
  b.Field("lines", &ProbeSave::lines);
  b.Field("transientCounter", &ProbeSave::transientCounter).NotSaved();
  b.Field("buddy", &ProbeSave::buddy);
  b.Field("built", &ProbeSave::built);
}

// The tag and the process id keep apart the databases of different tests and of test runs going on
// at the same time.
std::string TempDb(const char* tag) {
  auto p = std::filesystem::temp_directory_path() /
           ("nc-save-" + std::string(tag) + "-" + std::to_string(::getpid()) + ".db");
  // SQLite keeps its write-ahead log and shared memory beside the main file. Leftovers of an
  // earlier run with the same process id would turn a first start into a second one, so they go
  // too.
  for (const char* s : {"", "-wal", "-shm", ".lock"}) std::filesystem::remove(p.string() + s);
  return p.string();
}

// The path ":memory:" gives SQLite a database that lives only as long as its connection, so only
// the tests that open their data a second time need a file.
ContextOptions At(const std::string& path) {
  ContextOptions o;
  o.savePath = path;
  o.logToStderr = false;
  return o;
}

// A save manager and one saved component named `name`, created as content is: in one batch.
ProbeSave& Build(Scene& scene, const std::string& name, int32_t counter = 1) {
  // Inside a batch Awake waits for EndBatch, so the manager and the probe both exist, with their
  // content values set, before anything is loaded or seeded.
  scene.BeginBatch();
  scene.CreateObject("SaveManager").AddComponent<Save::SaveManager>();
  GameObject& o = scene.CreateObject(name);
  auto p = std::make_unique<ProbeSave>();
  // Set before the component is added, so it counts as the content value: it is seeded when the
  // key is new and replaced when the store already has one.
  p->counter = counter;
  auto& probe = static_cast<ProbeSave&>(o.AddComponent(std::move(p)));
  scene.EndBatch();
  return probe;
}

int32_t StoredInt(Context& ctx, const std::string& key) {
  // No test stores -999, so a read that leaves v alone cannot pass for a saved count.
  int32_t v = -999;
  ctx.stores().save().Get(key, v);
  return v;
}

TEST(SaveFramework, FirstStartSeedsEverySavedFieldAndSecondStartLoadsThem) {
  std::string db = TempDb("seed");
  {
    // Each context has its own block, so the first is gone, and its database closed, before the
    // second opens the same file.
    Context ctx(At(db));
    Build(ctx.scene(), "Bar", 5);
    SaveStore& s = ctx.stores().save();
    std::vector<std::string> expected{"Barbuilt", "Barcounter", "Barkinds", "Barlines", "Barposition", "Barspeed"};
    // Compared before any frame has run: the seeding is done by the time EndBatch returns. The
    // expected keys are in alphabetical order.
    EXPECT_EQ(s.Keys(), expected);  // no NotSaved, reference or private field
    ctx.RunFrame(1 / 60.f);
  }
  {
    Context ctx(At(db));
    // Other content values: the stored ones win.
    ctx.scene().BeginBatch();
    ctx.scene().CreateObject("SaveManager").AddComponent<Save::SaveManager>();
    auto& p = ctx.scene().CreateObject("Bar").AddComponent<ProbeSave>();
    // These assignments come after AddComponent but before EndBatch, so they are still content
    // values. Outside the batch they would come after the load and overwrite what it read.
    p.counter = 99;
    p.speed = 9;
    p.position = {0, 0, 0};
    p.kinds = {};
    p.lines = {{CollectableType::Vine, 1}, {CollectableType::Beer, 2}};
    p.transientCounter = 42;
    ctx.scene().EndBatch();
    // The 5 was passed to Build in the first run; the other expected values are the probe's own
    // defaults, which that run seeded.
    EXPECT_EQ(p.counter, 5);
    EXPECT_EQ(p.speed, 1.5f);
    EXPECT_EQ(p.position, Vec3(1, 2, 3));
    EXPECT_EQ(p.kinds, std::vector<CollectableType>{CollectableType::Beer});
    EXPECT_EQ(p.lines, (std::vector<Line>{{CollectableType::Money, 12}}));
    EXPECT_EQ(p.transientCounter, 42);  // NotSaved: neither read nor seeded
  }
  std::filesystem::remove(db);
}

TEST(SaveFramework, RenamedObjectStartsFromContentValuesAndOldKeysStay) {
  Context ctx(At(":memory:"));
  ctx.log().StartCapture();
  ctx.stores().save().Set("Barcounter", int32_t(5));
  // No key starts with "Bar2" yet, so the probe keeps its 1 and seeds it. Renaming an object in
  // content therefore leaves its progress behind under the old name.
  ProbeSave& p = Build(ctx.scene(), "Bar2", 1);
  EXPECT_EQ(p.counter, 1);
  EXPECT_EQ(StoredInt(ctx, "Bar2counter"), 1);
  EXPECT_EQ(StoredInt(ctx, "Barcounter"), 5);
}

TEST(SaveFramework, SaveOnLiveComponentWritesAndDestructionWritesAgain) {
  Context ctx(At(":memory:"));
  ProbeSave& p = Build(ctx.scene(), "Pad", 1);
  GameObject& o = p.gameObject();
  p.counter = 4;
  p.live = 2;
  p.Save();
  // Read with no frame run since the change, so the explicit save alone must have written it.
  EXPECT_EQ(StoredInt(ctx, "Padcounter"), 4);
  EXPECT_EQ(StoredInt(ctx, "Padbuilt"), 20);  // BeforeSave ran first
  EXPECT_FALSE(o.IsDestroyed());
  p.counter = 6;
  ctx.scene().Destroy(o);
  // Destroy is deferred to the end of the frame, so the last write can be checked only after a
  // frame has run.
  ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(StoredInt(ctx, "Padcounter"), 6);
}

// An explicit save uses the keys made at load, until the object is renamed: then the new
// name's keys, the old ones left as they were.
TEST(SaveFramework, SaveAfterARenameWritesUnderTheNewName) {
  Context ctx(At(":memory:"));
  ProbeSave& p = Build(ctx.scene(), "Pad", 1);
  p.counter = 3;
  p.Save();
  EXPECT_EQ(StoredInt(ctx, "Padcounter"), 3);
  // The name is a plain member and nothing announces the change; the next Save has to find out for
  // itself that its keys are out of date.
  p.gameObject().name = "Gate";
  p.counter = 8;
  p.Save();
  EXPECT_EQ(StoredInt(ctx, "Gatecounter"), 8);
  EXPECT_EQ(StoredInt(ctx, "Padcounter"), 3);
}

TEST(SaveFramework, SameNamedComponentsShareKeysAndTheLastDestroyedWins) {
  Context ctx(At(":memory:"));
  ProbeSave& a = Build(ctx.scene(), "Twin", 1);
  // Added outside a batch, so it is created and loaded within this call, with the manager from
  // Build already in place.
  auto& b = ctx.scene().CreateObject("Twin").AddComponent<ProbeSave>();
  EXPECT_EQ(b.counter, 1);  // loaded what the first one seeded
  a.counter = 10;
  b.counter = 20;
  GameObject& ao = a.gameObject();
  GameObject& bo = b.gameObject();
  // The order of destruction decides what stays: b leaves its 20 although a is alive with 10, and
  // a's 10 then replaces it when a goes.
  ctx.scene().Destroy(bo);
  ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(StoredInt(ctx, "Twincounter"), 20);
  ctx.RunFrame(1 / 60.f);
  ctx.scene().Destroy(ao);
  ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(StoredInt(ctx, "Twincounter"), 10);
}

TEST(SaveFramework, ValueThatDoesNotFitKeepsContentValueAndIsNotSeededOver) {
  ExpectError announced("which does not fit");
  Context ctx(At(":memory:"));
  ctx.log().StartCapture();
  ctx.stores().save().Set("Barcounter", std::string("many"));
  // The text is well-formed JSON with both fields of the record, so it is the value 77 that cannot
  // be taken. The list then keeps its content value, one entry of Money and 12.
  ctx.stores().save().Set("Barlines", std::string("[{\"collectableType\":77,\"needed\":1}]"));
  // Counted just before Build so that only the errors of this load are compared: one for the
  // counter and one for the list.
  size_t errorsBefore = ctx.log().errorCount();
  ProbeSave& p = Build(ctx.scene(), "Bar", 3);
  EXPECT_EQ(p.counter, 3);
  EXPECT_EQ(p.lines, (std::vector<Line>{{CollectableType::Money, 12}}));
  EXPECT_EQ(ctx.log().errorCount() - errorsBefore, 2u);  // one line per bad value
  EXPECT_TRUE(ctx.log().Contains("Barcounter"));
  // Neither the end-of-frame save nor an explicit one may replace the unreadable value while the
  // field still holds its content value 3.
  for (int i = 0; i < 3; ++i) ctx.RunFrame(1 / 60.f);
  p.Save();
  std::string stored;
  // Read as a string, the type it was set with, to show that the original text is still there.
  EXPECT_EQ(ctx.stores().save().Get("Barcounter", stored), SaveStore::LoadResult::Loaded);
  EXPECT_EQ(stored, "many");
  // Real progress is written over it.
  p.counter = 4;
  ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(StoredInt(ctx, "Barcounter"), 4);
}

TEST(SaveFramework, EndOfFrameWritesChangedFieldsOnly) {
  Context ctx(At(":memory:"));
  ProbeSave& p = Build(ctx.scene(), "Bar", 1);
  // Lets the first end-of-frame save pass, so the next frame has only the changes made below to
  // write.
  ctx.RunFrame(1 / 60.f);
  // A value written behind the component's back is not rewritten while the field is unchanged.
  ctx.stores().save().Set("Barspeed", 8.f);
  p.counter = 2;
  // live has no key of its own. It is seen only because BeforeSave turns it into built, 3 becoming
  // 30, before the fields are compared.
  p.live = 3;
  ctx.RunFrame(1 / 60.f);
  EXPECT_EQ(StoredInt(ctx, "Barcounter"), 2);
  EXPECT_EQ(StoredInt(ctx, "Barbuilt"), 30);
  float speed = 0;
  ctx.stores().save().Get("Barspeed", speed);
  // The component still holds 1.5, so a save that rewrote every field would have put that back
  // over the 8.
  EXPECT_EQ(speed, 8.f);
}

// The end-of-frame step compares each field with what it last wrote, byte for byte where
// the value is plain: every kind of change reaches the store in its frame, including the
// first element of a record list that was empty when it loaded, and a frame that changed
// nothing runs no SQL.
TEST(SaveFramework, EndOfFrameSeesEveryChangeOfEveryKindAndNothingElse) {
  Context ctx(At(":memory:"));
  Scene& scene = ctx.scene();
  scene.BeginBatch();
  scene.CreateObject("SaveManager").AddComponent<Save::SaveManager>();
  auto made = std::make_unique<ProbeSave>();
  // The lists must be empty at load for the "first element" steps to mean anything. Build would
  // keep the probe's filled lines, so the scene is made by hand.
  made->kinds.clear();
  made->lines.clear();
  auto& p = static_cast<ProbeSave&>(scene.CreateObject("Bar").AddComponent(std::move(made)));
  scene.EndBatch();
  ctx.RunFrame(1 / 60.f);
  struct Stored {
    int32_t counter = 0;
    float speed = 0;
    Vec3 position{0, 0, 0};
    std::vector<CollectableType> kinds;
    std::vector<Line> lines;
  };
  auto stored = [&] {
    // A fresh record for every read, so a key that could not be read shows up as zero or empty
    // instead of as the value of the step before.
    Stored s;
    SaveStore& store = ctx.stores().save();
    store.Get("Barcounter", s.counter);
    store.Get("Barspeed", s.speed);
    store.Get("Barposition", s.position);
    store.Get("Barkinds", s.kinds);
    store.Get("Barlines", s.lines);
    return s;
  };
  // The steps run in this order on one component and build on each other. The kinds grow from one
  // to two to twelve entries before index 10 is written, and lines[1] exists only after the second
  // record is added. Each step must really change a value, or the commit expected below will not
  // come.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"an int", [&] { p.counter = 5; }},
      {"a float", [&] { p.speed = 2.25f; }},
      {"one axis of a vector", [&] { p.position.y = 7; }},
      {"a first element", [&] { p.kinds.push_back(CollectableType::Cocktail); }},
      {"an element in place", [&] { p.kinds[0] = CollectableType::Vine; }},
      {"a longer list", [&] { p.kinds.insert(p.kinds.begin(), CollectableType::Beer); }},
      {"a list longer than a few numbers", [&] { p.kinds.assign(12, CollectableType::Beer); }},
      {"an element far into it", [&] { p.kinds[10] = CollectableType::DanceTicket; }},
      {"a short list again", [&] { p.kinds.resize(2); }},
      {"an emptied list", [&] { p.kinds.clear(); }},
      {"a first record", [&] { p.lines.push_back({CollectableType::Beer, 3}); }},
      {"a record's second field", [&] { p.lines[0].needed -= 1; }},
      {"a record's first field", [&] { p.lines[0].collectableType = CollectableType::Vine; }},
      {"a second record", [&] { p.lines.push_back({CollectableType::Money, 40}); }},
      {"the last record's count", [&] { p.lines[1].needed = 39; }},
  };
  for (const auto& [what, change] : changes) {
    change();
    // Taken right before the frame, so the single commit expected is that frame's own, made for
    // one changed field.
    uint64_t commits = ctx.stores().commits();
    ctx.RunFrame(1 / 60.f);
    EXPECT_EQ(ctx.stores().commits(), commits + 1) << what;
    Stored s = stored();
    EXPECT_EQ(s.counter, p.counter) << what;
    EXPECT_EQ(s.speed, p.speed) << what;
    EXPECT_EQ(s.position, p.position) << what;
    EXPECT_EQ(s.kinds, p.kinds) << what;
    EXPECT_EQ(s.lines, p.lines) << what;
    // Taken after stored(), whose reads must not count. Statements are compared here instead of
    // commits, so a quiet frame may not even run a query.
    uint64_t statements = ctx.stores().sqlStatements();
    ctx.RunFrame(1 / 60.f);  // nothing changed
    EXPECT_EQ(ctx.stores().sqlStatements(), statements) << "after " << what;
  }
}

TEST(SaveFramework, KilledProcessKeepsChangesMadeBeforeItsLastFrame) {
  std::string db = TempDb("kill");
  // The pipe tells the parent when the child has finished its last frame, so the kill depends on
  // no timing.
  int pipeFd[2];
  ASSERT_EQ(::pipe(pipeFd), 0);
  // Forked before this test opens a context, because an SQLite connection must not be carried
  // across a fork; the child opens its own.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipeFd[0]);
    Context ctx(At(db));
    ProbeSave& p = Build(ctx.scene(), "Bar", 1);
    ctx.RunFrame(1 / 60.f);
    // Changed after the first frame, so the seeded values cannot satisfy the checks: only the save
    // at the end of the next frame can store these.
    p.counter = 77;
    p.kinds = {CollectableType::Cocktail, CollectableType::Beer};
    p.live = 5;
    ctx.RunFrame(1 / 60.f);
    char ok = 1;
    (void)!::write(pipeFd[1], &ok, 1);
    // Never returns, so the child neither runs the destructor of its context, which could save
    // again, nor goes on into the rest of the test program.
    for (;;) ::pause();  // killed here: no destruction, no quit
  }
  ::close(pipeFd[1]);
  char ok = 0;
  // Blocks until the child reports. The parent has closed its own write end, so if the child dies
  // early the read returns 0 and the test fails instead of hanging.
  ASSERT_EQ(::read(pipeFd[0], &ok, 1), 1);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Waiting for the child makes sure it is gone before the database is opened again, and its
  // status shows that a signal ended it and not a normal exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  {
    Context ctx(At(db));
    EXPECT_EQ(StoredInt(ctx, "Barcounter"), 77);
    EXPECT_EQ(StoredInt(ctx, "Barbuilt"), 50);
    std::vector<CollectableType> kinds;
    ctx.stores().save().Get("Barkinds", kinds);
    EXPECT_EQ(kinds, (std::vector<CollectableType>{CollectableType::Cocktail, CollectableType::Beer}));
  }
  for (const char* s : {"", "-wal", "-shm", ".lock"}) std::filesystem::remove(db + s);
}

TEST(SaveFramework, LoadFieldAssignsOnlyWhenTheKeyExists) {
  Context ctx(At(":memory:"));
  int32_t v = 5;
  // Works on a complete key without any SaveManager object in the scene; a live context is enough.
  Save::SaveManager::LoadField("StarterPackage0", v);
  EXPECT_EQ(v, 5);
  // Unlike the loading of a component's fields, a load of a single field does not seed the missing
  // key.
  EXPECT_FALSE(ctx.stores().save().HasKey("StarterPackage0"));
  Save::SaveManager::SaveField("StarterPackage0", int32_t(9));
  Save::SaveManager::LoadField("StarterPackage0", v);
  EXPECT_EQ(v, 9);
}

TEST(SerializedMap, RebuildTakesLastDuplicateAndStopsAtTheShorterList) {
  struct Case {
    std::vector<CollectableType> keys;
    std::vector<int32_t> values;
    std::vector<std::pair<CollectableType, int32_t>> expected;
  };
  using C = CollectableType;
  // In the first case the third pair meets Beer again and replaces its 1 with 3, leaving two
  // entries. In the others the unmatched key or value at the end is dropped.
  std::vector<Case> cases{
      {{C::Beer, C::Vine, C::Beer}, {1, 2, 3}, {{C::Beer, 3}, {C::Vine, 2}}},
      {{C::Beer, C::Vine}, {1}, {{C::Beer, 1}}},
      {{C::Beer}, {1, 2}, {{C::Beer, 1}}},
  };
  for (const Case& c : cases) {
    SerializedDictionary<CollectableType, int32_t> m;
    m.keyData = c.keys;
    m.valueData = c.values;
    // Called directly after filling the two lists, since it is the step that turns them into the
    // map's entries.
    m.OnAfterDeserialize();
    std::vector<std::pair<CollectableType, int32_t>> got(m.begin(), m.end());
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace

// The saved position is stored like any saved field, but the player starts where the scene
// puts it: nothing moves the player to the stored value.
TEST(SaveFramework, PlayerSaveDataNeverMovesThePlayer) {
  Context ctx;
  ctx.log().StartCapture();
  // Stored before the component exists, so it looks like a position left by an earlier session.
  ctx.stores().save().Set("PlayerplayerPosition", Vec3(9, 9, 9));
  Scene& scene = ctx.scene();
  scene.BeginBatch();
  scene.CreateObject("SaveManager").AddComponent<Save::SaveManager>();
  GameObject& player = scene.CreateObject("Player");
  player.transform().localPosition = Vec3(1, 0, 2);
  auto& saved = player.AddComponent<Save::PlayerSaveData>();
  scene.EndBatch();
  // A frame gives Start and Update their chance to move the player before the position is checked.
  ctx.RunFrame(1.f / 60);
  EXPECT_EQ(saved.playerPosition, Vec3(9, 9, 9));  // loaded, as every saved field is
  EXPECT_EQ(player.transform().position(), Vec3(1, 0, 2));
}
