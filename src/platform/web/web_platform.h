// The pieces of the browser platform that do not need a browser: the page's events as the glue
// hands them over, the key-position table, the key queue and mouse that the game polls, and
// where the pointer falls on the picture. The platform's own tests build these natively.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

// One event of the page, written field by field by the JavaScript glue (which knows these
// offsets: every number is a double, the key position's name follows them).
struct WebEvent {
  enum Kind {
    kNone = 0,
    kKeyDown,
    kKeyUp,
    kMouseMove,
    kMouseDown,
    kMouseUp,
    kLeave,
    kFocus,
    kBlur,
    // The page went out of sight (visibilitychange to hidden) and came back.
    kHide,
    kShow,
    // A pad's control (a PadControl, in `button`) started or stopped being worked.
    kPadDown,
    kPadUp
  };
  double kind = kNone;
  // Key events: the character the key types (1 to 127, else 0) and whether it types any
  // character at all, ASCII or not. Mouse buttons: 0 left, 1 middle, 2 right, as the page
  // numbers them; for a pad's event, the control.
  double character = 0;
  double printable = 0;
  double button = 0;
  // Mouse events: the pointer in the page's CSS pixels, the canvas's on-screen rectangle at
  // that moment, and whether the page is in full screen.
  double x = 0;
  double y = 0;
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double fullscreen = 0;
  // KeyboardEvent.code: the key's position, whatever the layout.
  char code[32] = {};
};
inline constexpr size_t kWebEventNumbers = 11;
static_assert(offsetof(WebEvent, code) == kWebEventNumbers * sizeof(double));

// PC set-1 scan code of a key position (KeyboardEvent.code), 0 for one a PC keyboard has no code
// for. Extended keys share their code with the key they were added beside, as on a PC and as on
// the desktop (ArrowLeft and Numpad4 are both 75).
int web_set1_code(std::string_view code);

// The key position's own number among those a PC keyboard has, -1 for one it has not: how the
// input core tells ArrowLeft and Numpad4 apart though both hold code 75.
int web_key_position(std::string_view code);

// Where the canvas shows on the page, in CSS pixels.
struct CanvasPlace {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The mouse as the game sees it, from the pointer at (page_x, page_y): mapped back through the
// canvas's rectangle onto the picture_w x picture_h picture. Outside the picture it reads all
// -1, except in full screen, where it is clamped to the picture as on the desktop.
MouseState canvas_mouse(const CanvasPlace& place, int picture_w, int picture_h, double page_x,
                        double page_y, int buttons, bool fullscreen);

// Applies one page event to the keyboard, key queue, mouse and focus state.
void take_web_event(const WebEvent& event);

// What the platform operations answer from that state. held_key follows key_held's contract,
// take_key_entry read_key's; take_mouse takes the presses latched since the last take.
int held_key(int code);
std::string take_key_entry();
MouseState take_mouse(int picture_w, int picture_h);

// Whether the page is hidden, as its last kHide or kShow said.
bool page_hidden();

// Back to a page that has not been touched: nothing held, no focus, the pointer away, an empty
// queue.
void forget_web_input();
