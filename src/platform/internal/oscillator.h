// The synthesizer's oscillator, one sample at a time: the waveforms with their band-limited
// steps, the noise generator, the envelope's shape, the vibrato and arpeggio on a pitch, and the
// one-pole low pass. The effects' renderer and the music's sequencer both sound their voices
// with these, so a square or an envelope is the same in a sound effect and in a tune. They are
// inline because the sequencer calls them for every sample inside the audio callback.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "platform/internal/synth.h"

// The correction that rounds off a jump of 2 at phase 0 for a wave whose phase moves `step` a
// sample (a polynomial band-limited step): the jump is spread over the samples either side of
// it, so the harmonics above the rate's half no longer fold back as audible whistles.
inline double smoothed_jump(double phase, double step) {
  if (step <= 0) return 0;
  if (phase < step) {
    const double x = phase / step;
    return x + x - x * x - 1;
  }
  if (phase > 1 - step) {
    const double x = (phase - 1) / step;
    return x * x + x + x + 1;
  }
  return 0;
}

inline double wrapped(double phase) {
  return phase - std::floor(phase);
}

// The waveform's level at `phase` (0 to 1, a cycle) for a phase that moves `step` a sample; the
// noise holds `held_noise` for its cycle. Every wave but the noise starts at a zero crossing, so
// a sound (or a loop, or a note without an attack) opens without a click, and the square has its
// own mean taken away, so a narrow pulse puts no offset into the mix.
inline double wave_at(Wave wave, double phase, double step, double duty, double held_noise) {
  switch (wave) {
    case Wave::kSine:
      return std::sin(2 * std::numbers::pi * phase);
    case Wave::kSquare: {
      const double naive = phase < duty ? 1 : -1;
      return naive + smoothed_jump(phase, step) - smoothed_jump(wrapped(phase - duty), step) -
             (2 * duty - 1);
    }
    case Wave::kTriangle: {
      const double shifted = wrapped(phase + 0.25);
      return shifted < 0.5 ? 4 * shifted - 1 : 3 - 4 * shifted;
    }
    case Wave::kSaw: {
      const double shifted = wrapped(phase + 0.5);
      return 2 * shifted - 1 - smoothed_jump(shifted, step);
    }
    case Wave::kNoise:
      return held_noise;
  }
  return 0;
}

// The noise's own small generator, so it is the same on every machine: a voice starts from the
// seed and draws its first value at once, then a new one each cycle. Values lie in [-1, 1).
inline constexpr uint32_t kNoiseSeed = 0x2545F491u;
inline double next_noise(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<double>(state >> 8) / 8388608.0 - 1;
}

// Moves a voice's phase on by a sample's `step`; at each new cycle the noise draws its next value.
inline void advance_phase(double& phase, double step, uint32_t& noise, double& held_noise) {
  phase += step;
  if (phase >= 1) {
    phase -= std::floor(phase);
    held_noise = next_noise(noise);
  }
}

// The envelope's level t seconds into a voice `length` seconds long: a linear attack to full
// level, a linear decay to the sustain level, and a release that reaches silence at the end.
inline double envelope_at(double attack, double decay, double sustain, double release, double t,
                          double length) {
  double level = 1;
  if (t < attack) {
    level = t / attack;
  } else if (t < attack + decay) {
    level = 1 - (1 - sustain) * (t - attack) / decay;
  } else {
    level = sustain;
  }
  const double left = length - t;
  if (release > 0 && left < release) level *= std::max(0.0, left / release);
  return level;
}

// Which of an arpeggio's `count` notes, each `step` seconds long, sounds t seconds in.
// A source may give a step far shorter than a sample: the count of steps is then beyond what
// an integer holds, and the first note stands rather than the cast going out of range.
inline size_t arpeggio_note(double t, double step, size_t count) {
  const double steps = t / step;
  if (!(steps >= 0 && steps < 0x1p53)) return 0;
  return static_cast<size_t>(steps) % count;
}

// `pitch` swung by a vibrato of `depth` (a fraction of the pitch) at `rate` Hz, t seconds in.
inline double with_vibrato(double pitch, double rate, double depth, double t) {
  if (depth <= 0) return pitch;
  return pitch * (1 + depth * std::sin(2 * std::numbers::pi * rate * t));
}

// The share of the way a one-pole low pass at `hz` moves toward its input each sample: 1 (no
// filtering) for 0 Hz.
inline double lowpass_smoothing(double hz) {
  return hz > 0 ? 1 - std::exp(-2 * std::numbers::pi * hz / kSynthRate) : 1;
}
