// Parsing and rendering sound sources. Every fault names the file and line, because the
// person who meets it is editing that file by hand; rendering is plain arithmetic with its own
// noise generator, so a source always gives the same samples on every machine.
#include "platform/internal/synth.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <sstream>

#include "platform/internal/oscillator.h"
#include "platform/internal/synth_words.h"
#include "platform/internal/wav.h"

// The sounds it renders are played as they are, with no conversion on the way.
static_assert(kSynthRate == kSoundRate);

namespace {

constexpr double kRate = kSynthRate;
constexpr double kMaxDuration = kMaxSynthSeconds;
// The DC blocker's pole: a high pass at 20 Hz, below anything the sounds mean to play.
const double kDcKeep = std::exp(-2 * std::numbers::pi * 20 / kRate);

std::string where(const std::string& path, int line) {
  return path + ":" + std::to_string(line) + ": ";
}

// One keyword line of a layer; returns what is wrong, or "".
std::string read_layer_line(const std::string& word, std::istringstream& rest, SoundLayer& layer) {
  if (word == "wave") {
    std::string name;
    if (!(rest >> name) || !read_wave(name, layer.wave))
      return "wave must be sine, square, triangle, saw or noise";
    return "";
  }
  if (word == "pitch") {
    // The lower bound of 1 Hz matters beyond taste: pitch_at divides by pitch_from and raises the
    // ratio to a power, which a zero or negative pitch would break.
    if (!(rest >> layer.pitch_from) || !(layer.pitch_from >= 1 && layer.pitch_from <= 24000))
      return "pitch takes a frequency of 1 to 24000 Hz, and optionally '-> END'";
    // Without an arrow both ends are equal, so the ratio in pitch_at is 1 and the pitch stays
    // level.
    layer.pitch_to = layer.pitch_from;
    std::string arrow;
    if (rest >> arrow) {
      if (arrow != "->" || !read_numbers(rest, {&layer.pitch_to}, 1, 24000))
        return "pitch takes a frequency of 1 to 24000 Hz, and optionally '-> END'";
    }
    return "";
  }
  if (word == "arpeggio") {
    if (!(rest >> layer.arpeggio_step) || !(layer.arpeggio_step > 0 && layer.arpeggio_step <= 10))
      return "arpeggio takes a note length in seconds and semitone steps";
    layer.arpeggio.clear();
    double semitones = 0;
    // A word that is not a number ends this loop just as the end of the line does. With steps "0 4
    // ? 7" it stops at "?" short of the end, and the check after the loop refuses the line.
    while (rest >> semitones) {
      if (!(semitones >= -48 && semitones <= 48)) return "arpeggio steps lie within 48 semitones";
      layer.arpeggio.push_back(semitones);
    }
    if (!rest.eof() || layer.arpeggio.empty()) return "arpeggio needs at least one semitone step";
    return "";
  }
  // A true result means the word was dealt with there, and `why` is the answer even when empty;
  // otherwise the words below are tried.
  if (std::string why; read_voice_setting(word, rest, layer, why)) return why;
  if (word == "start") {
    return read_numbers(rest, {&layer.start}, 0, kMaxDuration) ? "" : "start takes seconds";
  }
  if (word == "length") {
    return read_numbers(rest, {&layer.length}, 0, kMaxDuration) ? "" : "length takes seconds";
  }
  return "unknown keyword '" + word + "'";
}

// The glide covers equal ratios in equal times: from 400 to 100 Hz, the halfway point is 400 *
// 0.25^0.5 = 200 Hz. The arpeggio then shifts that by semitones, 12 doubling it, and vibrato is
// applied to the result. `length` must be above 0.
double pitch_at(const SoundLayer& layer, double t, double length) {
  double pitch = layer.pitch_from * std::pow(layer.pitch_to / layer.pitch_from, t / length);
  if (!layer.arpeggio.empty()) {
    const size_t note = arpeggio_note(t, layer.arpeggio_step, layer.arpeggio.size());
    pitch *= std::pow(2.0, layer.arpeggio[note] / 12);
  }
  return with_vibrato(pitch, layer.vibrato_rate, layer.vibrato_depth, t);
}

}  // namespace

// Leaves `wave` untouched when the word is unknown.
bool read_wave(const std::string& word, Wave& wave) {
  if (word == "sine")
    wave = Wave::kSine;
  else if (word == "square")
    wave = Wave::kSquare;
  else if (word == "triangle")
    wave = Wave::kTriangle;
  else if (word == "saw")
    wave = Wave::kSaw;
  else if (word == "noise")
    wave = Wave::kNoise;
  else
    return false;
  return true;
}

