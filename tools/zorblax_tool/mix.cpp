// 'mix': replays a timed script as 'replay' does and measures the sound mix it played, against
// the bounds the game's mix keeps: loudness within -23 to -14 LUFS, the peak at -1 dBFS or
// below, DC under 0.1 %, and no stack of effects in a level's first frame (the aliens' opening
// volley) above -12 dBFS.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/script/script_platform.h"
#include "replay/mix_report.h"
#include "replay/replay.h"
#include "shell/program.h"
#include "state/game_state.h"
#include "zorblax_tool/commands.h"
#include "zorblax_tool/replay_call.h"

namespace {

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
  ReplayCall call;
  if (!read_replay_call(args, {"usage: zorblax-tool mix SCRIPT [--audio FILE.wav]\n", false}, call))
    return 2;
  std::vector<MixFlip> flips;
  call.options.on_flip = [&](const GameState& state) {
    flips.push_back({script_time(), state.level});
  };
  const ReplayResult result = replay_program(call.script, call.options, run_program);
  print_replay_problems(result);
  if (!result.problems.empty()) return 1;
  const MixReport report = measure_mix(render_script_mix(), flips);
  std::fputs(describe_mix_report(report).c_str(), stdout);
  const std::string faults = mix_faults(report);
  std::fputs(faults.empty() ? "within the mix's bounds\n" : faults.c_str(), stdout);
  return faults.empty() ? 0 : 1;
}
