// The sequencer: each voice starts its notes at their exact samples and sounds them with its
// instrument, and a track that loops goes back to its loop step with every voice in the same
// state as the first time through, so the seam is inaudible and the second pass equals the
// first. The pitch is worked out every few samples, the waveform every sample; the square and
// the saw are band-limited (PolyBLEP) and the square has its duty's offset taken out.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/internal/music.h"
#include "platform/internal/wav.h"

namespace {

constexpr double kRate = kSoundRate;
// Samples between two workings-out of a voice's pitch: fine enough for a vibrato or a glide.
constexpr uint64_t kPitchPeriod = 32;

// The correction at a jump of a band-limited step, t the phase after it and dt a sample's phase.
double poly_blep(double t, double dt) {
  if (t < dt) {
    const double x = t / dt;
    return x + x - x * x - 1;
  }
  if (t > 1 - dt) {
    const double x = (t - 1) / dt;
    return x * x + x + x + 1;
  }
  return 0;
}

double note_pitch(const MusicInstrument& instrument, int key, double t) {
  double semitones = key - 69;
  if (!instrument.arpeggio.empty()) {
    const auto at = static_cast<size_t>(t / instrument.arpeggio_step) % instrument.arpeggio.size();
    semitones += instrument.arpeggio[at];
  }
  if (instrument.glide_time > 0 && t < instrument.glide_time) {
    semitones += instrument.glide * (1 - t / instrument.glide_time);
  } else if (instrument.glide != 0 && instrument.glide_time <= 0) {
    semitones += instrument.glide;
  }
  double pitch = 440 * std::exp2(semitones / 12);
  if (instrument.vibrato_depth > 0) {
    pitch *=
        1 + instrument.vibrato_depth * std::sin(2 * std::numbers::pi * instrument.vibrato_rate * t);
  }
  return std::min(pitch, kRate / 2);
}

// The envelope's level t seconds into a note `length` seconds long; its release ends with it.
double note_level(const MusicInstrument& instrument, double t, double length) {
  double level = instrument.sustain;
  if (t < instrument.attack) {
    level = t / instrument.attack;
  } else if (t < instrument.attack + instrument.decay) {
    level = 1 - (1 - instrument.sustain) * (t - instrument.attack) / instrument.decay;
  }
  const double left = length - t;
  if (instrument.release > 0 && left < instrument.release)
    level *= std::max(0.0, left / instrument.release);
  return level;
}

}  // namespace

void TrackPlayer::start(const MusicTrack* track, uint32_t fade_samples) {
  track_ = track;
  sample_ = 0;
  gain_ = fade_samples == 0 ? 1.0f : 0.0f;
  gain_step_ = fade_samples == 0 ? 0.0f : 1.0f / static_cast<float>(fade_samples);
  restart_voices(false);
}

void TrackPlayer::fade_out(uint32_t fade_samples) {
  gain_step_ = -1.0f / static_cast<float>(std::max<uint32_t>(fade_samples, 1));
}

void TrackPlayer::restart_voices(bool from_loop) {
  for (size_t v = 0; v < voices_.size(); ++v) {
    voices_[v] = Voice{};
    if (from_loop && track_ != nullptr && v < track_->loop_notes.size())
      voices_[v].next = track_->loop_notes[v];
  }
}

