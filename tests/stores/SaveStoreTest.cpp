// Typed save values: what goes in comes back after a restart, is readable with the
// sqlite3 shell, and a stored value that does not fit its field changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/FieldRegistry.h"
#include "platform/base/Log.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/SaveStore.h"
#include "platform/stores/Stores.h"
#include "stores/StoresTestSupport.h"
#include "support/ExpectError.h"

using storetest::RawDb;
using storetest::TempDir;
using LoadResult = SaveStore::LoadResult;

namespace {

// Saves hold these numbers, not the names: a list of Beer, Cocktail, Beer is stored as [1,2,1].
// Renumbering an entry would change what existing rows mean.
enum class Drink : int32_t { Money = 0, Beer = 1, Cocktail = 2 };
const EnumInfo& DescribeEnum(Drink);
NC_ENUM_DEFINE(Drink, {"Money", 0}, {"Beer", 1}, {"Cocktail", 2})

struct PriceLine {
  Drink collectableType = Drink::Money;
  int32_t needed = 0;
  // Comparing lists of price lines, here and in the mismatch cases, depends on this operator.
  bool operator==(const PriceLine&) const = default;
  static const RecordInfo& StaticRecord();
};
// The registered names become the keys of the stored JSON, in this order, so renaming or
// reordering them changes the text that the storage test expects.
NC_RECORD_DEFINE(PriceLine) {
  b.Field("collectableType", &PriceLine::collectableType);
  b.Field("needed", &PriceLine::needed);
}

// One field for each kind of value the store is tested with, from plain numbers to a list of
// records.
struct Saved {
  int32_t level = 0;
  float speed = 0;
  std::string name;
  bool built = false;
  Vec3 position{0, 0, 0};
  std::vector<Drink> carried;
  std::vector<PriceLine> price;
};

// The fractions 1.25 and 1.5 are exact in binary, so they can be compared with == and have a short
// exact text. The name has quotes and non-ASCII letters to test escaping and encoding.
const Saved kSample{-42, 1.25f, "Bar \"North\" ünïcode", true, Vec3(1.5f, 0, -2), {Drink::Beer, Drink::Cocktail, Drink::Beer},
                    {{Drink::Money, 12}, {Drink::Cocktail, 3}}};

// The keys here must match those in Read and in the table of expected rows.
void Write(SaveStore& s, const Saved& v) {
  EXPECT_TRUE(s.Set("Barlevel", v.level));
  EXPECT_TRUE(s.Set("Barspeed", v.speed));
  EXPECT_TRUE(s.Set("Barname", v.name));
  EXPECT_TRUE(s.Set("Barbuilt", v.built));
  EXPECT_TRUE(s.Set("PlayerplayerPosition", v.position));
  EXPECT_TRUE(s.Set("Player_collectables", v.carried));
  EXPECT_TRUE(s.Set("PadrequestedItems", v.price));
}

// Reading starts from default values, so a field that was not really loaded differs from the
// sample in ExpectSame.
Saved Read(SaveStore& s) {
  Saved v;
  EXPECT_EQ(s.Get("Barlevel", v.level), LoadResult::Loaded);
  EXPECT_EQ(s.Get("Barspeed", v.speed), LoadResult::Loaded);
  EXPECT_EQ(s.Get("Barname", v.name), LoadResult::Loaded);
  EXPECT_EQ(s.Get("Barbuilt", v.built), LoadResult::Loaded);
  EXPECT_EQ(s.Get("PlayerplayerPosition", v.position), LoadResult::Loaded);
  EXPECT_EQ(s.Get("Player_collectables", v.carried), LoadResult::Loaded);
  EXPECT_EQ(s.Get("PadrequestedItems", v.price), LoadResult::Loaded);
  return v;
}

// Comparing field by field makes a failure name the value that changed.
void ExpectSame(const Saved& a, const Saved& b) {
  EXPECT_EQ(a.level, b.level);
  EXPECT_EQ(a.speed, b.speed);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.built, b.built);
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.carried, b.carried);
  EXPECT_EQ(a.price, b.price);
}

}  // namespace

