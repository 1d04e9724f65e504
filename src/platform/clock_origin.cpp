// The starting reading of a real clock: counted from the machine's start, a machine up for days
// would read a million seconds, where a float only steps by sixteenths of a second.
#include "platform/internal/clock_origin.h"

#include <cmath>

// One second past a wall-clock second taken modulo 4096: the origin lies a second or more
// before the start, the start reads below 4098 s, and runs a second apart read apart.
double clock_start_reading(double wall_seconds) {
  const double whole = std::floor(wall_seconds);
  return 1.0 + (whole - 4096.0 * std::floor(whole / 4096.0));
}
