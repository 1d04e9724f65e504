// Running one of the built programs from a test and keeping what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct RunResult {
  int status = -1;     // the exit status, or -1 when the program did not exit normally
  std::string output;  // standard output and standard error together
};

inline RunResult run_command(const std::string& command) {
  RunResult result;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
