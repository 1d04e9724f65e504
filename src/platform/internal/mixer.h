// The sound mixer every platform with a voice shares: a few voices of mono 16-bit samples at the
// mixing rate, summed and held under a ceiling by a gentle limiter. It never allocates and never
// waits, so the real window can run it in its audio callback and the scripted platform can
// render a replay with the very same arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/internal/music.h"

class Mixer {
 public:
  static constexpr int kVoices = 16;
  // A loop that is let go fades out over this many samples instead of clicking off.
  static constexpr uint32_t kReleaseSamples = 480;
  // A voice taken for a newer sound fades out over this many samples beside it.
  static constexpr uint32_t kCutSamples = 96;
  // Starts of one sound this close together (one frame of the game) merge into one voice.
  static constexpr uint32_t kMergeSamples = 240;
  // The limiter's ceiling: -1 dBFS, a little under.
  static constexpr int kCeiling = 29000;

  // Starts `sound` (its samples must outlive the voice) on a free voice, else on the voice
  // started longest ago, which fades out beside it. A loop plays until released, from the first
  // zero crossing of its opening so it starts without a click; a second start of a looping
  // sound that is still playing is ignored, so a loop never doubles. A sound started again
  // within kMergeSamples of its last start (many aliens firing in one frame) does not stack:
  // the voice already playing it grows a little louder instead.
  void start(int sound, const int16_t* samples, size_t length, bool loop);
  // Lets every looping voice of `sound` fade out.
  void release(int sound);
  // Silences every voice of `sound` at once, fading ones too (its samples are about to go away).
  void stop(int sound);
  bool playing(int sound) const;
  int active_voices() const;

  // Music under the effects: the scene's track, cross-faded at a change; null for none. The
  // track must outlive the mixer's use of it. It dips briefly under the loud effects.
  void play_music(const MusicTrack* track) { music_.play(track); }
  const MusicTrack* music_track() const { return music_.track(); }

  // While muted (M) the voices go on in silence, so unmuting comes back in the middle of a sound
  // and not at its start; music off (N) silences the music alone the same way. Both switches
  // ramp the level over kToggleRampSamples, so neither clicks.
  static constexpr uint32_t kToggleRampSamples = 240;
  void set_muted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }
  void set_music_on(bool on) { music_on_ = on; }
  bool music_on() const { return music_on_; }
  // While the game is suspended the music fades out as the switches do and then stands still,
  // so it picks up where it was when the game comes back.
  void set_music_paused(bool paused) { music_paused_ = paused; }

  // Writes the next `frames` samples of the mix into out, `channels` copies of each sample.
  void mix(int16_t* out, size_t frames, int channels = 1);

  // The loudness a voice of `starts` merged starts plays at: a little louder with each, never
  // as loud as a stack.
  static double merged_gain(int starts);

 private:
  struct Voice {
    const int16_t* samples = nullptr;
    uint32_t length = 0;
    uint32_t position = 0;
    int sound = -1;
    bool loop = false;
    uint32_t fade_left = 0;    // samples of fade left; 0 when not fading out
    uint32_t fade_length = 0;  // samples the whole fade takes
    uint64_t order = 0;        // starts counted, for taking the oldest voice
    uint32_t started = 0;      // samples played since its start, for merging
    int merged = 1;            // starts merged into it
    double target_gain = 1;    // merged_gain(merged)
    double gain = 1;           // moves towards target_gain a step a sample
  };

  Voice* free_or_oldest_voice();
  bool merge_start(int sound);
  // The voice's next sample with its gain and fade, advancing it; frees it at its end.
  double next_sample(Voice& voice);
  // Every voice's next sample, summed.
  double mix_effects();
  // The mix held under kCeiling: the gain follows the level's peaks down within a millisecond
  // and back up over a tenth of a second, and no sample ever passes the ceiling.
  double limit(double level);
  // The music's gain under the effects' present level: it dips briefly under a loud effect.
  double duck_under(double effects);

  Voice voices_[kVoices];
  Voice cut_[kVoices];  // voices taken for a newer sound, fading out
  uint64_t starts_ = 0;
  bool muted_ = false;
  double peak_ = 0;           // the limiter's follower of the mix's level
  double duck_follower_ = 0;  // of the effects' level, for ducking the music
  bool music_on_ = true;
  float level_ = 1;        // of the whole mix, ramping toward 0 while muted
  float music_level_ = 1;  // of the music, ramping toward 0 while it is off
  bool music_paused_ = false;
  float pause_level_ = 1;  // of the music, ramping toward 0 while the game is suspended
  MusicPlayer music_;
};