TEST(SaveStore, EveryValueTypeSurvivesARestart) {
  TempDir dir;
  std::string path = dir / "profile.db";
  Log log(false, "");
  log.StartCapture();
  {
    Stores stores(path, log);
    ASSERT_EQ(stores.status(), Stores::Status::Ok) << stores.statusMessage();
    Write(stores.save(), kSample);
    ExpectSame(Read(stores.save()), kSample);  // before the commit: the frame's own writes
    stores.Commit();
  }
  Stores reopened(path, log);
  ASSERT_EQ(reopened.status(), Stores::Status::Ok);
  ExpectSame(Read(reopened.save()), kSample);
  EXPECT_TRUE(reopened.save().HasKey("Barlevel"));
  // Keys are case-sensitive.
  EXPECT_FALSE(reopened.save().HasKey("barlevel"));
  int32_t untouched = 7;
  EXPECT_EQ(reopened.save().Get("NoSuchKey", untouched), LoadResult::Missing);
  EXPECT_EQ(untouched, 7);
  EXPECT_EQ(log.errorCount(), 0u);
}

TEST(SaveStore, ValuesAreStoredAsTheSqliteShellShowsThem) {
  TempDir dir;
  std::string path = dir / "profile.db";
  Log log(false, "");
  {
    Stores stores(path, log);
    Write(stores.save(), kSample);
    stores.Commit();
  }
  RawDb raw(path);
  struct Row {
    const char* key;
    const char* storage;
    const char* text;
  };
  const Row rows[] = {
      {"Barlevel", "integer", "-42"},
      {"Barspeed", "real", "1.25"},
      {"Barname", "text", "Bar \"North\" ünïcode"},
      {"Barbuilt", "integer", "1"},
      {"PlayerplayerPosition", "text", "[1.5,0.0,-2.0]"},
      {"Player_collectables", "text", "[1,2,1]"},
      {"PadrequestedItems", "text", R"([{"collectableType":0,"needed":12},{"collectableType":2,"needed":3}])"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(raw.Query(std::string("SELECT typeof(value) FROM save WHERE key = '") + r.key + "'"), r.storage);
    EXPECT_EQ(raw.Query(std::string("SELECT value FROM save WHERE key = '") + r.key + "'"), r.text);
  }
  // WAL mode is recorded in the database file itself, so a separate connection reports it too.
  EXPECT_EQ(raw.Query("PRAGMA journal_mode"), "wal");
}

TEST(SaveStore, KeysAreBoundNotSplicedIntoSql) {
  TempDir dir;
  std::string path = dir / "profile.db";
  Log log(false, "");
  // Pasted into a statement, the quote would end the string literal and the rest would run as SQL,
  // dropping the save table. Reading the key back from both stores shows it was treated as plain
  // text.
  const std::string evil = "x'); DROP TABLE save; --";
  {
    Stores stores(path, log);
    EXPECT_TRUE(stores.save().Set(evil, int32_t(5)));
    stores.preferences().SetInt(evil, 6);
    stores.Commit();
  }
  Stores reopened(path, log);
  int32_t v = 0;
  EXPECT_EQ(reopened.save().Get(evil, v), LoadResult::Loaded);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(reopened.preferences().GetInt(evil), 6);
}

// A hand-edited or older save: each stored value below does not fit the field it is read
// into. The read reports it in one error line and the field keeps its value exactly,
// even where the decoder had already started writing (lists are resized first).
TEST(SaveStore, AStoredValueThatDoesNotFitIsReportedAndTheFieldKeepsItsValue) {
  ExpectError announced("which does not fit");
  struct Case {
    const char* key;
    const char* sqlValue;
    const char* shownAs;   // how the error line shows the stored value
    const char* typeName;  // the field's type as the error line names it
    // The fields have different types, so each case hides its typed read behind this one signature
    // and reports only whether it behaved.
    std::function<bool(SaveStore&, const char*)> readKeepsValue;
  };
  // Builds the check for one field type: the read works on a copy of the initial value, must
  // return Mismatch, and must leave the copy equal to the original.
  auto keeps = [](auto initial) {
    return [initial](SaveStore& s, const char* key) {
      auto dst = initial;
      return s.Get(key, dst) == LoadResult::Mismatch && dst == initial;
    };
  };
  const std::vector<PriceLine> price{{Drink::Beer, 4}, {Drink::Money, 9}};
  // Initial values are chosen so that a partial write shows. For '[2,7]' the field starts with
  // three drinks; the 2 is a valid Cocktail, but 7 is not a Drink, so a list already resized to
  // two or given its first element would no longer match.
  const Case cases[] = {
      {"IntFromText", "'abc'", "'abc' (TEXT)", "int", keeps(int32_t(3))},
      {"IntFromReal", "2.5", "2.5 (REAL)", "int", keeps(int32_t(3))},
      {"IntOutOfRange", "5000000000", "5000000000 (INTEGER)", "int", keeps(int32_t(3))},
      {"BoolFromTwo", "2", "2 (INTEGER)", "bool", keeps(true)},
      {"FloatFromText", "'fast'", "'fast' (TEXT)", "float", keeps(1.5f)},
      {"StringFromInteger", "12", "12 (INTEGER)", "string", keeps(std::string("Bar"))},
      {"EnumNotAValue", "7", "7 (INTEGER)", "Drink", keeps(Drink::Cocktail)},
      {"Vec3BadJson", "'[1,2'", "'[1,2' (TEXT)", "vec3", keeps(Vec3(1, 2, 3))},
      {"Vec3TwoNumbers", "'[1,2]'", "'[1,2]' (TEXT)", "vec3", keeps(Vec3(1, 2, 3))},
      {"EnumListBadElement", "'[2,7]'", "'[2,7]' (TEXT)", "list<Drink>", keeps(std::vector<Drink>{Drink::Beer, Drink::Money, Drink::Beer})},
      {"RecordListBadField", R"('[{"collectableType":2,"needed":"many"}]')", R"('[{"collectableType":2,"needed":"many"}]' (TEXT))",
       "list<PriceLine>", keeps(price)},
      {"RecordListUnknownField", R"('[{"collectableType":1,"price":3}]')", "(TEXT)", "list<PriceLine>", keeps(price)},
      {"RecordListFromBlob", "X'00ff'", "a 2-byte BLOB", "list<PriceLine>", keeps(price)},
      {"ListFromNull", "NULL", "NULL", "list<Drink>", keeps(std::vector<Drink>{Drink::Beer})},
  };
  TempDir dir;
  std::string path = dir / "profile.db";
  { Log quiet(false, ""); Stores create(path, quiet); }
  {
    RawDb raw(path);
    // The values are inserted as SQL literals, bypassing the typed Set, which could not produce
    // rows of the wrong type.
    for (const Case& c : cases)
      ASSERT_TRUE(raw.Exec(std::string("INSERT INTO save(key, value) VALUES('") + c.key + "', " + c.sqlValue + ")")) << c.key;
  }
  Log log(false, "");
  log.StartCapture();
  Stores stores(path, log);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The size before the read lets the test demand exactly one new line for this key, whatever
    // earlier cases logged.
    size_t before = log.captured().size();
    EXPECT_TRUE(c.readKeepsValue(stores.save(), c.key));
    ASSERT_EQ(log.captured().size(), before + 1);
    const Log::Line& line = log.captured().back();
    EXPECT_EQ(line.level, Log::Level::Error);
    EXPECT_NE(line.text.find(std::string("\"") + c.key + "\""), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(c.shownAs), std::string::npos) << line.text;
    // The word before and the space after the type name keep a short name such as int from
    // matching inside a longer one.
    EXPECT_NE(line.text.find(std::string("fit ") + c.typeName + " "), std::string::npos) << line.text;
  }
  // Reading reported the values; it did not rewrite them.
  stores.Commit();
  // A commit with nothing changed is not counted, so zero means that the failed reads left no
  // pending writes.
  EXPECT_EQ(stores.commits(), 0u);
}

