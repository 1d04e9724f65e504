// 'mix': replays a timed script as 'replay' does and measures the sound mix it played, against
// the bounds the game's mix keeps: loudness within -23 to -14 LUFS, the peak at -1 dBFS or
// below, DC under 0.1 %, and no stack of effects in a level's first frame (the aliens' opening
// volley) above -12 dBFS.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/internal/files.h"
#include "platform/script/script_platform.h"
#include "replay/mix_report.h"
#include "replay/replay.h"
#include "shell/program.h"
#include "state/game_state.h"
#include "zorblax_tool/commands.h"

namespace {

int print_mix_usage() {
  std::fputs("usage: zorblax-tool mix SCRIPT [--audio FILE.wav]\n", stderr);
  return 2;
}

// What of the report lies outside the mix's bounds, one line each.
std::string mix_faults(const MixReport& report) {
  std::string faults;
  if (report.loudness < -23 || report.loudness > -14)
    faults += "the loudness lies outside -23 to -14 LUFS\n";
  if (report.peak > -1) faults += "the peak is above -1 dBFS\n";
  if (std::abs(report.dc) >= 0.1) faults += "the DC offset is 0.1 % or more\n";
  if (report.first_frame_stack.peak > -12)
    faults += "a level's first-frame stack is above -12 dBFS\n";
  return faults;
}

}  // namespace

int run_mix(const Args& args) {
  std::string script_path;
  ReplayOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--audio" && i + 1 < args.size()) {
      options.audio_path = args[++i];
    } else if (script_path.empty() && !args[i].starts_with("--")) {
      script_path = args[i];
    } else {
      return print_mix_usage();
    }
  }
  if (script_path.empty()) return print_mix_usage();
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

  std::vector<MixFlip> flips;
  options.on_flip = [&](const GameState& state) { flips.push_back({script_time(), state.level}); };
  const ReplayResult result = replay_program(script, options, run_program);
  for (const std::string& problem : result.problems) {
    std::fprintf(stderr, "zorblax-tool: %s\n", problem.c_str());
  }
  if (!result.problems.empty()) return 1;
  const MixReport report = measure_mix(render_script_mix(), flips);
  std::fputs(describe_mix_report(report).c_str(), stdout);
  const std::string faults = mix_faults(report);
  std::fputs(faults.empty() ? "within the mix's bounds\n" : faults.c_str(), stdout);
  return faults.empty() ? 0 : 1;
}
