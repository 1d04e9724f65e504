// The mixer's voices: taken free first and oldest when none is free, summed in floating point
// and held under a ceiling by a limiter, so many sounds at once grow loud but never clip. A
// voice that is cut fades out rather than clicking off, and the starts of one sound in one
// frame merge rather than stack.
#include "platform/internal/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

// A merged start's gain is reached over this many samples, a ramp too short to hear as a swell.
constexpr double kGainStep = 1.0 / 64;
// The limiter's follower: within a millisecond on the way up, a tenth of a second down.
const double kLimitAttack = 1 - std::exp(-1.0 / 48.0);
const double kLimitRelease = 1 - std::exp(-1.0 / 4800.0);
// The music's ducking follows the effects' level within 5 ms on the way up and a quarter of a
// second down, and takes the music down by up to half (6 dB) under effects at half scale.
const double kDuckAttack = 1 - std::exp(-1.0 / 240.0);
const double kDuckRelease = 1 - std::exp(-1.0 / 12000.0);
constexpr double kDuckDepth = 0.5;
constexpr double kDuckFull = 16384;
// How far a loop's opening is searched for a zero crossing: 10 ms.
constexpr uint32_t kZeroSearch = 480;

// The first sample of `samples` at or next to a zero crossing within the search, else 0.
uint32_t first_zero_crossing(const int16_t* samples, uint32_t length) {
  if (samples[0] == 0) return 0;
  const uint32_t end = std::min(length, kZeroSearch);
  for (uint32_t i = 1; i < end; ++i) {
    if (samples[i] == 0) return i;
    if ((samples[i] < 0) != (samples[i - 1] < 0))
      return std::abs(samples[i]) < std::abs(samples[i - 1]) ? i : i - 1;
  }
  return 0;
}

}  // namespace

double Mixer::merged_gain(int starts) {
  return 1 + 0.3 * (1 - 1.0 / std::max(starts, 1));
}

// Mixes up to kVoices sounds into one output stream. A voice is free exactly when its samples
// pointer is null: start fills one in, and mix draws one sample per frame from each busy voice
// through next_sample, which frees it at the end of the sound or fade. release only sets a
// countdown that next_sample works off, so a fade advances only while mix runs. Nothing here
// locks, so callers on different threads must keep their calls apart.
Mixer::Voice* Mixer::free_or_oldest_voice() {
  Voice* oldest = &voices_[0];
  for (Voice& voice : voices_) {
    if (voice.samples == nullptr) return &voice;
    if (voice.order < oldest->order) oldest = &voice;
  }
  return oldest;
}

bool Mixer::merge_start(int sound) {
  for (Voice& voice : voices_) {
    if (voice.samples != nullptr && voice.sound == sound && !voice.loop &&
        voice.started < kMergeSamples) {
      voice.target_gain = merged_gain(++voice.merged);
      return true;
    }
  }
  return false;
}

void Mixer::start(int sound, const int16_t* samples, size_t length, bool loop) {
  if (samples == nullptr || length == 0) return;
  if (loop) {
    for (Voice& voice : voices_) {
      // A loop that was let go but is still fading comes back rather than starting again.
      if (voice.samples != nullptr && voice.sound == sound && voice.loop) {
        voice.fade_left = 0;
        return;
      }
    }
  } else if (merge_start(sound)) {
    return;
  }
  Voice& voice = *free_or_oldest_voice();
  if (voice.samples != nullptr) {
    Voice& cut = cut_[&voice - voices_];
    cut = voice;
    cut.fade_left = cut.fade_length = kCutSamples;
  }
  voice = Voice{};
  voice.samples = samples;
  voice.length = static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX));
  voice.position = loop ? first_zero_crossing(samples, voice.length) : 0;
  voice.sound = sound;
  voice.loop = loop;
  voice.order = ++starts_;
}

