// The profile file: frame commits, a killed process, damaged files, a second running game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Context.h"
#include "platform/base/Log.h"
#include "platform/stores/Preferences.h"
#include "platform/stores/SaveStore.h"
#include "platform/stores/Stores.h"
#include "stores/StoresTestSupport.h"
#include "support/ExpectError.h"
#include "support/TextSearch.h"

namespace fs = std::filesystem;
using storetest::RawDb;
using storetest::ReadFile;
using storetest::TempDir;
using storetest::WriteFile;

TEST(Stores, AFrameWithoutChangesRunsNoSql) {
  TempDir dir;
  Log log(false, "");
  Stores stores(dir / "profile.db", log);
  ASSERT_TRUE(stores.persistent());
  stores.preferences().SetInt("Money", 10);
  stores.save().Set("Barlevel", int32_t(1));
  stores.Commit();
  ASSERT_EQ(stores.commits(), 1u);
  uint64_t statements = stores.sqlStatements();
  int64_t rows = stores.rowsWritten();

  for (int frame = 0; frame < 5; ++frame) stores.Commit();
  // Writing the values already stored is no change either.
  stores.preferences().SetInt("Money", 10);
  stores.save().Set("Barlevel", int32_t(1));
  stores.Commit();
  EXPECT_EQ(stores.sqlStatements(), statements);
  EXPECT_EQ(stores.rowsWritten(), rows);
  EXPECT_EQ(stores.commits(), 1u);

  stores.preferences().SetInt("Money", 11);
  stores.preferences().SetInt("Money", 12);  // two writes of one key in a frame: one row
  stores.Commit();
  EXPECT_EQ(stores.commits(), 2u);
  EXPECT_EQ(stores.rowsWritten(), rows + 1);
}

// A frame's rows go in batches, one statement per table, and a frame that needs only one
// statement needs no BEGIN and COMMIT around it: every row still lands, all or nothing.
TEST(Stores, AFrameWritesItsRowsInTheFewestStatements) {
  TempDir dir;
  std::string path = dir / "profile.db";
  Log log(false, "");
  Stores stores(path, log);
  ASSERT_TRUE(stores.persistent());
  struct Case {
    int saveRows, preferenceRows;
    uint64_t statements;
  };
  // One batch alone; a batch per table inside a transaction; a table's rows past one batch.
  int round = 0;
  for (const Case& c : {Case{1, 0, 1}, Case{0, 8, 1}, Case{3, 1, 4}, Case{20, 0, 5}}) {
    ++round;
    for (int i = 0; i < c.saveRows; ++i) stores.save().Set("Area" + std::to_string(i) + "saveData", std::vector<int32_t>{round, i});
    for (int i = 0; i < c.preferenceRows; ++i) stores.preferences().SetInt("Key" + std::to_string(i), round * 100 + i);
    uint64_t before = stores.sqlStatements();
    stores.Commit();
    EXPECT_EQ(stores.sqlStatements() - before, c.statements) << c.saveRows << " save rows, " << c.preferenceRows << " preferences";
    RawDb raw(path);
    for (int i = 0; i < c.saveRows; ++i)
      EXPECT_EQ(raw.Query("SELECT value FROM save WHERE key = 'Area" + std::to_string(i) + "saveData'"),
                "[" + std::to_string(round) + "," + std::to_string(i) + "]");
    for (int i = 0; i < c.preferenceRows; ++i)
      EXPECT_EQ(raw.Query("SELECT value FROM preferences WHERE key = 'Key" + std::to_string(i) + "'"), std::to_string(round * 100 + i));
  }
  // Erasing every preference and writing new ones is one transaction too.
  stores.preferences().DeleteAll();
  stores.preferences().SetInt("Money", 3);
  stores.Commit();
  EXPECT_EQ(RawDb(path).Query("SELECT count(*) FROM preferences"), "1");
  EXPECT_EQ(RawDb(path).Query("SELECT value FROM preferences WHERE key = 'Money'"), "3");
  EXPECT_EQ(log.errorCount(), 0u);
}

