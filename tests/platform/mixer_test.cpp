// The mixer as the audio callback and the replay render both run it: voices taken free first
// and oldest when full (the old one fading out), loud sums held under the limiter's ceiling,
// starts of one sound in one frame merged, sounds ending inside a buffer, loops that open at a
// zero crossing and are let go with a fade, and the mute that keeps time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/internal/mixer.h"

namespace {

std::vector<int16_t> constant(int16_t value, size_t length) {
  return std::vector<int16_t>(length, value);
}

// Returns one mix call's output, frames * channels samples interleaved. The buffer starts at
// 12345, so a sample the mixer fails to write shows up as a wrong value instead of passing for
// silence.
std::vector<int16_t> mix(Mixer& mixer, size_t frames, int channels = 1) {
  std::vector<int16_t> out(frames * static_cast<size_t>(channels), 12345);
  mixer.mix(out.data(), frames, channels);
  return out;
}

TEST(Mixer, SilentWithNoVoicesAndNoSamples) {
  Mixer mixer;
  const std::vector<int16_t> nothing;
  // A zero length and a null pointer are each refused on their own: the second call claims 10
  // samples and still must not take a voice.
  mixer.start(0, nothing.data(), 0, false);
  mixer.start(1, nullptr, 10, false);
  EXPECT_EQ(mixer.active_voices(), 0);
  for (const int16_t sample : mix(mixer, 64)) EXPECT_EQ(sample, 0);
}

TEST(Mixer, ASoundEndingMidBufferLeavesSilenceAndFreesItsVoice) {
  Mixer mixer;
  const std::vector<int16_t> clip = {100, 200, 300, 400, 500};
  mixer.start(3, clip.data(), clip.size(), false);
  // Twelve frames against five samples, so the clip runs out inside this one call and the voice
  // must be free as soon as it returns.
  const std::vector<int16_t> out = mix(mixer, 12);
  for (size_t i = 0; i < clip.size(); ++i) EXPECT_EQ(out[i], clip[i]) << i;
  for (size_t i = clip.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0) << i;
  EXPECT_FALSE(mixer.playing(3));
  EXPECT_EQ(mixer.active_voices(), 0);
}

TEST(Mixer, SumsVoicesAndHoldsLoudSumsAtTheCeiling) {
  Mixer mixer;
  const std::vector<int16_t> loud = constant(30000, 4);
  const std::vector<int16_t> low = constant(-30000, 4);
  const std::vector<int16_t> small = constant(7, 4);
  mixer.start(0, small.data(), 4, false);
  mixer.start(1, small.data(), 4, false);
  EXPECT_EQ(mix(mixer, 4), constant(14, 4));
  mixer.start(0, loud.data(), 4, false);
  mixer.start(1, loud.data(), 4, false);
  EXPECT_EQ(mix(mixer, 4), constant(Mixer::kCeiling, 4));
  mixer.start(0, low.data(), 4, false);
  mixer.start(1, low.data(), 4, false);
  EXPECT_EQ(mix(mixer, 4), constant(-Mixer::kCeiling, 4));
}

TEST(Mixer, AFullMixerStealsTheOldestVoice) {
  Mixer mixer;
  std::vector<std::vector<int16_t>> clips;
  for (int v = 0; v <= Mixer::kVoices; ++v)
    clips.push_back(constant(static_cast<int16_t>(v + 1), 100));
  for (int v = 0; v < Mixer::kVoices; ++v) mixer.start(v, clips[v].data(), 100, false);
  EXPECT_EQ(mixer.active_voices(), Mixer::kVoices);
  // Sound 0 was started first, so the newcomer takes its voice.
  mixer.start(Mixer::kVoices, clips[Mixer::kVoices].data(), 100, false);
  EXPECT_EQ(mixer.active_voices(), Mixer::kVoices);
  EXPECT_FALSE(mixer.playing(0));
  EXPECT_TRUE(mixer.playing(1));
  EXPECT_TRUE(mixer.playing(Mixer::kVoices));
  // Sum of 2..kVoices+1, and sound 0's 1 fading out beside it rather than cut off.
  const int expected = (Mixer::kVoices + 1) * (Mixer::kVoices + 2) / 2 - 1;
  const std::vector<int16_t> out = mix(mixer, Mixer::kCutSamples + 1);
  EXPECT_EQ(out[0], expected + 1);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i], out[i - 1]) << i;
  EXPECT_EQ(out[Mixer::kCutSamples], expected);
}

