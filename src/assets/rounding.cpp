// Turning the game's real values into the floats it stores, with the ends of the range
// saturating instead of wrapping.
#include "assets/rounding.h"

#include <cfloat>
#include <cmath>
#include <limits>

float round_to_float(double value) {
  if (std::fabs(value) > FLT_MAX) {
    // Halfway between FLT_MAX and the next power of two, the nearest float is the infinity.
    const double halfway = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    const float big = std::fabs(value) < halfway ? FLT_MAX : std::numeric_limits<float>::infinity();
    return std::copysign(big, static_cast<float>(value > 0 ? 1 : -1));
  }
  return static_cast<float>(value);
}
