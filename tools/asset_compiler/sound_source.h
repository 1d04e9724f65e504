// The text form of a sound effect: one or more layers of a waveform or noise, each with its
// pitch and sweep, envelope, vibrato and arpeggio, so the game's sounds are made, reviewed and
// modded in a text editor like its art.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Wave { kSine, kSquare, kTriangle, kSaw, kNoise };

struct SoundLayer {
  Wave wave = Wave::kSine;
  double start = 0;              // seconds into the sound where the layer begins
  double length = 0;             // seconds; 0 runs to the sound's end
  double volume = 1;             // of the sound's volume
  double pitch_from = 440;       // Hz; for noise the rate new random values are drawn at
  double pitch_to = 440;         // reached at the layer's end along an exponential sweep
  double attack = 0.002;         // seconds
  double decay = 0;              // seconds from full level down to the sustain level
  double sustain = 1;            // level held after the decay
  double release = 0.01;         // seconds of fade at the layer's end
  double vibrato_rate = 0;       // Hz
  double vibrato_depth = 0;      // fraction of the pitch
  double duty = 0.5;             // of a square wave
  double lowpass = 0;            // Hz; 0 for none
  double arpeggio_step = 0;      // seconds a note
  std::vector<double> arpeggio;  // semitones above the pitch, in turn
};

struct SoundSource {
  std::string path;
  double duration = 0;  // seconds
  double volume = 0.5;  // of full scale
  std::vector<SoundLayer> layers;
};

// Reads and checks one source file. On a fault returns false with `error` set to
// "PATH:LINE: what is wrong".
bool parse_sound_source(const std::string& path, const std::string& text, SoundSource& sound,
                        std::string& error);

// The sound's samples: mono 16-bit at 48 kHz. The same source always gives the same samples.
std::vector<int16_t> synthesize_sound(const SoundSource& sound);
