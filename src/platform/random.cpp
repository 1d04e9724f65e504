// The game's pseudo-random numbers: the example generator of the C standard's rand(), so a
// seed gives one fixed sequence on every platform and compiler.
#include <cmath>

#include "platform/internal/random.h"
#include "platform/platform.h"

namespace {

uint32_t next_state = kStartRandomState;

// Fifteen bits per draw, 0 to 32767, exactly as the standard's example rand() gives them.
uint32_t draw_15_bits() {
  next_state = next_state * 1103515245u + 12345u;
  return (next_state / 65536u) % 32768u;
}

// Truncates toward zero and wraps into 32 bits the way a two's complement conversion would,
// without undefined behaviour for any double: -1 seeds 4294967295, 2^32 + 5 seeds 5, and
// NaN and the infinities seed 0.
uint32_t seed_bits(double seed) {
  if (!std::isfinite(seed)) return 0;
  double wrapped = std::fmod(std::trunc(seed), 4294967296.0);
  if (wrapped < 0) wrapped += 4294967296.0;
  return static_cast<uint32_t>(wrapped);
}

}  // namespace

double random_unit() {
  return draw_15_bits() / 32768.0;
}

void seed_random(double seed) {
  next_state = seed_bits(seed);
  draw_15_bits();
}

uint32_t random_state() {
  return next_state;
}
void set_random_state(uint32_t state) {
  next_state = state;
}
