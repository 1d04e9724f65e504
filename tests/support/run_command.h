// Running one of the built programs from a test and keeping what it printed. The program and its
// arguments go to it as they are, with no shell between, on Linux and on Windows alike; a test
// that wants a stream in a file, or another working directory, says so in the options.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "process/process.h"

using RunResult = ProcessResult;

// A run in another working directory.
inline ProcessOptions in_directory(std::string dir) {
  ProcessOptions options;
  options.dir = std::move(dir);
  return options;
}

// A run whose standard output, and standard error when named, go to files ("" keeps a stream
// in the result's output).
inline ProcessOptions streams_to(std::string stdout_path, std::string stderr_path = "") {
  ProcessOptions options;
  options.stdout_path = std::move(stdout_path);
  options.stderr_path = std::move(stderr_path);
  return options;
}

// The command under a time limit, for a run that could hang on a named pipe: under timeout(1),
// which ends it with status 124. Windows has no named pipes among its files, so it runs there
// as it is.
inline std::vector<std::string> within_seconds(int seconds, std::vector<std::string> argv) {
#ifndef _WIN32
  argv.insert(argv.begin(), {"timeout", std::to_string(seconds)});
#else
  (void)seconds;
#endif
  return argv;
}

inline RunResult run_command(const std::vector<std::string>& argv,
                             const ProcessOptions& options = {}) {
  return run_process(argv, options);
}
