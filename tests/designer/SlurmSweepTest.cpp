// A sweep spread over a real Slurm cluster of one node on this machine: munged, slurmctld
// and slurmd from Debian's packages, started here with a generated slurm.conf in a
// temporary folder and stopped here. tools/slurm/sweep.sbatch submits a 4-task array and
// the dependent merge; the merged summary must be the one a single machine writes. Every
// wait is bounded, and a failure prints the daemons' and jobs' logs.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameProcess.h"
#include "support/FileText.h"
#include "support/WithoutWallClock.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Standard output of a shell command that is killed after `seconds`.
std::string Shell(const std::string& cmd, int seconds = 15) {
  // `timeout` starts the command itself, so it has to begin with a program; a shell builtin or a
  // bare assignment needs `bash -c` or `env` in front. Error output is folded into the result,
  // which lets failures show up in the test's messages.
  std::string full = "timeout " + std::to_string(seconds) + " " + cmd + " 2>&1";
  std::string out;
  if (FILE* p = popen(full.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // The exit status is dropped, so callers judge a command by its text alone.
    pclose(p);
  }
  return out;
}

// Asks four times a second at most until the condition holds or the time is up. The steady clock
// keeps the limit right when the system time is changed.
bool WaitFor(const std::function<bool()>& done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  // One last look after the deadline: a condition that came true during the final sleep still
  // counts.
  return done();
}

// Binding to port 0, which the zeroed address asks for, makes the kernel choose an unused port,
// and `getsockname` tells which one. The socket is closed again so that the daemon can bind the
// port itself. A failure gives 0.
int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// The cluster: three daemons in the foreground, children of this process, so they are
// ours to stop and to reap.
class LocalSlurm : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"munged", "slurmctld", "slurmd", "sbatch", "squeue", "sinfo"})
      ASSERT_EQ(std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()), 0)
          << tool << " is missing: ./club test installs slurm-wlm and munge";
    // `mkdtemp` writes the folder's real name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/nc_slurm_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    _dir = tmpl;
    // munged wants its socket's folder open to everyone and its key private.
    ::chmod(_dir.c_str(), 0755);
    // StateSaveLocation and SlurmdSpoolDir in the generated slurm.conf point at these two folders.
    fs::create_directories(_dir / "state");
    fs::create_directories(_dir / "spool");
    {
      // A fresh random key for each cluster, written in binary so that no byte is changed.
      std::ifstream random("/dev/urandom", std::ios::binary);
      std::string key(1024, '\0');
      random.read(key.data(), std::streamsize(key.size()));
      std::ofstream(_dir / "munge.key", std::ios::binary) << key;
      ::chmod((_dir / "munge.key").c_str(), 0600);
    }
    // Zeroed, and filled to one byte less than its size, so the name is terminated even if it was
    // cut short.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // Slurm knows a node by its short name, so `box.lan` becomes `box`. A name without a dot stays
    // whole, since `find` then returns npos.
    std::string node = std::string(host).substr(0, std::string(host).find('.'));
    std::string d = _dir.string();
    // The daemons are started by this process and keep its user, so slurm.conf has to name that
    // user for both of them.
    const passwd* me = ::getpwuid(::geteuid());
    std::string user = me ? me->pw_name : "root";
    // Everything the daemons write goes below the test's folder, and the ports are chosen on each
    // start, so this cluster does not touch one already on the machine. The plugins chosen need no
    // cgroups and no accounting database. `config_overrides` makes slurmd accept the four CPUs
    // stated here even on a machine with fewer.
    std::ofstream(_dir / "slurm.conf") << "ClusterName=nightclub-test\n"
                                       << "SlurmctldHost=" << node << "(127.0.0.1)\n"
                                       << "SlurmctldPort=" << FreePort() << "\nSlurmdPort=" << FreePort() << "\n"
                                       << "SlurmUser=" << user << "\nSlurmdUser=" << user << "\n"
                                       << "AuthType=auth/munge\nCredType=cred/munge\nAuthInfo=socket=" << d << "/munge.socket\n"
                                       << "StateSaveLocation=" << d << "/state\nSlurmdSpoolDir=" << d << "/spool\n"
                                       << "SlurmctldPidFile=" << d << "/slurmctld.pid\nSlurmdPidFile=" << d << "/slurmd.pid\n"
                                       << "SlurmctldLogFile=" << d << "/slurmctld.log\nSlurmdLogFile=" << d << "/slurmd.log\n"
                                       << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
                                       << "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
                                       << "JobCompType=jobcomp/none\nSchedulerType=sched/builtin\n"
                                       << "SelectType=select/cons_tres\nSelectTypeParameters=CR_Core\nMpiDefault=none\n"
                                       << "ReturnToService=2\nSlurmdParameters=config_overrides\n"
                                       // Four CPUs whatever the machine has: the four shards run at once.
                                       << "NodeName=" << node << " NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN\n"
                                       << "PartitionName=test Nodes=" << node << " Default=YES MaxTime=INFINITE State=UP\n";
    ::setenv("SLURM_CONF", (_dir / "slurm.conf").c_str(), 1);

    // munged goes first because both Slurm daemons authenticate through its socket; the wait after
    // it makes sure the socket exists before they start.
    Spawn({"munged", "--foreground", "--socket=" + d + "/munge.socket", "--key-file=" + d + "/munge.key",
           "--pid-file=" + d + "/munged.pid", "--log-file=" + d + "/munged.log", "--seed-file=" + d + "/munge.seed"},
          "munged.out");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(_dir / "munge.socket"); }, 20)) << Logs();
    // `-D` keeps a daemon in the foreground. Without it the daemon would detach, and the pid kept
    // by `Spawn` would no longer be the one to stop.
    Spawn({"slurmctld", "-D", "-i", "-f", d + "/slurm.conf"}, "slurmctld.out");
    Spawn({"slurmd", "-D", "-f", d + "/slurm.conf"}, "slurmd.out");
    // Only an answer beginning with `idle` counts; while the controller is not up yet, sinfo
    // prints an error, which simply means another try.
    ASSERT_TRUE(WaitFor([&] { return Shell("sinfo -h -o %t", 5).rfind("idle", 0) == 0; }, 60))
        << "the node never came up idle: " << Shell("sinfo", 5) << Logs();
  }

  void TearDown() override {
    // The jobs are cancelled while the controller still runs, since nobody would answer scancel
    // after that.
    if (!_jobs.empty()) Shell("scancel " + _jobs, 10);
    // Daemons last to first, each given a few seconds to finish before it is killed.
    for (auto it = _pids.rbegin(); it != _pids.rend(); ++it) {
      ::kill(*it, SIGTERM);
      int status = 0;
      // With WNOHANG `waitpid` gives 0 while the daemon is still running and its pid once it has
      // been reaped. After ten seconds SIGKILL ends it, and the blocking wait then leaves no
      // zombie.
      if (!WaitFor([&] { return ::waitpid(*it, &status, WNOHANG) == *it; }, 10)) {
        ::kill(*it, SIGKILL);
        ::waitpid(*it, &status, 0);
      }
    }
    ::unsetenv("SLURM_CONF");
    // `_dir` is still empty when SetUp stopped at a missing tool; then there is nothing to delete
    // or to keep.
    if (!_dir.empty() && !HasFailure()) fs::remove_all(_dir);
    else if (!_dir.empty()) std::fprintf(stderr, "cluster files kept in %s\n", _dir.c_str());
  }

  // Starts a daemon as a child whose output and errors go to `log` in the test's folder, and notes
  // its pid for TearDown.
  void Spawn(const std::vector<std::string>& args, const char* log) {
    pid_t pid = ::fork();
    if (pid == 0) {
      FILE* out = std::freopen((_dir / log).c_str(), "w", stdout);
      if (out) ::dup2(::fileno(stdout), 2);
      // The pointers lead into `args`, which the child has its own copy of until exec, and the
      // list must end with a null. If exec fails, `_exit` leaves at once: a plain exit would run
      // the test program's own cleanup a second time in the child.
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    // A fatal assertion leaves only this function, so SetUp goes on and its wait for the socket or
    // the node reports the failure next.
    ASSERT_GT(pid, 0) << "cannot start " << args[0];
    _pids.push_back(pid);
  }

  // Gathers the logs for a failure message: at most the last 3000 bytes of each, where the reason
  // for a stop usually stands, and empty ones left out.
  std::string Logs() const {
    std::string all;
    for (const char* f : {"munged.log", "slurmctld.log", "slurmd.log", "out/shard-0.log", "out/shard-1.log", "out/shard-2.log",
                          "out/shard-3.log", "out/merge.log"}) {
      std::string text = FileText(_dir / f);
      if (text.size() > 3000) text = "..." + text.substr(text.size() - 3000);
      if (!text.empty()) all += "\n== " + std::string(f) + "\n" + text;
    }
    return all;
  }

  fs::path _dir;
  // In the order of their start; TearDown walks it backwards, so munged outlives the daemons that
  // depend on it.
  std::vector<pid_t> _pids;
  // Ids separated by a space, as scancel takes them; filled only while the jobs may still be in
  // the queue.
  std::string _jobs;
};

