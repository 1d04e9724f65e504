// The process runner the tool's playtest and the tests use: a program that cannot start, or
// one that dies, says so in the output rather than passing as an empty run.
#include <gtest/gtest.h>

#include <string>

#include "support/run_command.h"

namespace {

TEST(RunProcess, AProgramThatCannotStartSaysSo) {
  const std::string missing = std::string(ZORBLAX_BINARY_DIR) + "/no-such-program";
  const RunResult result = run_command({missing, "x"});
  EXPECT_EQ(result.status, -1);
  EXPECT_EQ(result.output.rfind("cannot start '" + missing + "': ", 0), 0u) << result.output;
}

#ifndef _WIN32
TEST(RunProcess, AProgramKilledByASignalSaysWhichAfterItsOutput) {
  const RunResult result = run_command({"/bin/sh", "-c", "echo before; kill -TERM $$"});
  EXPECT_EQ(result.status, -1);
  EXPECT_EQ(result.output.rfind("before\n'/bin/sh' was killed by signal 15 (", 0), 0u)
      << result.output;
}
#endif

}  // namespace
