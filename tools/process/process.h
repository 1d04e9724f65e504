// Running a program and keeping what it printed, on Linux and on Windows alike: the program
// and its arguments are handed over as they are, with no shell between, so no argument can
// change what is run or where its output goes. The tool's playtest runs its games through it
// and the tests run the built programs through it.
#pragma once

#include <string>
#include <vector>

struct ProcessOptions {
  std::string dir;          // the working directory; "" keeps this process's own
  std::string stdout_path;  // a file that takes standard output, byte for byte; "" captures it
  std::string stderr_path;  // likewise for standard error
};

// A program that cannot start says why in the output, and one killed by a signal says which,
// after what it printed, so a failing test names the cause.
struct ProcessResult {
  int status = -1;     // the exit status, or -1 when the program could not run or did not exit
  std::string output;  // standard output and standard error together, as far as captured
};

// Runs argv[0] (a path, or a name looked up as the system looks up commands) with the rest of
// argv as its arguments, and waits for it.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});