TEST(SaveStore, AValueJsonCannotCarryIsRefusedAndTheStoredOneStays) {
  ExpectError announced("not stored:");
  Log log(false, "");
  log.StartCapture();
  // An in-memory database is enough here, as nothing has to survive a restart.
  Stores stores(":memory:", log);
  SaveStore& s = stores.save();
  // Good values go in first, so the checks at the end can tell a refused write from one that
  // cleared or replaced the stored value.
  ASSERT_TRUE(s.Set("speed", 2.f));
  ASSERT_TRUE(s.Set("pos", Vec3(1, 2, 3)));
  EXPECT_FALSE(s.Set("speed", NAN));
  // One infinite component is enough to refuse the whole vector; the two valid ones are not stored
  // either.
  EXPECT_FALSE(s.Set("pos", Vec3(1, INFINITY, 3)));
  EXPECT_EQ(log.errorCount(), 2u);
  EXPECT_TRUE(log.Contains("\"speed\""));
  float speed = 0;
  Vec3 pos{0, 0, 0};
  EXPECT_EQ(s.Get("speed", speed), LoadResult::Loaded);
  EXPECT_EQ(s.Get("pos", pos), LoadResult::Loaded);
  EXPECT_EQ(speed, 2.f);
  EXPECT_EQ(pos, Vec3(1, 2, 3));
}
