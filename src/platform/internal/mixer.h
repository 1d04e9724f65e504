// The sound mixer every platform with a voice shares: a few voices of mono 16-bit samples at the
// mixing rate, summed and clipped into the output. It never allocates and never waits, so the
// real window can run it in its audio callback and the scripted platform can render a replay
// with the very same arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

class Mixer {
 public:
  static constexpr int kVoices = 16;
  // A loop that is let go fades out over this many samples instead of clicking off.
  static constexpr uint32_t kReleaseSamples = 480;

  // Starts `sound` (its samples must outlive the voice) on a free voice, else on the voice
  // started longest ago. A loop plays until released; a second start of a looping sound that is
  // still playing is ignored, so a loop never doubles.
  void start(int sound, const int16_t* samples, size_t length, bool loop);
  // Lets every looping voice of `sound` fade out.
  void release(int sound);
  // Silences every voice of `sound` at once (its samples are about to go away).
  void stop(int sound);
  bool playing(int sound) const;
  int active_voices() const;

  // While muted the voices go on in silence, so unmuting comes back in the middle of a sound
  // and not at its start.
  void set_muted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }

  // Writes the next `frames` samples of the mix into out, `channels` copies of each sample.
  void mix(int16_t* out, size_t frames, int channels = 1);

 private:
  struct Voice {
    const int16_t* samples = nullptr;
    uint32_t length = 0;
    uint32_t position = 0;
    int sound = -1;
    bool loop = false;
    uint32_t release_left = 0;  // samples of fade left; 0 when not releasing
    uint64_t order = 0;         // starts counted, for taking the oldest voice
  };

  Voice* free_or_oldest_voice();
  // The voice's next sample with its fade, advancing it; frees it at its end.
  int32_t next_sample(Voice& voice);

  Voice voices_[kVoices];
  uint64_t starts_ = 0;
  bool muted_ = false;
};
