// 'replay': the whole game, its real main path, on the scripted platform, driven by a timed
// input script; what it did is written as a trace of every page flip, as screenshots and as
// the sound mix it played.
#include <cstdio>
#include <string>

#include "platform/internal/files.h"
#include "platform/script/script_platform.h"
#include "replay/replay.h"
#include "shell/program.h"
#include "state/game_state.h"
#include "zorblax_tool/commands.h"

namespace {

int print_replay_usage() {
  std::fputs(
      "usage: zorblax-tool replay SCRIPT [--trace FILE] [--shot T:FILE.png]... "
      "[--audio FILE.wav]\n",
      stderr);
  return 2;
}

}  // namespace

int run_replay(const Args& args) {
  std::string script_path;
  ReplayOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--trace" && i + 1 < args.size()) {
      options.trace_path = args[++i];
    } else if (args[i] == "--audio" && i + 1 < args.size()) {
      options.audio_path = args[++i];
    } else if (args[i] == "--shot" && i + 1 < args.size()) {
      ReplayShot shot;
      if (!parse_shot(args[++i], shot)) {
        std::fprintf(stderr, "zorblax-tool: --shot wants T:FILE.png, not '%s'\n", args[i].c_str());
        return 2;
      }
      options.shots.push_back(shot);
    } else if (script_path.empty() && !args[i].starts_with("--")) {
      script_path = args[i];
    } else {
      return print_replay_usage();
    }
  }
  if (script_path.empty()) return print_replay_usage();

  std::string text;
  if (const FileRefusal refusal = read_regular_file(script_path, text);
      refusal != FileRefusal::kNone) {
    std::fprintf(stderr, "zorblax-tool: cannot read %s: %s\n", script_path.c_str(),
                 describe_file_refusal(refusal).c_str());
    return 2;
  }
  Script script;
  std::string error;
  if (!parse_script(text, script, error)) {
    std::fprintf(stderr, "%s: %s\n", script_path.c_str(), error.c_str());
    return 2;
  }

  const ReplayResult result = replay_program(script, options, run_program);
  for (const std::string& problem : result.problems) {
    std::fprintf(stderr, "zorblax-tool: %s\n", problem.c_str());
  }
  // A run whose shots or trace went missing must not look like a clean one.
  if (!result.problems.empty() && result.status == 0) return 1;
  return result.status;
}
