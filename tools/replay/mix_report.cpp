// Measuring the mix: loudness by the broadcast standard's K-weighting and gating, so the figure
// means what it means in any meter; stacks and loops are rendered on their own through the real
// mixer, so they are measured as they are heard and not buried under the rest of the mix.
#include "replay/mix_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "assets/sounds.h"
#include "platform/internal/mixer.h"
#include "platform/internal/wav.h"
#include "platform/platform.h"

namespace {

// Turns 16-bit samples and the sound starts recorded by the scripted platform into loudness, peak,
// DC, stack and seam figures, and those into text. measure_mix takes the first three from the mix
// it is given, then groups the starts by time and renders each group again through a new Mixer, so
// the stack figures do not depend on that mix. Starts and clips are the platform's shared state,
// so measuring belongs after the run and before the next reset. A level of -1000 means silence
// throughout, and decibels prints it as -inf.
constexpr double kFullScale = 32768;

// A second-order filter whose coefficients are already divided by a0. It remembers the last two
// inputs and outputs, so one instance serves one stream, fed in order from its first sample.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value moves first; the other way round, x2 and y2 would receive the new sample.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The floor keeps log10 finite for a zero mean square, or one that rounding in the running sum has
// left just below zero. Such a block comes out at about -300.7, under every gate.
double block_loudness(double mean_square) {
  return -0.691 + 10 * std::log10(std::max(mean_square, 1e-30));
}

std::string sound_name(int sound) {
  if (sound >= 0 && sound < kSoundEvents) return std::string(kSoundEventNames[sound]);
  return "sound" + std::to_string(sound);
}

struct Placed {
  int64_t sample = 0;
  int sound = 0;
};

// The sounds started at their offsets, alone in a fresh mixer, until the last one ends.
std::vector<int16_t> render_alone(const std::vector<Placed>& placed) {
  // The longest reach counts, not the last start: a 48000-sample clip at 0 and a 1000-sample clip
  // at 800 need 48000 samples.
  size_t length = 0;
  for (const Placed& p : placed) {
    length = std::max(length, static_cast<size_t>(p.sample) + script_sound_clip(p.sound).size());
  }
  std::vector<int16_t> out(length, 0);
  Mixer mixer;
  size_t at = 0;
  // Expects ascending offsets. The mixer is run up to each start before that sound is added, so
  // sounds with equal offsets begin on the same sample.
  for (const Placed& p : placed) {
    const auto until = static_cast<size_t>(p.sample);
    if (until > at) mixer.mix(out.data() + at, until - at);
    at = std::max(at, until);
    const std::vector<int16_t>& clip = script_sound_clip(p.sound);
    mixer.start(p.sound, clip.data(), clip.size(), false);
  }
  if (length > at) mixer.mix(out.data() + at, length - at);
  return out;
}

// The starts of sounds started more than once among `starts`.
std::vector<ScriptSound> repeated_starts(const std::vector<ScriptSound>& starts) {
  // Counting comes first so that the second pass can keep a sound's first start too: A, B, A gives
  // A, A, in the original order.
  std::map<int, int> counts;
  for (const ScriptSound& start : starts) ++counts[start.sound];
  std::vector<ScriptSound> repeated;
  for (const ScriptSound& start : starts) {
    if (counts[start.sound] > 1) repeated.push_back(start);
  }
  return repeated;
}

// The group must not be empty and must be in time order, since its first start becomes offset 0.
// `alone` is the loudest of the group's sounds when each is rendered once, to be compared with the
// peak of them together.
MixStack measure_stack(const std::vector<ScriptSound>& group) {
  MixStack stack;
  stack.time = group.front().time;
  stack.starts = static_cast<int>(group.size());
  std::vector<Placed> placed;
  std::map<int, int> counts;
  for (const ScriptSound& start : group) {
    placed.push_back({std::llround((start.time - stack.time) * kSoundRate), start.sound});
    ++counts[start.sound];
  }
  stack.peak = peak_dbfs(render_alone(placed));
  for (const auto& [sound, count] : counts) {
    if (!stack.sounds.empty()) stack.sounds += ", ";
    stack.sounds += sound_name(sound);
    if (count > 1) stack.sounds += " x" + std::to_string(count);
    stack.alone = std::max(stack.alone, peak_dbfs(render_alone({{0, sound}})));
  }
  return stack;
}

// The first sample is taken from the mixer, so start_step includes whatever the mixer does to a
// starting loop, while the other two steps come from the raw clip. An empty clip leaves all steps
// 0, as it has no front or back to read.
LoopSeam measure_seam(int sound) {
  LoopSeam seam;
  seam.sound = sound_name(sound);
  const std::vector<int16_t>& clip = script_sound_clip(sound);
  if (clip.empty()) return seam;
  Mixer mixer;
  mixer.start(sound, clip.data(), clip.size(), true);
  int16_t first = 0;
  mixer.mix(&first, 1);
  seam.start_step = std::abs(static_cast<int>(first));
  seam.wrap_step = std::abs(static_cast<int>(clip.front()) - clip.back());
  for (size_t i = 1; i < clip.size(); ++i)
    seam.inner_step = std::max(seam.inner_step, std::abs(static_cast<int>(clip[i]) - clip[i - 1]));
  return seam;
}

// The cut at -200 catches only the silence value: the quietest non-zero peak, one step of 32768,
// is about -90.3 dBFS.
std::string decibels(double value, const char* unit) {
  char text[64];
  if (value <= -200)
    std::snprintf(text, sizeof text, "-inf %s", unit);
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, unit);
  return text;
}

}  // namespace

