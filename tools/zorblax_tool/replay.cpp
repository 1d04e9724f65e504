// 'replay': the whole game, its real main path, on the scripted platform, driven by a timed
// input script; what it did is written as a trace of every page flip, as screenshots and as
// the sound mix it played.
#include "replay/replay.h"
#include "shell/program.h"
#include "zorblax_tool/commands.h"
#include "zorblax_tool/replay_call.h"

int run_replay(const Args& args) {
  ReplayCall call;
  if (!read_replay_call(args,
                        {"usage: zorblax-tool replay SCRIPT [--trace FILE] [--shot T:FILE.png]... "
                         "[--audio FILE.wav]\n",
                         true},
                        call))
    return 2;
  const ReplayResult result = replay_program(call.script, call.options, run_program);
  print_replay_problems(result);
  // A run whose shots or trace went missing must not look like a clean one.
  if (!result.problems.empty() && result.status == 0) return 1;
  return result.status;
}
