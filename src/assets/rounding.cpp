// Turning the game's real values into the integers and floats it stores: the nearest value,
// halves to the even neighbour, with the ends of the range saturating instead of wrapping.
#include "assets/rounding.h"

#include <cfloat>
#include <cmath>
#include <limits>

int32_t round_half_even(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  // Within the range, adding 1.5 x 2^52 leaves no bits below the units, so the addition itself
  // rounds to the nearest integer, halves to even, as IEEE arithmetic does by default; the
  // subtraction is then exact. It costs two additions where floor and fmod cost calls, and
  // this runs for every moving thing every frame.
  constexpr double kUnitsOnly = 6755399441055744.0;
  const double whole = (value + kUnitsOnly) - kUnitsOnly;
  return static_cast<int32_t>(whole);
}

float round_to_float(double value) {
  if (std::fabs(value) > FLT_MAX) {
    // Halfway between FLT_MAX and the next power of two, the nearest float is the infinity.
    const double halfway = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    const float big = std::fabs(value) < halfway ? FLT_MAX : std::numeric_limits<float>::infinity();
    return std::copysign(big, static_cast<float>(value > 0 ? 1 : -1));
  }
  return static_cast<float>(value);
}
