// The preferences store: integers and floats under string keys, key test, erase all.
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/SaveStore.h"
#include "platform/stores/Stores.h"
#include "stores/StoresTestSupport.h"
#include "support/ExpectError.h"

using storetest::RawDb;
using storetest::TempDir;

TEST(Preferences, ValuesAndDefaultsSurviveARestart) {
  TempDir dir;
  std::string path = dir / "profile.db";
  Log log(false, "");
  log.StartCapture();
  {
    // The inner scope closes the stores before the same file is opened again, so the second block
    // reads from disk and not from memory.
    Stores stores(path, log);
    Preferences& p = stores.preferences();
    EXPECT_EQ(p.GetInt("Level", 1), 1);  // missing keys read as the default
    EXPECT_EQ(p.GetFloat("Playtime", 0.5f), 0.5f);
    EXPECT_FALSE(p.HasKey("Money"));
    p.SetInt("Money", 1234);
    p.SetFloat("Playtime", 61.75f);
    p.SetInt("IsVibrationEnabled", 0);
    EXPECT_EQ(p.GetInt("Money"), 1234);  // the frame's own writes, before the commit
    EXPECT_TRUE(p.HasKey("Money"));
    stores.Commit();
  }
  {
    Stores stores(path, log);
    Preferences& p = stores.preferences();
    EXPECT_EQ(p.GetInt("Money"), 1234);
    EXPECT_EQ(p.GetFloat("Playtime"), 61.75f);
    // The default differs from the stored 0, so a lost value would read as 1 and be noticed.
    EXPECT_EQ(p.GetInt("IsVibrationEnabled", 1), 0);
    EXPECT_EQ(p.GetFloat("Money"), 1234.f);  // an integer reads fine as a float
  }
  // The file is opened directly only after both stores are closed. The queries check that integers
  // and floats keep separate SQLite storage classes and are not all saved as text.
  RawDb raw(path);
  EXPECT_EQ(raw.Query("SELECT typeof(value) FROM preferences WHERE key = 'Money'"), "integer");
  EXPECT_EQ(raw.Query("SELECT typeof(value) FROM preferences WHERE key = 'Playtime'"), "real");
  EXPECT_EQ(log.errorCount(), 0u);
}

TEST(Preferences, DeleteAllErasesEverythingIncludingWhatIsOnDisk) {
  TempDir dir;
  std::string path = dir / "profile.db";
  Log log(false, "");
  {
    Stores stores(path, log);
    stores.preferences().SetInt("Money", 5);
    stores.preferences().SetInt("Level", 3);
    stores.save().Set("Barlevel", int32_t(2));
    stores.Commit();
  }
  {
    Stores stores(path, log);
    Preferences& p = stores.preferences();
    // The values were committed by an earlier instance, so the erase has to hide rows that exist
    // on disk, before any commit has removed them.
    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("Money"));
    EXPECT_EQ(p.GetInt("Level", 1), 1);
    // The order within the frame matters: if the commit applied the erase after the writes, this
    // value would be lost as well.
    p.SetInt("ArcadeTutorialIndex", 4);  // written after the erase, in the same frame
    stores.Commit();
  }
  Stores stores(path, log);
  EXPECT_FALSE(stores.preferences().HasKey("Money"));
  EXPECT_FALSE(stores.preferences().HasKey("Level"));
  EXPECT_EQ(stores.preferences().GetInt("ArcadeTutorialIndex"), 4);
  EXPECT_TRUE(stores.save().HasKey("Barlevel"));  // the save store is not a preference
}

TEST(Preferences, AValueOfAnotherTypeReadsAsTheDefaultWithOneErrorLine) {
  ExpectError announced0("which is not an int");
  ExpectError announced1("which is not a float");
  TempDir dir;
  std::string path = dir / "profile.db";
  { Log quiet(false, ""); Stores create(path, quiet); }
  {
    RawDb raw(path);
    // The table exists because the stores were opened once above. Each row fails differently: a
    // fraction read as an int, text read as a float, and an integer beyond the 32-bit maximum of
    // 2147483647.
    ASSERT_TRUE(raw.Exec("INSERT INTO preferences VALUES('Money', 2.5), ('Playtime', 'long'), ('Level', 9000000000)"));
  }
  Log log(false, "");
  log.StartCapture();
  Stores stores(path, log);
  Preferences& p = stores.preferences();
  EXPECT_EQ(p.GetInt("Money", 7), 7);
  EXPECT_EQ(p.GetInt("Money", 7), 7);  // read every frame: reported once
  EXPECT_EQ(p.GetFloat("Playtime", 3), 3);
  EXPECT_EQ(p.GetInt("Level", 1), 1);
  // Four reads fail but only three lines are logged, because the second read of the same key stays
  // silent.
  ASSERT_EQ(log.errorCount(), 3u);
  EXPECT_TRUE(log.Contains("\"Money\" holds 2.5 (REAL), which is not an int; using 7"));
  EXPECT_TRUE(log.Contains("\"Playtime\" holds 'long' (TEXT), which is not a float"));
  EXPECT_TRUE(log.Contains("\"Level\" holds 9000000000 (INTEGER)"));
  p.SetInt("Money", 8);  // the game's own write replaces the bad value
  EXPECT_EQ(p.GetInt("Money", 7), 8);
}
