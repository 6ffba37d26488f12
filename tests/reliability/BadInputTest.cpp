// Every class of bad input the game is given, run as a person would run it: the one line it
// answers with and the exit code. docs/errors.md lists the same cases; the last test keeps
// the two in step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "GameProcess.h"

namespace fs = std::filesystem;

namespace {

enum class Setup { None, Scene, Deep, Chain, LongList, Settings, Stages, Link, Garbage, ForeignWal, LostTables, Empty, WrongType, Locked, DiskFull };

struct Case {
  const char* id;
  Setup setup;
  const char* text;     // the file the setup writes, where it writes one
  const char* args;     // {dir}: the case's folder; {content}: the project's club
  const char* message;  // a fragment of what the game answers ({dir} too)
  int exitCode;
};

const Case kCases[] = {
#include "BadInputCases.inc"
};

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Replace(std::string s, const std::string& dir) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"{dir}", dir}, {"{content}", NC_SOURCE_DIR "/content"}})
    for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
  return s;
}

bool Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

const char* kMinimalScene = "{\"objects\": [{\"name\": \"A\"}]}";

// Builds what the case needs in `dir`; returns a shell line to run before the game.
std::string Prepare(const Case& c, const std::string& dir) {
  switch (c.setup) {
    case Setup::None: break;
    case Setup::Scene: Write(dir + "/scene.json", c.text); break;
    case Setup::Deep: Write(dir + "/scene.json", "{\"objects\": " + std::string(100, '[') + std::string(100, ']') + "}"); break;
    case Setup::Chain: {
      // T0 places T1, which places T2 ... 70 levels of objects from 70 small files.
      fs::create_directories(dir + "/templates");
      for (int i = 0; i < 70; ++i)
        Write(dir + "/templates/T" + std::to_string(i) + ".json",
              i == 69 ? std::string("{\"name\": \"Leaf\"}")
                      : "{\"name\": \"N\", \"children\": [{\"template\": \"T" + std::to_string(i + 1) + "\"}]}");
      Write(dir + "/scene.json", "{\"objects\": [{\"template\": \"T0\"}]}");
      break;
    }
    case Setup::LongList: {
      std::string list = "null";
      for (int i = 1; i < 10001; ++i) list += ",null";
      Write(dir + "/scene.json", "{\"objects\": [{\"name\": \"A\", \"components\": {\"UnlockSystem\": {\"unlockOrder\": [" + list + "]}}}]}");
      break;
    }
    case Setup::Settings:
      Write(dir + "/scene.json", kMinimalScene);
      Write(dir + "/settings.json", c.text);
      break;
    case Setup::Stages:
      Write(dir + "/scene.json", kMinimalScene);
      Write(dir + "/StagesInfo.json", c.text);
      break;
    case Setup::Link:
      Write(dir + "/p.db", "");
      fs::create_symlink(dir + "/p.db", dir + "/link.db");
      break;
    case Setup::Garbage: Write(dir + "/p.db", std::string(4096, 'x')); break;
    case Setup::ForeignWal: {
      // Two profiles, each marked with its id; the log of the second, taken while it was
      // open, is left beside the first.
      std::string a = dir + "/p.db", b = dir + "/other.db";
      const char* tables = "CREATE TABLE preferences(key TEXT PRIMARY KEY, value); CREATE TABLE save(key TEXT PRIMARY KEY, value);";
      EXPECT_TRUE(Sql(a, std::string("PRAGMA user_version=1111; PRAGMA journal_mode=WAL;") + tables + "INSERT INTO preferences VALUES('Money', 5);"));
      sqlite3* db = nullptr;
      sqlite3_open(b.c_str(), &db);
      sqlite3_exec(db, (std::string("PRAGMA user_version=2222; PRAGMA journal_mode=WAL;") + tables + "INSERT INTO preferences VALUES('Money', 999);").c_str(),
                   nullptr, nullptr, nullptr);
      fs::copy_file(b + "-wal", a + "-wal", fs::copy_options::overwrite_existing);
      sqlite3_close(db);
      break;
    }
    case Setup::LostTables: EXPECT_TRUE(Sql(dir + "/p.db", "PRAGMA user_version=7; CREATE TABLE notes(x);")); break;
    case Setup::Empty: Write(dir + "/p.db", ""); break;
    case Setup::WrongType:
      EXPECT_TRUE(Sql(dir + "/p.db", "CREATE TABLE preferences(key TEXT PRIMARY KEY, value); INSERT INTO preferences VALUES('Money', 'lots');"));
      break;
    case Setup::Locked: Write(dir + "/p.db", ""); fs::create_symlink(dir + "/p.db", dir + "/link.db"); break;
    case Setup::DiskFull: return "trap '' XFSZ; ulimit -f 200; ";  // writes past 200 KiB fail instead of killing
  }
  return "";
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.id; }

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, AnswersWithOneClearLineAndItsExitCode) {
  const Case& c = GetParam();
  char tmpl[] = "/tmp/nc-badinput-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string dir = tmpl;
  std::string prefix = Prepare(c, dir);
  int lock = -1;
  if (c.setup == Setup::Locked) {  // another running game holds the real file
    lock = ::open((dir + "/p.db.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  }
  std::string script = dir + "/run.sh";
  Write(script, prefix + "exec '" NC_BINARY "' " + Replace(c.args, dir) + " 2>&1\n");
  std::string out;
  FILE* p = popen(("bash " + script).c_str(), "r");
  ASSERT_TRUE(p);
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  if (lock >= 0) ::close(lock);
  std::string expected = Replace(c.message, dir);
  EXPECT_NE(out.find(expected), std::string::npos) << "expected \"" << expected << "\" in:\n" << out;
  EXPECT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << out;
  // Nothing crashed on the way: no sanitizer report, no abort.
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  if (c.setup == Setup::ForeignWal || c.setup == Setup::Garbage) {
    bool movedAside = false;
    for (auto& e : fs::directory_iterator(dir)) movedAside = movedAside || e.path().filename().string().find("p.db.corrupt-") == 0;
    EXPECT_TRUE(movedAside) << "the unreadable profile was not kept aside";
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.id;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
});

// docs/errors.md lists exactly these cases, with the same message and exit code.
TEST(BadInputTable, DocsListEveryCaseAsTheTestsRunIt) {
  std::ifstream f(NC_SOURCE_DIR "/docs/errors.md");
  ASSERT_TRUE(f) << "docs/errors.md is missing";
  std::map<std::string, std::pair<std::string, std::string>> rows;  // id -> message, exit
  std::string line;
  bool inTable = false;  // the rows under "## Every case"
  while (std::getline(f, line)) {
    if (line.rfind("## ", 0) == 0) inTable = line == "## Every case";
    if (!inTable || line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    std::stringstream s(line.substr(1));
    for (std::string cell; std::getline(s, cell, '|');) {
      while (!cell.empty() && cell.front() == ' ') cell.erase(0, 1);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      cells.push_back(cell);
    }
    ASSERT_GE(cells.size(), 6u) << line;
    auto unquote = [](std::string x) { return x.size() >= 2 && x.front() == '`' ? x.substr(1, x.size() - 2) : x; };
    rows[unquote(cells[0])] = {unquote(cells[4]), cells[5]};
  }
  for (const Case& c : kCases) {
    auto it = rows.find(c.id);
    if (it == rows.end()) {
      ADD_FAILURE() << c.id << " is not in docs/errors.md";
      continue;
    }
    EXPECT_EQ(it->second.first, c.message) << c.id;
    EXPECT_EQ(it->second.second, std::to_string(c.exitCode)) << c.id;
    rows.erase(it);
  }
  for (auto& [id, row] : rows) ADD_FAILURE() << "docs/errors.md lists " << id << ", which no test runs";
}

}  // namespace
