// A gamepad as the game hears it, the same on every platform: the controls a thumb can work
// that stand for a key of play, the scan code each holds, and the keys Start and Back queue.
// A backend translates its own pad's buttons and axes into these; the held keys, the queue and
// the click are then the input core's.
#pragma once

#include <array>
#include <string_view>

#include "platform/platform.h"

// The D-pad and the left stick move the ship, A, X, the right shoulder and the right trigger
// fire, Start pauses and Back is Escape.
enum PadControl {
  kPadLeft,
  kPadRight,
  kStickLeft,
  kStickRight,
  kButtonA,
  kButtonX,
  kRightShoulder,
  kRightTrigger,
  kButtonStart,
  kButtonBack,
  kPadControlCount
};

inline constexpr std::array<int, kPadControlCount> kPadControlCode = {
    kKeyLeft,  kKeyRight, kKeyLeft,  kKeyRight, kKeySpace,
    kKeySpace, kKeySpace, kKeySpace, kKeyP,     kKeyEscape};

// What a control queues as it starts to count, so the waits that read the queue hear it: Start
// and Back the keys they stand for, the others nothing.
constexpr std::string_view pad_control_entry(PadControl control) {
  if (control == kButtonStart) return "p";
  if (control == kButtonBack) return "\x1B";
  return {};
}

// A, besides firing, is the left mouse button: in the title menu it clicks.
inline constexpr PadControl kPadClickControl = kButtonA;
inline constexpr int kPadClickBit = 1;

// A stick or trigger pushed less than about a quarter of its travel holds nothing: one at rest,
// or brushed by a thumb on its way to a button.
inline constexpr double kPadDeadZone = 8192.0 / 32767.0;
