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

// The pixel a position in tenths is drawn at: the nearest one, halves to the even neighbour.
inline int32_t to_pixel(int64_t tenths) {
  return round_half_even(static_cast<double>(tenths) / 10.0);
}
