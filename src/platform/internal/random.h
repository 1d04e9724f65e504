// The game's pseudo-random generator, shared by every platform so that a seed gives the same
// sequence everywhere.
#pragma once

#include <cstdint>

// The generator's state when the program starts, before any seed.
inline constexpr uint32_t kStartRandomState = 1;

// The generator's whole state, for tests and tools that need to save and restore it.
uint32_t random_state();
void set_random_state(uint32_t state);