TEST(Mixer, ManyRequestsInOneFrameKeepTheNewestAndStayInRange) {
  Mixer mixer;
  const std::vector<int16_t> clip = constant(20000, 50);
  for (int i = 0; i < 200; ++i) mixer.start(i % 20, clip.data(), clip.size(), false);
  EXPECT_EQ(mixer.active_voices(), Mixer::kVoices);
  for (int i = 200 - Mixer::kVoices; i < 200; ++i) EXPECT_TRUE(mixer.playing(i % 20));
  for (const int16_t sample : mix(mixer, 50)) EXPECT_EQ(sample, Mixer::kCeiling);
  EXPECT_EQ(mixer.active_voices(), 0);
}

// The aliens' opening volley: one sound started many times in one frame plays as one voice, a
// little louder than one start and far from the stack's sum; a start a frame later is a voice
// of its own.
TEST(Mixer, StartsOfOneSoundInOneFrameMergeIntoOneLouderVoice) {
  const std::vector<int16_t> clip = constant(1000, 2000);
  for (const int starts : {1, 2, 5, 40}) {
    SCOPED_TRACE(starts);
    Mixer mixer;
    mixer.start(7, clip.data(), clip.size(), false);
    mix(mixer, Mixer::kMergeSamples / 2);
    for (int i = 1; i < starts; ++i) mixer.start(7, clip.data(), clip.size(), false);
    EXPECT_EQ(mixer.active_voices(), 1);
    const std::vector<int16_t> out = mix(mixer, 200);
    const int settled = out.back();
    EXPECT_EQ(settled, std::lround(1000 * Mixer::merged_gain(starts)));
    // Never a jump: the louder level is reached a little at a time.
    for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(std::abs(out[i] - out[i - 1]), 16) << i;
  }
  EXPECT_LT(Mixer::merged_gain(1000), 1.5);
  EXPECT_GT(Mixer::merged_gain(2), Mixer::merged_gain(1));

  Mixer mixer;
  mixer.start(7, clip.data(), clip.size(), false);
  mix(mixer, Mixer::kMergeSamples);
  mixer.start(7, clip.data(), clip.size(), false);
  EXPECT_EQ(mixer.active_voices(), 2);
  EXPECT_EQ(mix(mixer, 1)[0], 2000);
}

// A limiter that acts like one: a loud burst is held under the ceiling from its first sample,
// and a quiet sound a second later plays at its own level again.
TEST(Mixer, TheLimiterHoldsBurstsUnderTheCeilingAndLetsGoAfter) {
  Mixer mixer;
  std::vector<int16_t> tone(4800);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<int16_t>(std::lround(30000 * std::sin(static_cast<double>(i) / 7)));
  for (int sound = 0; sound < 4; ++sound) mixer.start(sound, tone.data(), tone.size(), false);
  const std::vector<int16_t> burst = mix(mixer, tone.size());
  int peak = 0;
  for (const int16_t s : burst) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_LE(peak, Mixer::kCeiling);
  EXPECT_GT(peak, Mixer::kCeiling * 9 / 10);
  mix(mixer, 48000);
  const std::vector<int16_t> quiet = constant(1000, 10);
  mixer.start(9, quiet.data(), quiet.size(), false);
  EXPECT_EQ(mix(mixer, 10), quiet);
}

