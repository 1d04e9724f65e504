// How the commands that replay a timed script ('replay' and 'mix') read their words: the
// script's path, the script itself and the replay's options, one way for both.
#pragma once

#include "platform/script/script_platform.h"
#include "replay/replay.h"
#include "zorblax_tool/commands.h"

struct ReplayCall {
  Script script;
  ReplayOptions options;
};

// Which options a command takes beside the script: every one takes --audio FILE.wav.
struct ReplayWords {
  const char* usage;     // the command's usage line, printed on a call it cannot read
  bool trace_and_shots;  // it also takes --trace FILE and --shot T:FILE.png (any number)
};

// Reads the call and the script it names. On a fault says what is wrong on stderr (the usage
// line, the script that cannot be read, or the script's line at fault) and returns false: the
// command then exits with status 2, having run nothing.
bool read_replay_call(const Args& args, const ReplayWords& words, ReplayCall& call);

// Each problem of a finished run (a shot or trace line that could not be written), on stderr.
void print_replay_problems(const ReplayResult& result);
