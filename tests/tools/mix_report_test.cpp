// The mix's measures: the loudness agrees with the broadcast standard's own reference tone, and
// the recorded whole game, measured by the tool, keeps every bound of the game's mix.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "replay/mix_report.h"
#include "support/run_command.h"

namespace {

std::vector<int16_t> sine(double frequency, double amplitude, double seconds) {
  std::vector<int16_t> samples(static_cast<size_t>(seconds * 48000));
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / 48000;
    samples[i] = static_cast<int16_t>(
        std::lround(amplitude * 32768 * std::sin(2 * std::numbers::pi * frequency * t)));
  }
  return samples;
}

TEST(MixReport, MeasuresLoudnessPeakAndOffsetAsAMeterDoes) {
  // A 997 Hz tone at -20 dBFS reads -23 LUFS on one channel; the K-weighting lifts the highs
  // and cuts the lows.
  EXPECT_NEAR(integrated_loudness(sine(997, 0.1, 3)), -23.0, 0.1);
  EXPECT_GT(integrated_loudness(sine(4000, 0.1, 3)), -22.0);
  EXPECT_LT(integrated_loudness(sine(60, 0.1, 3)), -24.0);
  // Gating: ten seconds of silence around the tone are left out (ungated they would take 6 dB
  // off); only the blocks the tone half fills count, for 0.4 dB. Silence alone reads none.
  std::vector<int16_t> gapped(size_t{48000} * 5, 0);
  const std::vector<int16_t> tone = sine(997, 0.1, 3);
  gapped.insert(gapped.end(), tone.begin(), tone.end());
  gapped.resize(gapped.size() + size_t{48000} * 5, 0);
  EXPECT_NEAR(integrated_loudness(gapped), -23.4, 0.1);
  EXPECT_LE(integrated_loudness(std::vector<int16_t>(48000, 0)), -70);

  EXPECT_NEAR(peak_dbfs(tone), -20.0, 0.01);
  EXPECT_NEAR(dc_percent(std::vector<int16_t>(100, 328)), 1.0, 0.01);
  EXPECT_NEAR(dc_percent(tone), 0.0, 0.01);
}

// The tool on the recorded whole game, in the built content directory: every figure printed,
// and all of them within the bounds.
TEST(MixReport, TheWholeGameKeepsTheMixsBounds) {
  const RunResult result =
      run_command({std::string(ZORBLAX_BINARY_DIR) + "/zorblax-tool", "mix",
                   std::string(ZORBLAX_SOURCE_DIR) + "/tests/scenario/whole_game.script"});
  for (const char* figure : {"loudness", "peak", "dc", "first-frame stack", "seam  "}) {
    EXPECT_NE(result.output.find(figure), std::string::npos) << figure << "\n" << result.output;
  }
  EXPECT_NE(result.output.find("saucer: start step"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("within the mix's bounds"), std::string::npos) << result.output;
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