namespace {
// Runs `query` on `path` with the sqlite3 shell, another program; what it printed, or
// "busy" when it could not read the file.
std::string ReadFromAnotherProcess(const std::string& path, const std::string& query) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (FILE* quiet = freopen("/dev/null", "w", stderr)) (void)quiet;
    execlp("sqlite3", "sqlite3", path.c_str(), query.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string got;
  char buf[64];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "no sqlite3 shell";
  while (!got.empty() && got.back() == '\n') got.pop_back();
  return got.empty() ? "busy" : got;
}
}  // namespace

// The game holds its profile for its process while it runs (so its commits take their
// locks without system calls): another program finds it busy and changes nothing, reads
// it once the game has quit, and one that holds it when a game starts keeps that game off
// the file.
TEST(Stores, WhileAGameRunsItsProfileIsItsAloneAndOtherProgramsReadItAfterwards) {
  TempDir dir;
  std::string path = dir / "profile.db";
  const std::string money = "SELECT value FROM preferences WHERE key = 'Money'";
  {
    Log log(false, "");
    Stores game(path, log);
    ASSERT_EQ(game.status(), Stores::Status::Ok);
    game.preferences().SetInt("Money", 7);
    game.Commit();
    EXPECT_EQ(ReadFromAnotherProcess(path, money), "busy");
    game.preferences().SetInt("Money", 8);  // the game goes on writing meanwhile
    game.Commit();
    EXPECT_EQ(log.errorCount(), 0u);
  }
  EXPECT_EQ(ReadFromAnotherProcess(path, money), "8");

  ExpectError announced("is busy: another program holds it");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // the shell, with the file open: it reads, then waits for its input
    dup2(go[0], 0);
    dup2(ready[1], 1);
    close(go[0]);
    close(go[1]);
    close(ready[0]);
    close(ready[1]);
    if (FILE* quiet = freopen("/dev/null", "w", stderr)) (void)quiet;
    execlp("sqlite3", "sqlite3", "-cmd", money.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ready[1]);
  close(go[0]);
  char shown[2] = {0, 0};
  ASSERT_EQ(read(ready[0], shown, 2), 2);  // "8\n": it has read the file
  ASSERT_EQ(shown[0], '8');
  {
    Log log(false, "");
    log.StartCapture();
    Stores game(path, log);
    EXPECT_EQ(game.status(), Stores::Status::Locked) << game.statusMessage();
    EXPECT_FALSE(game.persistent());
  }
  close(go[1]);  // the shell's input ends: it quits
  close(ready[0]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(ReadFromAnotherProcess(path, money), "8");  // nothing of it changed
}

TEST(Stores, AKilledGameKeepsEveryCommittedFrame) {
  TempDir dir;
  std::string path = dir / "profile.db";
  const int kFrames = 40;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log log(false, "");
    Stores stores(path, log);
    for (int frame = 1; frame <= kFrames; ++frame) {
      stores.save().Set("frame", int32_t(frame));
      stores.save().Set("item" + std::to_string(frame), std::vector<int32_t>{frame, frame * 2});
      stores.preferences().SetFloat("Playtime", float(frame));
      stores.Commit();
    }
    // Half of the next frame, then the power cord.
    stores.save().Set("frame", int32_t(kFrames + 1));
    stores.save().Set("uncommitted", true);
    raise(SIGKILL);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(fs::exists(path + "-wal"));  // the frames are in the log, not yet checkpointed

  Log log(false, "");
  log.StartCapture();
  Stores stores(path, log);
  ASSERT_EQ(stores.status(), Stores::Status::Ok) << stores.statusMessage();
  int32_t frame = 0;
  EXPECT_EQ(stores.save().Get("frame", frame), SaveStore::LoadResult::Loaded);
  EXPECT_EQ(frame, kFrames);
  for (int i = 1; i <= kFrames; ++i) {
    std::vector<int32_t> item;
    ASSERT_EQ(stores.save().Get("item" + std::to_string(i), item), SaveStore::LoadResult::Loaded) << i;
    EXPECT_EQ(item, (std::vector<int32_t>{i, i * 2}));
  }
  EXPECT_FALSE(stores.save().HasKey("uncommitted"));
  EXPECT_EQ(stores.preferences().GetFloat("Playtime"), float(kFrames));
  EXPECT_EQ(log.errorCount(), 0u);
}

// Files that are not a readable profile are moved aside, never overwritten.
TEST(Stores, AnUnreadableFileIsMovedAsideAndAFreshProfileStarts) {
  ExpectError announced("could not be read");
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
  };
  auto garbage = [](const std::string& path) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "this is a saved game, honest\n";
    WriteFile(path, text);
    WriteFile(path + "-wal", "stale log");
  };
  auto damagedPages = [](const std::string& path) {
    {
      RawDb raw(path);
      raw.Exec("BEGIN");
      raw.Exec("CREATE TABLE save(key TEXT PRIMARY KEY, value)");
      for (int i = 0; i < 200; ++i)
        raw.Exec("INSERT INTO save VALUES('key" + std::to_string(i) + "', '" + std::string(200, char('a' + i % 26)) + "')");
      raw.Exec("COMMIT");
    }
    std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 4096u * 4);
    for (size_t i = 4096 + 100; i < 4096 * 3; ++i) bytes[i] = char(0xA5);  // pages 2 and 3
    WriteFile(path, bytes);
  };
  auto foreignDatabase = [](const std::string& path) {
    RawDb raw(path);
    raw.Exec("CREATE TABLE save(slot INTEGER, data BLOB)");
    raw.Exec("INSERT INTO save VALUES(1, X'0102')");
  };
  const Case cases[] = {{"text file", garbage}, {"damaged pages", damagedPages}, {"another program's database", foreignDatabase}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir / "profile.db";
    c.make(path);
    std::string original = ReadFile(path);
    std::string originalWal = fs::exists(path + "-wal") ? ReadFile(path + "-wal") : "";

    Log log(false, "");
    log.StartCapture();
    {
      Stores stores(path, log);
      ASSERT_EQ(stores.status(), Stores::Status::Recovered) << stores.statusMessage();
      std::string message = stores.statusMessage();
      std::string moved = TextSearch::First(message, dir.path() + "/profile\\.db\\.corrupt-[0-9]{8}T[0-9]{6}Z");
      ASSERT_NE(moved, "") << message;
      EXPECT_TRUE(ReadFile(moved) == original);  // byte for byte, not even a header touched
      if (!originalWal.empty()) {
        EXPECT_TRUE(ReadFile(moved + "-wal") == originalWal);
      }
      EXPECT_TRUE(log.Contains(moved));
      EXPECT_EQ(log.errorCount(), 1u);
      EXPECT_TRUE(stores.persistent());
      stores.preferences().SetInt("Money", 3);
      stores.Commit();
    }
    Stores again(path, log);
    EXPECT_EQ(again.status(), Stores::Status::Ok);
    EXPECT_EQ(again.preferences().GetInt("Money"), 3);
  }
}

