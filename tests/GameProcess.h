// Runs the game binary as a person would from a shell, for tests of its commands.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

// Returns the exit code (-1 when it could not run) and what it printed on standard output,
// with standard error too when `withStderr` is set.
inline int RunGame(const std::string& args, std::string& out, bool withStderr = false) {
  std::string cmd = std::string(NC_BINARY) + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  out.clear();
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