TEST(Mixer, ALoopRepeatsNeverDoublesAndFadesOutWhenLetGo) {
  Mixer mixer;
  const std::vector<int16_t> clip = {1000, 2000, 3000};
  mixer.start(5, clip.data(), clip.size(), true);
  // Starting a loop that is already held must not add a voice, or the samples below would come out
  // doubled.
  mixer.start(5, clip.data(), clip.size(), true);
  EXPECT_EQ(mixer.active_voices(), 1);
  const std::vector<int16_t> out = mix(mixer, 9);
  EXPECT_EQ(out, (std::vector<int16_t>{1000, 2000, 3000, 1000, 2000, 3000, 1000, 2000, 3000}));

  mixer.release(5);
  // Nine frames were three whole passes, so the fade begins at the clip's first sample. Samples
  // three apart come from the same clip position, which lets the loop below compare the fade
  // alone.
  const std::vector<int16_t> fade = mix(mixer, Mixer::kReleaseSamples + 10);
  // The fade never grows, reaches nothing and frees the voice.
  for (size_t i = 3; i < Mixer::kReleaseSamples; i += 3) EXPECT_LE(fade[i], fade[i - 3]) << i;
  EXPECT_GT(fade[0], 0);
  for (size_t i = Mixer::kReleaseSamples; i < fade.size(); ++i) EXPECT_EQ(fade[i], 0) << i;
  EXPECT_FALSE(mixer.playing(5));
}

// A loop whose opening is far from zero starts where it crosses zero; one that never crosses
// within its opening starts at its first sample.
TEST(Mixer, ALoopStartsAtTheZeroCrossingOfItsOpening) {
  Mixer mixer;
  const std::vector<int16_t> clip = {-2000, -900, 300, 1500, 2500, 1000};
  mixer.start(3, clip.data(), clip.size(), true);
  EXPECT_EQ(mix(mixer, 6), (std::vector<int16_t>{300, 1500, 2500, 1000, -2000, -900}));
  const std::vector<int16_t> high = constant(700, 1000);
  mixer.start(4, high.data(), high.size(), true);
  EXPECT_EQ(mix(mixer, 1)[0], 700 + 300);
}

TEST(Mixer, HoldingALoopAgainWhileItFadesKeepsIt) {
  Mixer mixer;
  const std::vector<int16_t> clip = constant(1000, 8);
  mixer.start(2, clip.data(), clip.size(), true);
  mixer.release(2);
  // The output is dropped; these frames only let the fade begin before the loop is held again.
  mix(mixer, 10);
  mixer.start(2, clip.data(), clip.size(), true);
  EXPECT_EQ(mixer.active_voices(), 1);
  // Twice the fade length, so a release still running would show as samples below 1000 and then as
  // silence.
  constexpr size_t kTwoReleases = size_t{Mixer::kReleaseSamples} * 2;
  EXPECT_EQ(mix(mixer, kTwoReleases), constant(1000, kTwoReleases));
}

TEST(Mixer, StopSilencesAtOnce) {
  Mixer mixer;
  const std::vector<int16_t> clip = constant(500, 100);
  mixer.start(4, clip.data(), clip.size(), true);
  // The same id now has a loop and a one-shot start behind it, and a single stop must leave
  // neither sounding.
  mixer.start(4, clip.data(), clip.size(), false);
  mixer.stop(4);
  EXPECT_EQ(mixer.active_voices(), 0);
  EXPECT_EQ(mix(mixer, 8), constant(0, 8));
}

TEST(Mixer, MutedVoicesKeepTheirPlaceAndChannelsGetCopies) {
  Mixer mixer;
  const std::vector<int16_t> clip = constant(1000, 1000);
  mixer.start(0, clip.data(), clip.size(), false);
  // The mute ramps down (the ramp itself is tested with the music's switch) and then holds 0.
  mixer.set_muted(true);
  const std::vector<int16_t> muted = mix(mixer, Mixer::kToggleRampSamples + 10);
  EXPECT_EQ(std::vector<int16_t>(muted.end() - 10, muted.end()), constant(0, 10));
  mixer.set_muted(false);
  mix(mixer, Mixer::kToggleRampSamples);
  // The voice went on while muted: it ends 1000 samples after its start, not later.
  const size_t left = 1000 - 2 * Mixer::kToggleRampSamples - 10;
  const std::vector<int16_t> rest = mix(mixer, left + 1, 2);
  EXPECT_EQ(std::vector<int16_t>(rest.end() - 4, rest.end()),
            (std::vector<int16_t>{1000, 1000, 0, 0}));
}

}  // namespace
