// The generator must give the same numbers for the same seed everywhere, so the sequence is
// pinned to the C standard's example rand() rather than to whatever this library computes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/internal/random.h"
#include "platform/platform.h"

namespace {

std::vector<double> draw(int count) {
  std::vector<double> values;
  values.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) values.push_back(random_unit());
  return values;
}

TEST(Random, SeedOneGivesTheStandardSequenceAfterTheDroppedValue) {
  // srand(1) with the standard's example rand() gives 16838, 5758, 10113, 17515, 31051, 5627.
  seed_random(1);
  const std::vector<double> expected = {5758 / 32768.0, 10113 / 32768.0, 17515 / 32768.0,
                                        31051 / 32768.0, 5627 / 32768.0};
  EXPECT_EQ(draw(5), expected);
}

TEST(Random, ValuesAreWholeFifteenBitFractions) {
  seed_random(987654);
  bool saw_high_half = false;
  for (double value : draw(20000)) {
    const double k = value * 32768;
    ASSERT_EQ(k, std::floor(k));
    ASSERT_GE(k, 0);
    ASSERT_LE(k, 32767);
    saw_high_half = saw_high_half || k >= 16384;
  }
  EXPECT_TRUE(saw_high_half);
}

TEST(Random, SeedsInTheSameWholeSecondGiveTheSameSequence) {
  seed_random(1234.1);
  const std::vector<double> first = draw(50);
  seed_random(1234.9);
  EXPECT_EQ(draw(50), first);
  seed_random(1235.0);
  EXPECT_NE(draw(50), first);
  // Truncation goes toward zero, so -0.7 is seed 0 and -1.7 is seed -1.
  seed_random(0);
  const std::vector<double> zero = draw(10);
  seed_random(-0.7);
  EXPECT_EQ(draw(10), zero);
}

TEST(Random, SeedsOutsideThirtyTwoBitsWrapAndNonNumbersSeedZero) {
  seed_random(5);
  const std::vector<double> five = draw(10);
  seed_random(4294967296.0 + 5);
  EXPECT_EQ(draw(10), five);
  seed_random(-4294967296.0 * 3 + 5);
  EXPECT_EQ(draw(10), five);

  seed_random(-1.5);
  const uint32_t minus_one = random_state();
  set_random_state(0xFFFFFFFFu);
  random_unit();
  EXPECT_EQ(random_state(), minus_one);

  // Doubles this large are whole multiples of 2^32, so they wrap to 0 like NaN and infinity.
  seed_random(0);
  const std::vector<double> zero = draw(10);
  for (double odd :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
    seed_random(odd);
    EXPECT_EQ(draw(10), zero) << odd;
  }
}

TEST(Random, SavedStateReplaysTheSequence) {
  seed_random(42);
  draw(3);
  const uint32_t saved = random_state();
  const std::vector<double> next = draw(20);
  set_random_state(saved);
  EXPECT_EQ(draw(20), next);
}

}  // namespace
