// The synthesizer as a sequencer and the asset compiler use it: a voice rendered a few samples
// at a time gives the very samples it gives in one go, it ends where it was told and fades out
// at its end, and a source that does not parse leaves the sound as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "platform/internal/synth.h"

namespace {

SoundLayer busy_layer(Wave wave) {
  SoundLayer layer;
  layer.wave = wave;
  layer.pitch_from = 1200;
  layer.pitch_to = 300;
  layer.attack = 0.003;
  layer.decay = 0.01;
  layer.sustain = 0.6;
  layer.release = 0.02;
  layer.vibrato_rate = 7;
  layer.vibrato_depth = 0.03;
  layer.duty = 0.3;
  layer.lowpass = 5000;
  layer.arpeggio_step = 0.013;
  layer.arpeggio = {0, 3, 7};
  return layer;
}

std::vector<double> render_whole(const SoundLayer& layer, size_t length) {
  std::vector<double> mix(length, 0.0);
  SynthVoice voice = start_voice(layer, 0.5, length);
  EXPECT_EQ(add_voice(voice, mix), length);
  return mix;
}

// A sequencer renders a note in whatever pieces its audio buffers come in; the pieces must join
// without a seam, for every waveform (the noise's generator and the filter carry over too).
TEST(Synth, AVoiceRenderedInPiecesMatchesItRenderedWhole) {
  constexpr size_t kLength = 4801;
  for (const Wave wave : {Wave::kSine, Wave::kSquare, Wave::kTriangle, Wave::kSaw, Wave::kNoise}) {
    SCOPED_TRACE(static_cast<int>(wave));
    const SoundLayer layer = busy_layer(wave);
    const std::vector<double> whole = render_whole(layer, kLength);
    std::vector<double> pieces(kLength, 0.0);
    SynthVoice voice = start_voice(layer, 0.5, kLength);
    size_t at = 0;
    for (size_t piece = 1; at < kLength; piece = piece * 3 % 257 + 1) {
      const size_t room = std::min(piece, kLength - at);
      ASSERT_EQ(add_voice(voice, std::span<double>(pieces).subspan(at, room)), room);
      at += room;
    }
    EXPECT_TRUE(voice_finished(voice));
    EXPECT_EQ(pieces, whole);
  }
}

// A voice adds into what is there, stops at its length however much room it is given, and
// its envelope has faded to silence by then.
TEST(Synth, AVoiceAddsItsLengthAndFadesOutAtItsEnd) {
  SoundLayer layer = busy_layer(Wave::kSquare);
  layer.lowpass = 0;
  constexpr size_t kLength = 960;
  std::vector<double> mix(kLength + 100, 0.25);
  SynthVoice voice = start_voice(layer, 1, kLength);
  EXPECT_EQ(add_voice(voice, mix), kLength);
  EXPECT_TRUE(voice_finished(voice));
  EXPECT_EQ(add_voice(voice, mix), 0u);
  double loudest = 0;
  for (size_t i = 0; i < kLength; ++i) loudest = std::max(loudest, std::abs(mix[i] - 0.25));
  EXPECT_GT(loudest, 0.5);
  EXPECT_LT(std::abs(mix[kLength - 1] - 0.25), 0.01);
  for (size_t i = kLength; i < mix.size(); ++i) EXPECT_EQ(mix[i], 0.25) << i;
}

TEST(Synth, RenderedSoundHasItsDurationAndLayersStartWhereTheySay) {
  SoundSource sound;
  std::string error;
  ASSERT_TRUE(parse_sound_source(
      "late.txt", "duration 0.1\nvolume 1\nlayer\nwave square\nstart 0.05\n", sound, error))
      << error;
  const std::vector<int16_t> samples = render_sound(sound);
  ASSERT_EQ(samples.size(), static_cast<size_t>(kSynthRate / 10));
  for (size_t i = 0; i < samples.size() / 2; ++i) ASSERT_EQ(samples[i], 0) << i;
  int loudest = 0;
  for (size_t i = samples.size() / 2; i < samples.size(); ++i)
    loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
  EXPECT_GT(loudest, 30000);
}

TEST(Synth, AFaultNamesTheFileAndLineAndLeavesTheSoundAsItWas) {
  SoundSource sound;
  std::string error;
  ASSERT_TRUE(parse_sound_source("good.txt", "duration 0.2\nvolume 0.4\nlayer\n", sound, error));
  EXPECT_FALSE(
      parse_sound_source("bad.txt", "duration 0.1\nvolume 0.5\n\nlayer\nduty 2\n", sound, error));
  EXPECT_EQ(error, "bad.txt:5: duty takes 0.01 to 0.99");
  EXPECT_EQ(sound.path, "good.txt");
  EXPECT_EQ(sound.duration, 0.2);
}

TEST(Synth, LevelsBecomeClippedRoundedSamples) {
  EXPECT_EQ(to_sample(0), 0);
  EXPECT_EQ(to_sample(1), 32767);
  EXPECT_EQ(to_sample(3), 32767);
  EXPECT_EQ(to_sample(-3), -32767);
  EXPECT_EQ(to_sample(0.5), 16384);
}

// Energy of `samples` (Hann windowed) in the DFT bins further than three bins from any
// harmonic of a tone whose harmonics fall every `spacing` bins: what aliasing puts there.
double energy_between_harmonics(const std::vector<double>& samples, size_t spacing) {
  const size_t n = samples.size();
  double between = 0;
  for (size_t bin = 1; bin < n / 2; ++bin) {
    const size_t off = bin % spacing;
    if (off <= 3 || off >= spacing - 3) continue;
    double re = 0;
    double im = 0;
    for (size_t i = 0; i < n; ++i) {
      const double at = static_cast<double>(i) / static_cast<double>(n);
      const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * at);
      const double angle = 2 * std::numbers::pi * static_cast<double>(bin) * at;
      re += samples[i] * window * std::cos(angle);
      im -= samples[i] * window * std::sin(angle);
    }
    between += re * re + im * im;
  }
  return between;
}

