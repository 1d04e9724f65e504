// The game's synthesizer: the text form of a sound effect (layers of a waveform or noise, each
// with its pitch and sweep, envelope, vibrato and arpeggio), its parser and its renderer. The
// asset compiler renders the effects with it at build time; a platform can render them, or a
// sequencer's notes, at run time with the very same arithmetic, so a source always sounds the
// same wherever it is played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Samples a second of everything the synthesizer renders: the mixer's rate.
inline constexpr int kSynthRate = 48000;
// The longest sound a source may describe, in seconds.
inline constexpr double kMaxSynthSeconds = 10;

enum class Wave { kSine, kSquare, kTriangle, kSaw, kNoise };

// One voice's settings: a layer of a sound effect, or the instrument of a note.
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

// Reads and checks one source file. On a fault returns false, leaves `sound` as it was and
// sets `error` to "PATH:LINE: what is wrong".
bool parse_sound_source(const std::string& path, const std::string& text, SoundSource& sound,
                        std::string& error);

// The sound's samples: mono 16-bit at kSynthRate. The same source always gives the same samples.
std::vector<int16_t> render_sound(const SoundSource& sound);

// One voice being rendered, a few samples at a time: what a sequencer plays a note with. It
// holds a pointer to its layer, which must outlive it; rendering never allocates, so it may run
// in an audio callback.
struct SynthVoice {
  const SoundLayer* layer = nullptr;
  double gain = 0;
  size_t position = 0;  // samples rendered
  size_t length = 0;    // samples in all
  double seconds = 0;   // the length in seconds, which the sweep and the release run over
  double smoothing = 1;
  uint32_t noise = 0;
  double held_noise = 0;
  double phase = 0;
  double filtered = 0;
  double last_level = 0;  // the DC blocker's input and output a sample ago
  double blocked = 0;
};

// A voice of `layer` lasting `length` samples at `gain` (the sound's volume; the layer's own
// volume applies on top). The layer's start and length are the caller's to honour: the voice
// begins at once and its envelope releases at the end of `length`.
SynthVoice start_voice(const SoundLayer& layer, double gain, size_t length);

// Adds the voice's next samples into `mix`, full scale being 1, and returns how many it added:
// fewer than mix.size() only when the voice reaches its end.
size_t add_voice(SynthVoice& voice, std::span<double> mix);

inline bool voice_finished(const SynthVoice& voice) {
  return voice.position >= voice.length;
}

// A level of the mix (full scale 1) as a 16-bit sample, clipped and rounded.
int16_t to_sample(double level);