// Everything is gathered in `parsed` and moved out only at the end, so a failed parse sets `error`
// and leaves the caller's `sound` as it was.
bool parse_sound_source(const std::string& path, const std::string& text, SoundSource& sound,
                        std::string& error) {
  SoundSource parsed;
  parsed.path = path;
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  bool volume_seen = false;
  while (std::getline(lines, raw)) {
    ++number;
    // With no '#', find gives npos and substr keeps the whole line.
    raw = raw.substr(0, raw.find('#'));
    std::istringstream rest(raw);
    std::string word;
    if (!(rest >> word)) continue;
    const std::string at = where(path, number);
    if (word == "duration") {
      if (!read_numbers(rest, {&parsed.duration}, 0.001, kMaxDuration)) {
        error = at + "duration takes 0.001 to 10 seconds";
        return false;
      }
    } else if (word == "layer") {
      // Later layer keywords apply to this entry, through layers.back(), until another `layer`
      // line.
      parsed.layers.emplace_back();
    } else if (word == "volume" && parsed.layers.empty()) {
      // Before the first layer this is the level of the whole sound; after it, `volume` goes to
      // read_layer_line instead.
      if (!read_numbers(rest, {&parsed.volume}, 0, 1)) {
        error = at + "volume takes a level of 0 to 1";
        return false;
      }
      volume_seen = true;
    } else {
      if (parsed.layers.empty()) {
        error = at + "'" + word + "' belongs to a layer: begin one with 'layer'";
        return false;
      }
      const std::string why = read_layer_line(word, rest, parsed.layers.back());
      if (!why.empty()) {
        error = at + why;
        return false;
      }
    }
  }
  if (parsed.duration <= 0 || parsed.layers.empty() || !volume_seen) {
    error = where(path, number) + "a sound needs a duration, a volume and at least one layer";
    return false;
  }
  sound = std::move(parsed);
  error.clear();
  return true;
}

// The voice keeps a pointer to `layer`, which must therefore stay alive and in place as long as
// the voice plays. `length` is in samples.
SynthVoice start_voice(const SoundLayer& layer, double gain, size_t length) {
  SynthVoice voice;
  voice.layer = &layer;
  voice.gain = gain;
  voice.length = length;
  voice.seconds = static_cast<double>(length) / kRate;
  voice.smoothing = lowpass_smoothing(layer.lowpass);
  voice.noise = kNoiseSeed;
  // Drawn now because add_voice reads the held value for its first sample before advance_phase has
  // run.
  voice.held_noise = next_noise(voice.noise);
  return voice;
}

// Adds to what `mix` already holds and carries on from voice.position, so a voice can be played in
// blocks: a length of 1000 with blocks of 400 gives 400, 400, 200, then 0.
size_t add_voice(SynthVoice& voice, std::span<double> mix) {
  if (voice.layer == nullptr) return 0;
  const SoundLayer& layer = *voice.layer;
  // The inner min keeps the unsigned subtraction from wrapping if the position is past the length.
  const size_t count = std::min(mix.size(), voice.length - std::min(voice.position, voice.length));
  for (size_t i = 0; i < count; ++i, ++voice.position) {
    const double t = static_cast<double>(voice.position) / kRate;
    // The share of a cycle that one sample covers.
    const double step = pitch_at(layer, t, voice.seconds) / kRate;
    const double raw = wave_at(layer.wave, voice.phase, step, layer.duty, voice.held_noise);
    // One-pole low pass: with a smoothing of 0.25 and a steady input of 1, it goes 0, 0.25,
    // 0.4375.
    voice.filtered += voice.smoothing * (raw - voice.filtered);
    const double level = voice.filtered * envelope_at(layer.attack, layer.decay, layer.sustain,
                                                      layer.release, t, voice.seconds);
    // A gentle high pass takes out what offset the envelope and the filter leave.
    voice.blocked = level - voice.last_level + kDcKeep * voice.blocked;
    // Stored only after the high pass has used the previous level; a constant level then differs
    // by 0 and its offset dies away.
    voice.last_level = level;
    mix[i] += voice.blocked * layer.volume * voice.gain;
    advance_phase(voice.phase, step, voice.noise, voice.held_noise);
  }
  return count;
}

// Clamping comes before the cast, so a loud mix flattens instead of wrapping: 1.7 gives 32767, and
// -1 gives -32767.
int16_t to_sample(double level) {
  return static_cast<int16_t>(std::lround(std::clamp(level, -1.0, 1.0) * 32767));
}

// Layers are summed as doubles and limited only in to_sample, so a passing sum above 1 is
// harmless: 0.8 + 0.6 - 0.5 still ends at 0.9.
std::vector<int16_t> render_sound(const SoundSource& sound) {
  std::vector<double> mix(static_cast<size_t>(std::llround(sound.duration * kRate)), 0.0);
  for (const SoundLayer& layer : sound.layers) {
    const auto first = static_cast<size_t>(std::llround(layer.start * kRate));
    // Also keeps the subtraction below from wrapping.
    if (first >= mix.size()) continue;
    size_t count = mix.size() - first;
    // A length of 0 runs to the end of the sound, and a longer one is cut there: in a 2 second
    // sound, a layer starting at 1.5 with length 1 gets 0.5 seconds, and its glide and envelope
    // are fitted to that.
    if (layer.length > 0)
      count = std::min(count, static_cast<size_t>(std::llround(layer.length * kRate)));
    SynthVoice voice = start_voice(layer, sound.volume, count);
    add_voice(voice, std::span<double>(mix).subspan(first, count));
  }
  std::vector<int16_t> samples(mix.size());
  std::transform(mix.begin(), mix.end(), samples.begin(), to_sample);
  return samples;
}
