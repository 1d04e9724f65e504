// Measures of a rendered sound mix, so a change to the sounds or the mixer is judged by numbers
// as well as by ear: the integrated loudness (ITU-R BS.1770, K-weighted and gated), the peak,
// the DC offset, the loudest stack of one effect started many times in one frame, and the step at
// every loop's seams.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/script/script_platform.h"

// Integrated loudness in LUFS of mono samples at 48 kHz; -70 or below means silence.
double integrated_loudness(std::span<const int16_t> samples);
// The largest sample's level in dBFS (full scale 32768); -inf for silence.
double peak_dbfs(std::span<const int16_t> samples);
// The mean sample as a percentage of full scale.
double dc_percent(std::span<const int16_t> samples);

struct MixStack {
  double time = 0;  // virtual seconds of its first start
  int starts = 0;
  std::string sounds;    // "alien_shot x7"
  double peak = -1000;   // dBFS of the stack rendered alone
  double alone = -1000;  // dBFS of one of its starts rendered alone
};

struct LoopSeam {
  std::string sound;
  int start_step = 0;  // LSB from silence to the loop's first sample
  int wrap_step = 0;   // LSB from the loop's last sample to its first, as it comes round
  int inner_step = 0;  // the largest step between two samples inside the loop, for scale
};

// A page flip of the run: its virtual time and the level the game was on.
struct MixFlip {
  double time = 0;
  int level = 0;
};

struct MixReport {
  double loudness = -1000;
  double peak = -1000;
  double dc = 0;
  std::string worst_dc_sound;  // the effect with the largest DC of its own
  double worst_dc = 0;
  // The loudest stack in the first frame of a level that starts a sound more than once (the
  // aliens' opening volley), and the loudest in any frame; starts == 0 when there is none.
  MixStack first_frame_stack;
  MixStack loudest_stack;
  std::vector<LoopSeam> seams;
};

// Measures `mix`, rendered from the starts recorded since the scripted platform's reset and
// the clips it loaded. A sound started more than once in one frame (starts within a
// millisecond) is a stack, rendered alone through a fresh mixer; every looped sound's first
// sample is taken from the mixer and its wrap from the clip. A level's first frame is the first
// within two seconds of the level's start that starts a sound more than once; the sounds started
// more than once in it are rendered together.
// `flips` are the run's page flips in order, which tell where each level's first frames are.
MixReport measure_mix(std::span<const int16_t> mix, const std::vector<MixFlip>& flips);

// The report as lines for a person.
std::string describe_mix_report(const MixReport& report);
