// The sequencer: each voice starts its notes at their exact samples and sounds them with its
// instrument, and a track that loops goes back to its loop step with every voice in the same
// state as the first time through, so the seam is inaudible and the second pass equals the
// first. The pitch is worked out every few samples, the waveform every sample, with the
// synthesizer's own oscillator (its waveforms, band-limited steps, noise and envelope), so an
// instrument sounds as an effect's layer with the same settings does.
#include <algorithm>
#include <cmath>

#include "platform/internal/music.h"
#include "platform/internal/oscillator.h"
#include "platform/internal/wav.h"

namespace {

constexpr double kRate = kSoundRate;
// Samples between two workings-out of a voice's pitch: fine enough for a vibrato or a glide.
constexpr uint64_t kPitchPeriod = 32;

double note_pitch(const MusicInstrument& instrument, int key, double t) {
  double semitones = key - 69;
  if (!instrument.arpeggio.empty()) {
    semitones +=
        instrument.arpeggio[arpeggio_note(t, instrument.arpeggio_step, instrument.arpeggio.size())];
  }
  if (instrument.glide_time > 0 && t < instrument.glide_time) {
    semitones += instrument.glide * (1 - t / instrument.glide_time);
  } else if (instrument.glide != 0 && instrument.glide_time <= 0) {
    semitones += instrument.glide;
  }
  const double pitch = with_vibrato(440 * std::exp2(semitones / 12), instrument.vibrato_rate,
                                    instrument.vibrato_depth, t);
  return std::min(pitch, kRate / 2);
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
  double value =
      wave_at(instrument.wave, voice.phase, voice.increment, instrument.duty, voice.held_noise);
  advance_phase(voice.phase, voice.increment, voice.noise, voice.held_noise);
  if (instrument.lowpass > 0) {
    voice.filtered += static_cast<float>(voice.smoothing * (value - voice.filtered));
    value = voice.filtered;
  }
  const double length = static_cast<double>(note.end_sample - note.first_sample) / kRate;
  const double level = envelope_at(instrument.attack, instrument.decay, instrument.sustain,
                                   instrument.release, t, length);
  return static_cast<float>(value * level * instrument.volume);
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
      // Every note starts from the same oscillator state, as an effect's layer does (its noise
      // drawn, every other wave at a zero crossing), so a drum hit sounds the same each time and
      // a loop's second pass is its first again.
      if (voice.next < notes.size() && notes[voice.next].first_sample <= sample_) {
        const size_t next = voice.next + 1;
        voice = Voice{};
        voice.next = next;
        voice.note = &notes[next - 1];
        const MusicInstrument& instrument =
            track_->instruments[static_cast<size_t>(voice.note->instrument)];
        voice.held_noise = next_noise(voice.noise);
        voice.smoothing = lowpass_smoothing(instrument.lowpass);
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
