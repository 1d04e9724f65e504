// The mixer as the audio callback and the replay render both run it: voices taken free first
// and oldest when full, sums clipped to the sample range, sounds ending inside a buffer, loops
// let go with a fade, and the mute that keeps time.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(Mixer, SumsVoicesAndClipsToTheSampleRange) {
  Mixer mixer;
  const std::vector<int16_t> loud = constant(30000, 4);
  const std::vector<int16_t> low = constant(-30000, 4);
  const std::vector<int16_t> small = constant(7, 4);
  mixer.start(0, small.data(), 4, false);
  mixer.start(1, small.data(), 4, false);
  EXPECT_EQ(mix(mixer, 4), constant(14, 4));
  // The mix above used up all four samples of both clips, so sounds 0 and 1 start afresh here.
  // 30000 + 30000 = 60000 must clip to 32767, not wrap to a negative sample.
  mixer.start(0, loud.data(), 4, false);
  mixer.start(1, loud.data(), 4, false);
  EXPECT_EQ(mix(mixer, 4), constant(32767, 4));
  mixer.start(0, low.data(), 4, false);
  mixer.start(1, low.data(), 4, false);
  EXPECT_EQ(mix(mixer, 4), constant(-32768, 4));
}

TEST(Mixer, AFullMixerStealsTheOldestVoice) {
  Mixer mixer;
  std::vector<std::vector<int16_t>> clips;
  // One clip more than there are voices, clip v holding the constant v + 1, so the mixed sum tells
  // which clips are playing.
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
  // Sum of 2..kVoices+1.
  const int expected = (Mixer::kVoices + 1) * (Mixer::kVoices + 2) / 2 - 1;
  // With 8 voices, for instance, the sum would be 2 + ... + 9 = 9 * 10 / 2 - 1 = 44; the 1 taken
  // off is the stolen clip 0.
  EXPECT_EQ(mix(mixer, 1)[0], expected);
}

TEST(Mixer, ManyRequestsInOneFrameKeepTheNewestAndStayInRange) {
  Mixer mixer;
  const std::vector<int16_t> clip = constant(20000, 50);
  for (int i = 0; i < 200; ++i) mixer.start(i % 20, clip.data(), clip.size(), false);
  EXPECT_EQ(mixer.active_voices(), Mixer::kVoices);
  // The last kVoices starts are the ones that must survive, whatever sound ids they carry.
  for (int i = 200 - Mixer::kVoices; i < 200; ++i) EXPECT_TRUE(mixer.playing(i % 20));
  EXPECT_EQ(mix(mixer, 50), constant(32767, 50));
  EXPECT_EQ(mixer.active_voices(), 0);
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
  const std::vector<int16_t> clip = {1, 2, 3, 4, 5, 6};
  mixer.start(0, clip.data(), clip.size(), false);
  mixer.set_muted(true);
  // The three muted frames still consume 1, 2 and 3, so the sound resumes at 4. Four stereo frames
  // then give 4, 5 and 6 twice each and one silent frame.
  EXPECT_EQ(mix(mixer, 3), constant(0, 3));
  mixer.set_muted(false);
  EXPECT_EQ(mix(mixer, 4, 2), (std::vector<int16_t>{4, 4, 5, 5, 6, 6, 0, 0}));
}

}  // namespace
