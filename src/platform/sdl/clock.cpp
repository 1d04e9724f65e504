// The game's clock and its sleep on the real machine. Every time the game keeps is a 32-bit
// float, so the clock must read small numbers: counted from the machine's start, a machine up
// for days would read a million seconds, where a float only steps by sixteenths of a second.
#include <chrono>

#include "platform/internal/clock_origin.h"
#include "platform/internal/probe.h"
#include "platform/sdl/sdl_platform.h"

namespace {

struct ClockStart {
  uint64_t counter = 0;
  double frequency = 1;
  double reading = 0;
};

// Fixed by the first look at the clock, which the game takes right at start-up.
const ClockStart& clock_start() {
  static const ClockStart start = [] {
    const double wall =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return ClockStart{SDL_GetPerformanceCounter(),
                      static_cast<double>(SDL_GetPerformanceFrequency()),
                      clock_start_reading(wall)};
  }();
  return start;
}

}  // namespace

// The game reads the clock a hundred times a frame: one look at the counter serves both the
// window and the reading. Time the window spent out of sight is left out, so a game that was
// suspended reads on from where it stopped.
double read_clock() {
  const ClockStart& start = clock_start();
  uint64_t now = SDL_GetPerformanceCounter();
  const uint64_t suspended_before = suspended_ticks();
  serve_window(now);
  if (suspended_ticks() != suspended_before) now = SDL_GetPerformanceCounter();
  const uint64_t running = now - start.counter - suspended_ticks();
  return probe_clock_read(start.reading + static_cast<double>(running) / start.frequency);
}

// Sleeps in short slices so that the window keeps showing the visible page and keeps taking
// its events in; the total follows the counter, not the number of slices, and leaves out any
// time the window spent out of sight.
void sleep_ms(int milliseconds) {
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t begin = SDL_GetPerformanceCounter();
  const uint64_t suspended_at_begin = suspended_ticks();
  const uint64_t length =
      milliseconds > 0 ? static_cast<uint64_t>(milliseconds) * frequency / 1000 : 0;
  for (;;) {
    uint64_t now = SDL_GetPerformanceCounter();
    const uint64_t suspended_before = suspended_ticks();
    serve_window(now);
    if (suspended_ticks() != suspended_before) now = SDL_GetPerformanceCounter();
    const uint64_t passed = now - begin - (suspended_ticks() - suspended_at_begin);
    if (passed >= length) return;
    const uint64_t left_ms = (length - passed) * 1000 / frequency;
    SDL_Delay(static_cast<uint32_t>(left_ms < 4 ? (left_ms < 1 ? 1 : left_ms) : 4));
  }
}
