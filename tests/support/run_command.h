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

inline RunResult run_command(const std::vector<std::string>& argv,
                             const ProcessOptions& options = {}) {
  return run_process(argv, options);
}
