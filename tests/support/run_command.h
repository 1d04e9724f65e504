// Running one of the built programs from a test and keeping what it printed.
#pragma once

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

struct RunResult {
  int status = -1;     // the exit status, or -1 when the program did not exit normally
  std::string output;  // standard output and standard error together
};

// A command that cannot start says why in its output (the shell's own "not found" included), and
// one killed by a signal says which, after what it printed, so a failing test names the cause.
inline RunResult run_command(const std::string& command) {
  RunResult result;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    result.output = "cannot start a shell for '" + command + "': " + std::strerror(errno) + "\n";
    return result;
  }
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = pclose(pipe);
  if (status == -1) {
    result.output += "cannot wait for '" + command + "': " + std::strerror(errno) + "\n";
  } else if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.output += "'" + command + "' was killed by signal " + std::to_string(WTERMSIG(status)) +
                     " (" + strsignal(WTERMSIG(status)) + ")\n";
  }
  return result;
}
