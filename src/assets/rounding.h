// The game's two roundings, shared by the data-file reader and every pool that turns a real
// position, speed or time into what it stores.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Nearest integer, halves to the even neighbour. Values beyond the 32-bit range saturate at
// its ends; NaN gives 0. Inline, as every moving thing goes through it twice a frame when it
// moves and twice more when it is drawn.
inline int32_t round_half_even(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  // Within the range, adding 1.5 x 2^52 leaves no bits below the units, so the addition itself
  // rounds to the nearest integer, halves to even, as IEEE arithmetic does by default; the
  // subtraction is then exact. It costs two additions where floor and fmod cost calls.
  constexpr double kUnitsOnly = 6755399441055744.0;
  const double whole = (value + kUnitsOnly) - kUnitsOnly;
  return static_cast<int32_t>(whole);
}

// The 32-bit float nearest the value; values beyond the float range become infinities.
float round_to_float(double value);
