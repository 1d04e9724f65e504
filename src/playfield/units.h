// Moving things are kept in tenths of a pixel while callers speak whole pixels; these are the
// conversions between the two, shared by every pool of the playfield.
#pragma once

#include <cstdint>
#include <limits>

#include "assets/rounding.h"

// Whole pixels (or pixels per second) to tenths. Values from the data files may be anything,
// so the product saturates instead of overflowing.
inline int32_t to_tenths(int32_t pixels) {
  const int64_t tenths = static_cast<int64_t>(pixels) * 10;
  if (tenths > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (tenths < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(tenths);
}

// Where a step of dt seconds at velocity takes a position, in the units of both (tenths, or
// pixels for the stars).
inline int32_t moved(int32_t position, int32_t velocity, float dt) {
  return round_half_even(position + static_cast<double>(velocity) * dt);
}

// The pixel a position in tenths is drawn at: the nearest one, halves to the even neighbour,
// saturating at the ends of the 32-bit range. This is round_half_even(tenths / 10.0) worked in
// integers: within the range the quotient is exact enough that only a remainder of 5 is a half.
inline int32_t to_pixel(int64_t tenths) {
  constexpr int64_t kTop = int64_t{std::numeric_limits<int32_t>::max()} * 10;
  constexpr int64_t kBottom = int64_t{std::numeric_limits<int32_t>::min()} * 10;
  if (tenths >= kTop) return std::numeric_limits<int32_t>::max();
  if (tenths <= kBottom) return std::numeric_limits<int32_t>::min();
  int64_t pixels = tenths / 10;
  int64_t rest = tenths % 10;
  if (rest < 0) {
    rest += 10;
    --pixels;
  }
  if (rest > 5 || (rest == 5 && (pixels & 1) != 0)) ++pixels;
  return static_cast<int32_t>(pixels);
}