double integrated_loudness(std::span<const int16_t> samples) {
  // The K-weighting at 48 kHz: a high shelf for the head's effect, then a high pass.
  Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
               0.73248077421585};
  Biquad high_pass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
  // The squares are kept because the running sum below must subtract each one again as it leaves
  // the block.
  std::vector<double> squares(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const double weighted = high_pass.run(shelf.run(samples[i] / kFullScale));
    squares[i] = weighted * weighted;
  }
  // Blocks of 400 ms every 100 ms, gated at -70 LUFS and then 10 LU below their own mean.
  constexpr size_t kBlock = kSoundRate * 4 / 10;
  constexpr size_t kStep = kSoundRate / 10;
  std::vector<double> blocks;
  double sum = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    sum += squares[i];
    if (i >= kBlock) sum -= squares[i - kBlock];
    // At 48 kHz a block is 19200 samples and a step 4800, so blocks end at samples 19199, 23999
    // and so on. Shorter input completes no block and is reported as silence.
    if (i + 1 >= kBlock && (i + 1 - kBlock) % kStep == 0) blocks.push_back(sum / kBlock);
  }
  // Averages the power of the blocks above the gate, not their decibels, and gives 0 when none
  // pass.
  auto gated_mean = [&](double gate) {
    double total = 0;
    size_t count = 0;
    for (const double block : blocks) {
      if (block_loudness(block) > gate) {
        total += block;
        ++count;
      }
    }
    return count > 0 ? total / static_cast<double>(count) : 0.0;
  };
  const double absolute = gated_mean(-70);
  if (absolute <= 0) return -1000;
  // A first mean of -23 sets the gate at -33; one of -65 would set it at -75, so the maximum holds
  // it at -70.
  return block_loudness(gated_mean(std::max(-70.0, block_loudness(absolute) - 10)));
}

