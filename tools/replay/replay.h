// Runs a program on the scripted platform from a parsed script, writing a trace of every page
// flip, screenshots at given times and the sound mix of the whole run. A library of its own, so
// that zorblax-tool's replay and the tests run the very same replay, with the real program or a
// small one of their own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/script/script_platform.h"
#include "state/game_state.h"

struct ReplayShot {
  double time = 0;  // virtual seconds since start-up
  std::string path;
};

struct ReplayOptions {
  std::string trace_path;  // empty: no trace
  std::vector<ReplayShot> shots;
  std::string audio_path;                         // empty: no sound mix
  std::function<void(const GameState&)> on_flip;  // called at every page flip, if set
};

struct ReplayResult {
  int status = 0;                     // the program's exit status; 0 when the script ended the run
  bool script_ended = false;          // the run stopped at the script's `end`
  std::vector<std::string> problems;  // shots or trace lines that could not be written
};

// "T:FILE.png": the time is everything before the first colon.
bool parse_shot(const std::string& text, ReplayShot& shot);

// One JSON object for the state at a page flip; a pool that does not exist gives null keys.
std::string trace_line(const GameState& state);

// The trace's "sounds" value: the names of the sounds started since the last call, as a JSON
// list; `next` counts the starts already listed.
std::string trace_sounds(size_t& next);

// Runs `program` (the game's run_program, or a test's own) on a fresh GameState until it exits
// or the script ends. Shots are taken at the first flip at or after their time; a shot whose
// time came while the program was waiting without flipping (a banner's key wait) is taken of
// the visible page when the run stops.
ReplayResult replay_program(const Script& script, const ReplayOptions& options,
                            void (*program)(GameState&));