float TrackPlayer::sound_voice(Voice& voice) {
  const MusicNote& note = *voice.note;
  const MusicInstrument& instrument = track_->instruments[static_cast<size_t>(note.instrument)];
  const uint64_t into = sample_ - note.first_sample;
  const double t = static_cast<double>(into) / kRate;
  if (into % kPitchPeriod == 0) voice.increment = note_pitch(instrument, note.key, t) / kRate;
  const double dt = voice.increment;
  const double phase = voice.phase;
  double value = 0;
  switch (instrument.wave) {
    case Wave::kSine:
      value = std::sin(2 * std::numbers::pi * phase);
      break;
    case Wave::kSquare: {
      const double duty = instrument.duty;
      value = (phase < duty ? 1.0 : -1.0) - (2 * duty - 1);
      double falling = phase - duty;
      if (falling < 0) falling += 1;
      value += poly_blep(phase, dt) - poly_blep(falling, dt);
      break;
    }
    case Wave::kTriangle:
      value = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
      break;
    case Wave::kSaw:
      value = 2 * phase - 1 - poly_blep(phase, dt);
      break;
    case Wave::kNoise:
      value = voice.held_noise;
      break;
  }
  voice.phase += dt;
  if (voice.phase >= 1) {
    voice.phase -= std::floor(voice.phase);
    voice.noise = voice.noise * 1664525u + 1013904223u;
    voice.held_noise = static_cast<float>(voice.noise >> 8) / 8388608.0f - 1.0f;
  }
  if (instrument.lowpass > 0) {
    const double smoothing = 1 - std::exp(-2 * std::numbers::pi * instrument.lowpass / kRate);
    voice.filtered += static_cast<float>(smoothing * (value - voice.filtered));
    value = voice.filtered;
  }
  const double length = static_cast<double>(note.end_sample - note.first_sample) / kRate;
  return static_cast<float>(value * note_level(instrument, t, length) * instrument.volume);
}

void TrackPlayer::mix(float* out, size_t frames) {
  for (size_t i = 0; i < frames && track_ != nullptr; ++i) {
    if (sample_ >= track_->length_samples) {
      if (!track_->loops) {
        track_ = nullptr;
        break;
      }
      sample_ = track_->loop_sample;
      restart_voices(true);
    }
    float sum = 0;
    for (size_t v = 0; v < track_->voices.size(); ++v) {
      Voice& voice = voices_[v];
      const std::vector<MusicNote>& notes = track_->voices[v];
      if (voice.note != nullptr && sample_ >= voice.note->end_sample) voice.note = nullptr;
      // Every note starts from the same oscillator state, so a drum hit sounds the same each
      // time and a loop's second pass is its first again.
      if (voice.next < notes.size() && notes[voice.next].first_sample <= sample_) {
        const size_t next = voice.next + 1;
        voice = Voice{};
        voice.next = next;
        voice.note = &notes[next - 1];
        // A triangle starts at its zero crossing, like a sine, so a note without an attack
        // (a drum) starts without a step.
        if (track_->instruments[static_cast<size_t>(voice.note->instrument)].wave ==
            Wave::kTriangle)
          voice.phase = 0.25;
      }
      if (voice.note != nullptr) sum += sound_voice(voice);
    }
    out[i] += sum * track_->volume * gain_ * 32767.0f;
    ++sample_;
    gain_ = std::clamp(gain_ + gain_step_, 0.0f, 1.0f);
    if (gain_ <= 0 && gain_step_ < 0) track_ = nullptr;
  }
}

void MusicPlayer::play(const MusicTrack* track) {
  TrackPlayer& playing = players_[static_cast<size_t>(current_)];
  if (track != nullptr && playing.track() == track && !playing.fading_out()) return;
  if (playing.active()) playing.fade_out(kFadeOutSamples);
  if (track == nullptr) return;
  // The new track takes a silent player, or else the one that has faded furthest.
  int chosen = -1;
  for (int p = 0; p < kPlayers; ++p) {
    if (p == current_) continue;
    const TrackPlayer& player = players_[static_cast<size_t>(p)];
    if (chosen < 0 || !player.active() ||
        (players_[static_cast<size_t>(chosen)].active() &&
         player.gain() < players_[static_cast<size_t>(chosen)].gain()))
      chosen = p;
  }
  current_ = chosen;
  players_[static_cast<size_t>(current_)].start(track, kFadeInSamples);
}

void MusicPlayer::mix(float* out, size_t frames) {
  for (TrackPlayer& player : players_) {
    if (player.active()) player.mix(out, frames);
  }
}

const MusicTrack* MusicPlayer::track() const {
  return players_[static_cast<size_t>(current_)].track();
}