double peak_dbfs(std::span<const int16_t> samples) {
  int peak = 0;
  // Widening to int first lets -32768 have a magnitude, 32768, which is exactly 0 dBFS.
  for (const int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak == 0 ? -1000 : 20 * std::log10(peak / kFullScale);
}

double dc_percent(std::span<const int16_t> samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (const int16_t s : samples) sum += s;
  return 100 * sum / static_cast<double>(samples.size()) / kFullScale;
}

// Walks flips and starts side by side, both in time order, and keeps the loudest result over all
// levels. Unlike the stacks in measure_mix, one stack here may hold several different sounds.
MixStack measure_first_frame_stack(const std::vector<MixFlip>& flips) {
  const std::vector<ScriptSound>& starts = script_sound_starts();
  MixStack loudest;
  size_t next_start = 0;
  int level = -1;
  double level_time = 0;
  // True means there is nothing to look for. It is cleared when the level changes, so each level
  // gives at most one stack.
  bool found = true;
  for (size_t f = 0; f < flips.size(); ++f) {
    if (flips[f].level != level) {
      level = flips[f].level;
      level_time = flips[f].time;
      found = false;
    }
    std::vector<ScriptSound> frame;
    // Starts are taken off the list even for frames skipped below; otherwise they would pile up
    // and be counted in a later frame.
    while (next_start < starts.size() && starts[next_start].time <= flips[f].time)
      frame.push_back(starts[next_start++]);
    // The window includes its end: a level first seen at 10.0 s is searched up to the flip at 12.0
    // s.
    if (found || level <= 0 || flips[f].time > level_time + 2) continue;
    const std::vector<ScriptSound> repeated = repeated_starts(frame);
    if (repeated.empty()) continue;
    found = true;
    const MixStack stack = measure_stack(repeated);
    if (stack.peak > loudest.peak) loudest = stack;
  }
  return loudest;
}

MixReport measure_mix(std::span<const int16_t> mix, const std::vector<MixFlip>& flips) {
  MixReport report;
  report.loudness = integrated_loudness(mix);
  report.peak = peak_dbfs(mix);
  report.dc = dc_percent(mix);
  for (int sound = 0; sound < kSoundSlots; ++sound) {
    const double dc = dc_percent(script_sound_clip(sound));
    // Sizes are compared but the sign is kept, so -0.4 replaces 0.3. If no clip has an offset, the
    // name stays empty.
    if (std::abs(dc) > std::abs(report.worst_dc)) {
      report.worst_dc = dc;
      report.worst_dc_sound = sound_name(sound);
    }
  }

  const std::vector<ScriptSound>& starts = script_sound_starts();
  std::vector<bool> looped(kSoundSlots, false);
  for (size_t first = 0; first < starts.size();) {
    // The millisecond runs from the group's first start, not from the previous one: starts at 0,
    // 0.0008 and 0.0016 s make a group of two and then a new group.
    size_t end = first + 1;
    while (end < starts.size() && starts[end].time - starts[first].time <= 0.001) ++end;
    std::map<int, std::vector<ScriptSound>> by_sound;
    for (size_t i = first; i < end; ++i) {
      const int sound = starts[i].sound;
      by_sound[sound].push_back(starts[i]);
      // The range check guards the index into `looped`, which has one entry per slot.
      if (starts[i].loop && sound >= 0 && sound < kSoundSlots) looped[sound] = true;
    }
    for (const auto& [sound, group] : by_sound) {
      if (group.size() < 2) continue;
      const MixStack stack = measure_stack(group);
      // The comparison is strict, so the earlier of two equal stacks stays, and a silent one never
      // replaces the default with its zero starts.
      if (stack.peak > report.loudest_stack.peak) report.loudest_stack = stack;
    }
    first = end;
  }
  report.first_frame_stack = measure_first_frame_stack(flips);
  for (int sound = 0; sound < kSoundSlots; ++sound) {
    if (looped[sound]) report.seams.push_back(measure_seam(sound));
  }
  return report;
}

std::string describe_mix_report(const MixReport& report) {
  char line[256];
  std::string text;
  text += "loudness           " + decibels(report.loudness, "LUFS") + "\n";
  text += "peak               " + decibels(report.peak, "dBFS") + "\n";
  std::snprintf(line, sizeof line,
                "dc                 %.3f %% (the most of one sound: %s %.3f %%)\n", report.dc,
                report.worst_dc_sound.empty() ? "none" : report.worst_dc_sound.c_str(),
                report.worst_dc);
  text += line;
  auto describe_stack = [&](const char* label, const MixStack& stack) {
    // Zero starts marks a stack that was never filled in, so its time and levels mean nothing.
    if (stack.starts == 0) {
      text += std::string(label) + "none: no sound starts twice in one frame\n";
      return;
    }
    std::snprintf(line, sizeof line, "%s%s: %d starts at %.3f s (%s), one alone %s\n", label,
                  decibels(stack.peak, "dBFS").c_str(), stack.starts, stack.time,
                  stack.sounds.c_str(), decibels(stack.alone, "dBFS").c_str());
    text += line;
  };
  describe_stack("first-frame stack  ", report.first_frame_stack);
  describe_stack("any-frame stack    ", report.loudest_stack);
  if (report.seams.empty()) text += "seam               none: no sound looped\n";
  for (const LoopSeam& seam : report.seams) {
    std::snprintf(line, sizeof line,
                  "seam               %s: start step %d LSB, wrap step %d LSB (inside the loop "
                  "up to %d LSB)\n",
                  seam.sound.c_str(), seam.start_step, seam.wrap_step, seam.inner_step);
    text += line;
  }
  return text;
}
