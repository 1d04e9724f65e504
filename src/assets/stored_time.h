// The clock reads seconds as a double while every record keeps its times as 32-bit floats.
// These are the one place that rounding happens, with the clock flip of the pause and the step
// gate of the moving pools beside them. Each call reads the clock afresh, as every use of the
// clock in the game does.
#pragma once

#include <concepts>

#include "platform/platform.h"

// The current clock reading moved by offset seconds, as a stored time.
inline float stored_clock(double offset = 0) {
  return static_cast<float>(read_clock() + offset);
}

// The time since a stored time, itself rounded to a float.
inline float seconds_since(float mark) {
  return static_cast<float>(read_clock() - static_cast<double>(mark));
}

// Turns a stored time into its age and an age back into a time: done once when a pause begins
// and once when it ends, it moves the time forward by the length of the pause.
inline void flip_clock(float& mark) {
  mark = seconds_since(mark);
}

// The moving pools step at most once every 0.05 s. Most of them step once at least that much
// has passed; the ship and the formation wait for more. The comparison keeps the precision the
// elapsed time was taken in: a float is measured against 0.05 rounded to a float, a double
// against 0.05 itself.
inline constexpr double kStepSeconds = 0.05;

template <std::floating_point Seconds>
constexpr bool step_due(Seconds elapsed) {
  return elapsed >= static_cast<Seconds>(kStepSeconds);
}

template <std::floating_point Seconds>
constexpr bool step_overdue(Seconds elapsed) {
  return elapsed > static_cast<Seconds>(kStepSeconds);
}

// The whole gate of a pool or item that steps once at least kStepSeconds have passed: step is
// called with the elapsed time, and step_time is then stamped with a fresh reading. Until a
// step is due, step_time is left as it is.
template <typename Step>
void step_when_due(float& step_time, Step step) {
  const float elapsed = seconds_since(step_time);
  if (!step_due(elapsed)) return;
  step(elapsed);
  step_time = stored_clock();
}
