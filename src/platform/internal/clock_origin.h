// Where the clock of a real machine starts, shared by the window and the browser: the game
// seeds its random numbers from the first reading, and keeps every time as a 32-bit float.
#pragma once

// What read_clock gives at the program's start, from the wall-clock seconds of that moment.
// It stays below a few thousand seconds, where a 32-bit float still resolves well under a
// millisecond, and it changes every wall-clock second, so each run seeds differently.
double clock_start_reading(double wall_seconds);