// A high square and saw keep what folds back under the rate's half far below what the plain
// waves give, the square's narrow pulse carries no offset, and the waves but noise open at zero.
TEST(Synth, SquareAndSawAreBandLimitedCentredAndOpenAtZero) {
  constexpr size_t kLength = 4800;  // 10 Hz bins
  constexpr double kPitch = 3110;   // harmonics every 311 bins
  for (const Wave wave : {Wave::kSquare, Wave::kSaw}) {
    SCOPED_TRACE(static_cast<int>(wave));
    SoundLayer layer;
    layer.wave = wave;
    layer.pitch_from = layer.pitch_to = kPitch;
    layer.attack = layer.release = 0;
    layer.duty = 0.5;
    std::vector<double> voiced = render_whole(layer, kLength);
    std::vector<double> plain(kLength);
    for (size_t i = 0; i < kLength; ++i) {
      const double phase = std::fmod(kPitch * static_cast<double>(i) / kSynthRate, 1.0);
      plain[i] = 0.5 * (wave == Wave::kSaw ? 2 * phase - 1 : (phase < 0.5 ? 1 : -1));
    }
    EXPECT_LT(energy_between_harmonics(voiced, 311), energy_between_harmonics(plain, 311) / 10);
  }

  SoundLayer pulse;
  pulse.wave = Wave::kSquare;
  pulse.pitch_from = pulse.pitch_to = 220;
  pulse.duty = 0.1;
  const std::vector<double> narrow = render_whole(pulse, kSynthRate);
  double sum = 0;
  for (const double level : narrow) sum += level;
  EXPECT_LT(std::abs(sum / kSynthRate), 0.001);

  for (const Wave wave : {Wave::kSine, Wave::kTriangle, Wave::kSaw}) {
    SoundLayer layer;
    layer.wave = wave;
    layer.attack = 0;
    EXPECT_LT(std::abs(render_whole(layer, 10)[0]), 0.02) << static_cast<int>(wave);
  }
}

}  // namespace

// An arpeggio step far below a sample's length is a valid source (any step above zero is), and
// the render must stay within the arithmetic it uses rather than overflow a count of steps.
TEST(Synth, AnArpeggioOfVanishingStepsRendersItsFirstNote) {
  SoundSource sound;
  std::string error;
  const std::string text =
      "duration 0.02\nvolume 0.4\nlayer\nwave square\npitch 523\narpeggio 1e-200 7 12\n";
  ASSERT_TRUE(parse_sound_source("tiny.txt", text, sound, error)) << error;
  const std::vector<int16_t> samples = render_sound(sound);
  SoundSource plain;
  ASSERT_TRUE(parse_sound_source("plain.txt",
                                 "duration 0.02\nvolume 0.4\nlayer\nwave square\n"
                                 "pitch 523\narpeggio 1 7 12\n",
                                 plain, error))
      << error;
  EXPECT_EQ(samples, render_sound(plain));
}