void Mixer::release(int sound) {
  for (Voice& voice : voices_) {
    if (voice.samples != nullptr && voice.sound == sound && voice.loop && voice.fade_left == 0)
      voice.fade_left = voice.fade_length = kReleaseSamples;
  }
}

void Mixer::stop(int sound) {
  for (Voice* voices : {voices_, cut_}) {
    for (Voice* voice = voices; voice != voices + kVoices; ++voice) {
      if (voice->sound == sound) *voice = Voice{};
    }
  }
}

bool Mixer::playing(int sound) const {
  return std::any_of(std::begin(voices_), std::end(voices_), [sound](const Voice& voice) {
    return voice.samples != nullptr && voice.sound == sound;
  });
}

int Mixer::active_voices() const {
  return static_cast<int>(
      std::count_if(std::begin(voices_), std::end(voices_),
                    [](const Voice& voice) { return voice.samples != nullptr; }));
}

double Mixer::next_sample(Voice& voice) {
  if (voice.gain < voice.target_gain)
    voice.gain = std::min(voice.target_gain, voice.gain + kGainStep);
  double sample = voice.samples[voice.position] * voice.gain;
  if (voice.started < kMergeSamples) ++voice.started;
  if (voice.fade_left > 0) {
    sample = sample * voice.fade_left / voice.fade_length;
    if (--voice.fade_left == 0) {
      voice = Voice{};
      return sample;
    }
  }
  if (++voice.position >= voice.length) {
    if (voice.loop)
      voice.position = 0;
    else
      voice = Voice{};
  }
  return sample;
}

double Mixer::mix_effects() {
  double sum = 0;
  for (Voice* voices : {voices_, cut_}) {
    for (Voice* voice = voices; voice != voices + kVoices; ++voice) {
      if (voice->samples != nullptr) sum += next_sample(*voice);
    }
  }
  return sum;
}

double Mixer::limit(double level) {
  const double size = std::abs(level);
  peak_ += (size - peak_) * (size > peak_ ? kLimitAttack : kLimitRelease);
  double gain = peak_ > kCeiling ? kCeiling / peak_ : 1;
  if (size * gain > kCeiling) gain = kCeiling / size;
  return level * gain;
}

namespace {

// One sample's move of a switch's level toward where it is going.
float ramp_toward(float level, bool on) {
  constexpr float kStep = 1.0f / static_cast<float>(Mixer::kToggleRampSamples);
  return on ? std::min(1.0f, level + kStep) : std::max(0.0f, level - kStep);
}

}  // namespace

double Mixer::duck_under(double effects) {
  const double size = std::abs(effects);
  duck_follower_ += (size - duck_follower_) * (size > duck_follower_ ? kDuckAttack : kDuckRelease);
  return 1 - kDuckDepth * std::min(1.0, duck_follower_ / kDuckFull);
}

// The music joins the effects before the limiter, so the ceiling holds for the whole mix; the
// switches' levels come after it, so muting never moves the limiter's follower.
void Mixer::mix(int16_t* out, size_t frames, int channels) {
  const size_t width = channels > 0 ? static_cast<size_t>(channels) : 1;
  constexpr size_t kBlock = 256;
  float music[kBlock];
  for (size_t done = 0; done < frames;) {
    const size_t block = std::min(kBlock, frames - done);
    std::fill_n(music, block, 0.0f);
    if (!music_paused_ || pause_level_ > 0) music_.mix(music, block);
    for (size_t i = 0; i < block; ++i) {
      const double effects = mix_effects();
      music_level_ = ramp_toward(music_level_, music_on_);
      pause_level_ = ramp_toward(pause_level_, !music_paused_);
      level_ = ramp_toward(level_, !muted_);
      const double music_level =
          static_cast<double>(music[i] * music_level_ * pause_level_) * duck_under(effects);
      const double level = limit(effects + music_level) * level_;
      const auto sample = static_cast<int16_t>(std::lround(level));
      std::fill_n(out + (done + i) * width, width, sample);
    }
    done += block;
  }
}
