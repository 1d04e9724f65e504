// Keyboard, key queue, mouse and focus as the game polls them, kept from the page's events. The
// page hands its events over only while the game has yielded to it, so this state changes
// between two platform calls, never during one.
#include <array>
#include <cmath>
#include <set>

#include "platform/internal/key_queue.h"
#include "platform/web/web_platform.h"

namespace {

struct Input {
  bool focused = false;
  bool pointer_inside = false;
  bool fullscreen = false;
  double pointer_x = 0;
  double pointer_y = 0;
  CanvasPlace place;
  int buttons = 0;
  // Buttons that went down since the last take. The game looks at the mouse once a frame and
  // acts on a press, so a click made and let go between two looks must still show in the next.
  int pressed_since_read = 0;
  // The key positions down, and per scan code the number of them: releasing ArrowLeft keeps
  // code 75 held while Numpad4 still is.
  std::set<std::string, std::less<>> down;
  std::array<int, 128> held{};
  KeyQueue queue;
};

Input input;

void queue_entry(std::string entry) {
  input.queue.push(std::move(entry));
}

void release_everything() {
  input.down.clear();
  input.held.fill(0);
  input.buttons = 0;
  input.pressed_since_read = 0;
}

bool is_modifier_or_lock(std::string_view code) {
  constexpr std::string_view kQuiet[] = {
      "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight",  "MetaLeft",
      "MetaRight", "OSLeft",     "OSRight",     "CapsLock",     "NumLock", "ScrollLock"};
  for (std::string_view quiet : kQuiet) {
    if (code == quiet) return true;
  }
  return false;
}

// What a key press puts in the queue, as on the desktop: Escape, Enter, Backspace and Tab as
// their control characters (27, 13, 8, 9); a key that types an ASCII character that character;
// a key that types anything else (or types with Ctrl held) nothing; every other key byte 255
// followed by its set-1 scan code. No key has code 107, the "k" of the close request.
// Modifiers and locks queue nothing.
void queue_key_press(std::string_view code, int character, bool printable) {
  if (code == "Escape") return queue_entry("\x1B");
  if (code == "Enter" || code == "NumpadEnter") return queue_entry("\r");
  if (code == "Backspace") return queue_entry("\b");
  if (code == "Tab") return queue_entry("\t");
  if (is_modifier_or_lock(code)) return;
  if (printable) {
    if (character >= 1 && character <= 127)
      queue_entry(std::string(1, static_cast<char>(character)));
    return;
  }
  if (const int set1 = web_set1_code(code))
    queue_entry(std::string{'\xFF', static_cast<char>(set1)});
}

std::string_view code_of(const WebEvent& event) {
  size_t length = 0;
  while (length < sizeof event.code && event.code[length] != '\0') ++length;
  return {event.code, length};
}

void press_key(const WebEvent& event) {
  const std::string_view code = code_of(event);
  const int set1 = web_set1_code(code);
  if (set1 != 0 && input.down.insert(std::string(code)).second) ++input.held[set1];
  queue_key_press(code, static_cast<int>(event.character), event.printable != 0);
}

void release_key(const WebEvent& event) {
  const auto position = input.down.find(code_of(event));
  if (position == input.down.end()) return;
  input.down.erase(position);
  --input.held[web_set1_code(code_of(event))];
}

int button_bit(double button) {
  if (button == 0) return 1;
  if (button == 2) return 2;
  if (button == 1) return 4;
  return 0;
}

void move_pointer(const WebEvent& event) {
  input.pointer_inside = true;
  input.pointer_x = event.x;
  input.pointer_y = event.y;
  input.place = {event.left, event.top, event.width, event.height};
  input.fullscreen = event.fullscreen != 0;
}

int clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

}  // namespace

MouseState canvas_mouse(const CanvasPlace& place, int picture_w, int picture_h, double page_x,
                        double page_y, int buttons, bool fullscreen) {
  if (place.width <= 0 || place.height <= 0 || picture_w <= 0 || picture_h <= 0) return {};
  // A picture pixel covers [k, k + 1) of the scaled-down position, so the floor finds it and a
  // pointer a hair left of the canvas lands on -1.
  int x = static_cast<int>(std::floor((page_x - place.left) * picture_w / place.width));
  int y = static_cast<int>(std::floor((page_y - place.top) * picture_h / place.height));
  if (fullscreen) {
    x = clamp(x, 0, picture_w - 1);
    y = clamp(y, 0, picture_h - 1);
  } else if (x < 0 || y < 0 || x >= picture_w || y >= picture_h) {
    return {};
  }
  return MouseState{x, y, buttons};
}

void take_web_event(const WebEvent& event) {
  switch (static_cast<int>(event.kind)) {
    case WebEvent::kKeyDown:
      // The page sends keys only to the focused canvas, but a key that was already on its way
      // when the focus went must not be held afterwards.
      if (input.focused) press_key(event);
      break;
    case WebEvent::kKeyUp:
      release_key(event);
      break;
    case WebEvent::kMouseMove:
      move_pointer(event);
      break;
    case WebEvent::kMouseDown:
      move_pointer(event);
      input.buttons |= button_bit(event.button);
      input.pressed_since_read |= button_bit(event.button);
      break;
    case WebEvent::kMouseUp:
      move_pointer(event);
      input.buttons &= ~button_bit(event.button);
      break;
    case WebEvent::kLeave:
      input.pointer_inside = false;
      break;
    case WebEvent::kFocus:
      input.focused = true;
      break;
    case WebEvent::kBlur:
      // Releases that happen elsewhere never reach the page, so nothing may stay held.
      input.focused = false;
      release_everything();
      break;
    default:
      break;
  }
}

int held_key(int code) {
  if (code <= 0 || code > 127 || !input.focused) return 0;
  return input.held[static_cast<size_t>(code)] > 0 ? 1 : 0;
}

std::string take_key_entry() {
  return input.queue.pop();
}

// Every take consumes the latched presses, one that answers "not here" too: a press it could
// not report belongs to a moment the game has already passed.
MouseState take_mouse(int picture_w, int picture_h) {
  const int buttons = input.buttons | input.pressed_since_read;
  input.pressed_since_read = 0;
  if (!input.focused) return {};
  if (!input.fullscreen && !input.pointer_inside) return {};
  return canvas_mouse(input.place, picture_w, picture_h, input.pointer_x, input.pointer_y, buttons,
                      input.fullscreen);
}

void forget_web_input() {
  input = Input{};
}