TEST(Stores, AnEmptyFileIsAnEmptyProfileNotADamagedOne) {
  TempDir dir;
  std::string path = dir / "profile.db";
  WriteFile(path, "");
  Log log(false, "");
  log.StartCapture();
  ExpectError announced("is an empty file");
  Stores stores(path, log);
  EXPECT_EQ(stores.status(), Stores::Status::Ok);
  // A profile that was written is never empty: the loss is said once, then it starts fresh.
  EXPECT_TRUE(log.Contains("is an empty file (its contents were lost)"));
  EXPECT_EQ(log.errorCount(), 1u);
  for (auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().string().find("corrupt"), std::string::npos) << entry.path();
}

TEST(Stores, ASecondGameOnTheSameProfileIsLockedOutAndTouchesNothing) {
  ExpectError announced("is in use by another running game");
  TempDir dir;
  std::string path = dir / "profile.db";
  {
    Log log(false, "");
    Stores first(path, log);
    first.preferences().SetInt("Money", 50);
    first.Commit();
  }
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(go[1]);
    int code = 0;
    {
      Log log(false, "");
      Stores running(path, log);
      char ok = running.status() == Stores::Status::Ok ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) code = 3;
      char c;
      if (read(go[0], &c, 1) != 1) code = 4;  // hold the profile until the parent is done
    }
    _exit(code);
  }
  close(ready[1]);
  close(go[0]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  std::string before = ReadFile(path);
  std::string walBefore = ReadFile(path + "-wal");

  Log log(false, "");
  log.StartCapture();
  {
    Stores second(path, log);
    EXPECT_EQ(second.status(), Stores::Status::Locked);
    EXPECT_NE(second.statusMessage().find(path), std::string::npos) << second.statusMessage();
    EXPECT_NE(second.statusMessage().find("another running game"), std::string::npos) << second.statusMessage();
    EXPECT_FALSE(second.persistent());
    EXPECT_TRUE(log.Contains("another running game"));
    EXPECT_EQ(second.preferences().GetInt("Money"), 0);  // it did not read the file either
    second.preferences().SetInt("Money", 1);  // still usable, in memory only
    second.Commit();
  }
  EXPECT_TRUE(ReadFile(path) == before);
  EXPECT_TRUE(ReadFile(path + "-wal") == walBefore);

  ASSERT_EQ(write(go[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(ready[0]);
  close(go[1]);

  Stores afterwards(path, log);  // the other game has quit
  EXPECT_EQ(afterwards.status(), Stores::Status::Ok);
  EXPECT_EQ(afterwards.preferences().GetInt("Money"), 50);
}

TEST(Stores, DefaultPathFollowsTheDataFolderAndItsParentIsCreated) {
  struct Env {
    const char* name;
    std::string saved;
    bool had;
  };
  Env env[] = {{"XDG_DATA_HOME", "", false}, {"HOME", "", false}};
  for (Env& e : env)
    if (const char* v = std::getenv(e.name)) e.saved = v, e.had = true;

  TempDir dir;
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  EXPECT_EQ(Stores::DefaultPath(), dir / "data/nightclub/profile.db");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", dir.path().c_str(), 1);
  EXPECT_EQ(Stores::DefaultPath(), dir / ".local/share/nightclub/profile.db");
  unsetenv("XDG_DATA_HOME");
  std::string path = Stores::DefaultPath();
  EXPECT_EQ(path, dir / ".local/share/nightclub/profile.db");

  for (Env& e : env) {
    if (e.had) setenv(e.name, e.saved.c_str(), 1);
    else unsetenv(e.name);
  }
  Log log(false, "");
  Stores stores(path, log);
  EXPECT_EQ(stores.status(), Stores::Status::Ok) << stores.statusMessage();
  EXPECT_TRUE(fs::exists(path));
}

TEST(Stores, TheContextCommitsAtTheEndOfEachFrameAndAtQuit) {
  TempDir dir;
  std::string path = dir / "profile.db";
  {
    ContextOptions options;
    options.savePath = path;
    options.logToStderr = false;
    Context ctx(options);
    ctx.stores().preferences().SetInt("Money", 5);
    ctx.RunFrame(1 / 60.f);
    EXPECT_EQ(RawDb(path).Query("SELECT value FROM preferences WHERE key = 'Money'"), "5");
    ctx.stores().save().Set("PlayerplayerPosition", Vec3(1, 2, 3));
    ctx.Quit();
    EXPECT_EQ(RawDb(path).Query("SELECT value FROM save WHERE key = 'PlayerplayerPosition'"), "[1.0,2.0,3.0]");
  }
}

// A checkpoint waits on the disk, so no commit runs one: a worker folds a long log into
// the file meanwhile, and pause and quit fold what is left and empty the log.
TEST(Stores, TheLogIsFoldedIntoTheFileByTheWorkerAndEmptiedAtQuit) {
  TempDir dir;
  std::string path = dir / "profile.db";
  Log log(false, "");
  Stores stores(path, log);
  ASSERT_TRUE(stores.persistent());
  const std::string filler(3000, 'x');  // about a page a frame
  for (int frame = 1; frame <= 1500; ++frame) {
    stores.save().Set("blob", filler + std::to_string(frame));
    stores.Commit();
  }
  EXPECT_TRUE(fs::exists(path + "-wal"));
  // Until the worker has folded its last request (one that found the log already folded
  // copies nothing and is not counted).
  auto settle = [&] {
    for (int i = 0; i < 200 && stores.backgroundCheckpoints() == 0; ++i) usleep(50 * 1000);
    for (int i = 0; i < 50; ++i) {
      unsigned seen = stores.backgroundCheckpoints();
      usleep(100 * 1000);
      if (seen == stores.backgroundCheckpoints()) break;
    }
  };
  settle();
  EXPECT_GE(stores.backgroundCheckpoints(), 1u) << "the worker never folded a log of 1500 frames";
  // The file itself holds the tables now (before any fold it is the one page of its header),
  // and a folded log starts again from its beginning instead of growing for the whole game.
  EXPECT_GT(fs::file_size(path), 4096u) << "the worker's checkpoints copied nothing into the file";
  const auto logAfterFirst = fs::file_size(path + "-wal");
  for (int frame = 1; frame <= 1500; ++frame) {
    stores.save().Set("blob", filler + std::to_string(frame) + "b");
    stores.Commit();
  }
  settle();
  // How far the log gets while the worker catches up depends on the machine's load, so the
  // bound is what tells a log that starts again apart from one that only grows: 1500 frames
  // of about a page each fill at most one batch's worth from its start, while a log never
  // folded would hold both batches.
  const std::uintmax_t batch = 1500u * (4096u + 24u);
  EXPECT_LT(fs::file_size(path + "-wal"), batch * 3 / 2) << "the log kept growing past its first 1500 frames (first "
                                                           << logAfterFirst << " bytes)";

  stores.save().Set("frame", int32_t(1501));
  stores.Commit();
  stores.Checkpoint();
  EXPECT_EQ(fs::file_size(path + "-wal"), 0u);  // emptied: everything is in the file itself
  EXPECT_EQ(RawDb(path).Query("SELECT value FROM save WHERE key = 'frame'"), "1501");
  EXPECT_EQ(log.errorCount(), 0u);
}

TEST(Stores, APathThatCannotBeAFileFailsClearlyAndTheGameStillRuns) {
  ExpectError announced("cannot open profile database");
  TempDir dir;
  std::string path = dir / "profile.db";
  fs::create_directory(path);  // a folder where the file should be
  fs::create_directory(path + "/keep");
  Log log(false, "");
  log.StartCapture();
  Stores stores(path, log);
  EXPECT_EQ(stores.status(), Stores::Status::Failed);
  EXPECT_NE(stores.statusMessage().find("cannot open profile database " + path), std::string::npos) << stores.statusMessage();
  EXPECT_EQ(log.errorCount(), 1u);
  EXPECT_FALSE(stores.persistent());
  stores.preferences().SetInt("Money", 2);
  stores.Commit();
  EXPECT_EQ(stores.preferences().GetInt("Money"), 2);
  EXPECT_TRUE(fs::is_directory(path + "/keep"));  // nothing moved or removed
}
