// The mixer's voices: taken free first and oldest when none is free, summed in 32 bits and
// clipped once, so many sounds at once grow loud but never wrap round into noise.
#include "platform/internal/mixer.h"

#include <algorithm>
#include <iterator>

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

void Mixer::start(int sound, const int16_t* samples, size_t length, bool loop) {
  if (samples == nullptr || length == 0) return;
  if (loop) {
    for (Voice& voice : voices_) {
      // A loop that was let go but is still fading comes back rather than starting again.
      if (voice.samples != nullptr && voice.sound == sound && voice.loop) {
        voice.release_left = 0;
        return;
      }
    }
  }
  Voice& voice = *free_or_oldest_voice();
  voice.samples = samples;
  // Clamped because a plain cast would wrap: a length of 2^32 would become 0.
  voice.length = static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX));
  voice.position = 0;
  voice.sound = sound;
  voice.loop = loop;
  voice.release_left = 0;
  voice.order = ++starts_;
}

void Mixer::release(int sound) {
  for (Voice& voice : voices_) {
    // Skipping voices already fading keeps a repeated release from restarting the fade.
    if (voice.samples != nullptr && voice.sound == sound && voice.loop && voice.release_left == 0)
      voice.release_left = kReleaseSamples;
  }
}

void Mixer::stop(int sound) {
  for (Voice& voice : voices_) {
    if (voice.sound == sound) voice = Voice{};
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

int32_t Mixer::next_sample(Voice& voice) {
  int32_t sample = voice.samples[voice.position];
  if (voice.release_left > 0) {
    // Linear fade: a sample of 1000 gives 1000 with 480 left, 500 with 240 and 2 with 1. The
    // signed 64-bit product keeps negative samples negative, where mixing int32_t with uint32_t
    // would turn them unsigned.
    sample = static_cast<int32_t>(static_cast<int64_t>(sample) * voice.release_left /
                                  static_cast<int64_t>(kReleaseSamples));
    if (--voice.release_left == 0) {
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

void Mixer::mix(int16_t* out, size_t frames, int channels) {
  const size_t width = channels > 0 ? static_cast<size_t>(channels) : 1;
  for (size_t i = 0; i < frames; ++i) {
    int32_t sum = 0;
    for (Voice& voice : voices_) {
      if (voice.samples != nullptr) sum += next_sample(voice);
    }
    // Sixteen voices sum to at most 524288 in magnitude, well inside 32 bits; 30000 + 10000 comes
    // out as 32767.
    const auto sample = static_cast<int16_t>(muted_ ? 0 : std::clamp(sum, -32768, 32767));
    std::fill_n(out + i * width, width, sample);
  }
}
