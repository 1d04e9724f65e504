// The pixel a position in tenths is drawn at is worked out in integers; it must be the pixel the
// floating-point rounding of tenths / 10 gives, halves to even and the ends saturating, for
// every position, however far off.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "assets/rounding.h"
#include "playfield/units.h"

namespace {

int32_t by_double(int64_t tenths) {
  return round_half_even(static_cast<double>(tenths) / 10.0);
}

TEST(ToPixel, GivesTheRoundingOfTheQuotientEverywhere) {
  constexpr int64_t kTop = int64_t{std::numeric_limits<int32_t>::max()} * 10;
  constexpr int64_t kBottom = int64_t{std::numeric_limits<int32_t>::min()} * 10;
  // Each a centre with a run of neighbours either side: zero and the halves round it, the
  // 32-bit ends of the positions, and the tenths where the pixels saturate.
  const std::vector<int64_t> centres = {0,
                                        15,
                                        -15,
                                        25,
                                        -25,
                                        std::numeric_limits<int32_t>::max(),
                                        std::numeric_limits<int32_t>::min(),
                                        kTop,
                                        kBottom,
                                        int64_t{1} << 53,
                                        -(int64_t{1} << 53),
                                        std::numeric_limits<int64_t>::max() - 40,
                                        std::numeric_limits<int64_t>::min() + 40};
  for (const int64_t centre : centres) {
    for (int64_t d = -40; d <= 40; ++d) {
      ASSERT_EQ(to_pixel(centre + d), by_double(centre + d)) << centre + d;
    }
  }
  for (int64_t t = -100000; t <= 100000; ++t) ASSERT_EQ(to_pixel(t), by_double(t)) << t;
  std::mt19937_64 random(20261221);
  for (int i = 0; i < 200000; ++i) {
    // Positions of every size, most within the range where the pixels do not saturate.
    const auto t = static_cast<int64_t>(random()) >> (random() % 64);
    ASSERT_EQ(to_pixel(t), by_double(t)) << t;
  }
  EXPECT_EQ(to_pixel(25), 2);
  EXPECT_EQ(to_pixel(35), 4);
  EXPECT_EQ(to_pixel(-25), -2);
  EXPECT_EQ(to_pixel(-26), -3);
  EXPECT_EQ(to_pixel(kTop), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(to_pixel(kBottom - 1), std::numeric_limits<int32_t>::min());
}

}  // namespace