TEST_F(LocalSlurm, ArraySweepMergesIntoTheOneMachineSummary) {
  // This text is used twice, inside a double-quoted `bash -c` and directly by `RunGame`, so it
  // quotes with single quotes only.
  const std::string sweep = "sweep --minutes 0.5 --runs 2 --content '" NC_SOURCE_DIR
                            "/content' --vary 'asset:GameData.collectableGolds[Beer]=2,6' --goal earned-per-minute";
  fs::path out = _dir / "out";
  auto start = std::chrono::steady_clock::now();
  // `cd` is a builtin, hence the bash, and `env` hands the game's path to the script. On success
  // the script prints two ids, the array's and then the merge job's.
  std::string ids = Shell("env NIGHTCLUB='" NC_BINARY "' bash -c \"cd '" NC_SOURCE_DIR "' && tools/slurm/sweep.sbatch submit '" +
                          out.string() + "' 4 -- " + sweep + "\"", 30);
  std::istringstream words(ids);
  std::string array, merge;
  words >> array >> merge;
  ASSERT_FALSE(merge.empty()) << "submitting failed: " << ids << Logs();
  // Set before the wait, so that TearDown cancels both jobs if the test stops early.
  _jobs = array + " " + merge;
  // Done when the merge job has left the queue (it only runs once every shard succeeded).
  bool finished = WaitFor([&] { return Shell("squeue -h -j " + array + "," + merge + " -o %i", 5).empty(); }, 300);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(finished) << "the jobs did not finish in 300 s: " << Shell("squeue", 5) << Logs();
  // Both jobs have left the queue, so there is nothing left to cancel.
  _jobs.clear();
  ASSERT_TRUE(fs::exists(out / "summary.json")) << "no merged summary" << Logs();
  std::printf("4-shard Slurm sweep: submitted to merged in %.1f s\n", wall);

  // Two variants of two runs make four runs, one for each of the four shards.
  for (int k = 0; k < 4; ++k) {
    json part = json::parse(FileText(out / ("part-" + std::to_string(k) + ".json")), nullptr, false);
    ASSERT_FALSE(part.is_discarded()) << k << Logs();
    EXPECT_EQ(part["shard"], (json{{"index", k}, {"count", 4}})) << "shard from SLURM_ARRAY_TASK_ID";
    size_t runs = 0;
    for (const json& v : part["variants"]) runs += v["runs"].size();
    EXPECT_EQ(runs, 1u) << "four runs over four shards";
  }
  EXPECT_NE(FileText(out / "pacing.svg").find("<svg"), std::string::npos);
  EXPECT_FALSE(FileText(out / "pacing.md").empty());

  std::string text;
  // The same sweep in a single process, without Slurm, is what the merged summary is measured
  // against.
  ASSERT_EQ(RunGame(sweep + " --report '" + (_dir / "one.json").string() + "'", text, true), 0) << text;
  json merged = json::parse(FileText(out / "summary.json")), one = json::parse(FileText(_dir / "one.json"));
  EXPECT_EQ(merged["ranking"], one["ranking"]);
  // Run times differ between the two, so they are taken out; everything else, statistics included,
  // has to be equal.
  EXPECT_EQ(WithoutWallClock(merged), WithoutWallClock(one));
}

}  // namespace
