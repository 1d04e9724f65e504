// The game's two roundings, shared by the data-file reader and every pool that turns a real
// position, speed or time into what it stores.
#pragma once

#include <cstdint>

// Nearest integer, halves to the even neighbour. Values beyond the 32-bit range saturate at
// its ends; NaN gives 0.
int32_t round_half_even(double value);

// The 32-bit float nearest the value; values beyond the float range become infinities.
float round_to_float(double value);
