// Keyboard, key queue, mouse and focus as the game polls them, kept from the page's events. The
// page hands its events over only while the game has yielded to it, so this state changes
// between two platform calls, never during one.
#include <string>

#include "platform/input/input_core.h"
#include "platform/input/pad_controls.h"
#include "platform/web/web_platform.h"

namespace {

struct Input {
  InputCore core;
  // Where the canvas was at the pointer's last event, and whether the page was in full screen:
  // the pointer is mapped through it at the next take.
  CanvasPlace place;
  bool fullscreen = false;
  // A pad's A held: the left button, which the core hears as a button the backend holds.
  bool pad_click_held = false;
};

// A pad's controls are key positions of their own to the core, after every key's.
constexpr int kPadPositions = 1 << 16;

Input input;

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
std::string key_entry(std::string_view code, int character, bool printable) {
  if (code == "Escape") return "\x1B";
  if (code == "Enter" || code == "NumpadEnter") return "\r";
  if (code == "Backspace") return "\b";
  if (code == "Tab") return "\t";
  if (is_modifier_or_lock(code)) return {};
  if (printable) {
    if (character >= 1 && character <= 127) return std::string(1, static_cast<char>(character));
    return {};
  }
  if (const int set1 = web_set1_code(code)) return std::string{'\xFF', static_cast<char>(set1)};
  return {};
}

std::string_view code_of(const WebEvent& event) {
  size_t length = 0;
  while (length < sizeof event.code && event.code[length] != '\0') ++length;
  return {event.code, length};
}

void press_key(const WebEvent& event) {
  const std::string_view code = code_of(event);
  const std::string entry =
      key_entry(code, static_cast<int>(event.character), event.printable != 0);
  const int position = web_key_position(code);
  // A key no PC keyboard has holds nothing, but may still type.
  if (position < 0) {
    if (!entry.empty() && input.core.focused()) input.core.queue_entry(entry);
    return;
  }
  input.core.press_key(position, web_set1_code(code), entry);
}

void release_key(const WebEvent& event) {
  const int position = web_key_position(code_of(event));
  if (position >= 0) input.core.release_key(position);
}

int button_bit(double button) {
  if (button == 0) return 1;
  if (button == 2) return 2;
  if (button == 1) return 4;
  return 0;
}

void move_pointer(const WebEvent& event) {
  input.core.move_pointer(event.x, event.y);
  input.place = {event.left, event.top, event.width, event.height};
  input.fullscreen = event.fullscreen != 0;
}

// The page reads the pad that counts (the first that moved) and says which control went down
// or up; what each control holds and queues is the same as on the desktop.
void work_pad(const WebEvent& event, bool down) {
  const int control = static_cast<int>(event.button);
  if (control < 0 || control >= kPadControlCount) return;
  const auto pad_control = static_cast<PadControl>(control);
  const int position = kPadPositions + control;
  if (!down) {
    input.core.release_key(position);
    if (pad_control == kPadClickControl) input.pad_click_held = false;
    return;
  }
  const bool fresh =
      input.core.press_key(position, kPadControlCode[pad_control], pad_control_entry(pad_control));
  if (pad_control == kPadClickControl && fresh) {
    input.pad_click_held = true;
    input.core.latch_press(kPadClickBit);
  }
}

PicturePlace picture_place(const CanvasPlace& place, int picture_w, int picture_h,
                           bool fullscreen) {
  return PicturePlace{place.left, place.top, place.width, place.height,
                      picture_w,  picture_h, fullscreen};
}

}  // namespace

MouseState canvas_mouse(const CanvasPlace& place, int picture_w, int picture_h, double page_x,
                        double page_y, int buttons, bool fullscreen) {
  return map_pointer(picture_place(place, picture_w, picture_h, fullscreen), page_x, page_y,
                     buttons);
}

void take_web_event(const WebEvent& event) {
  switch (static_cast<int>(event.kind)) {
    case WebEvent::kKeyDown:
      press_key(event);
      break;
    case WebEvent::kKeyUp:
      release_key(event);
      break;
    case WebEvent::kMouseMove:
      move_pointer(event);
      break;
    case WebEvent::kMouseDown:
      move_pointer(event);
      input.core.press_button(button_bit(event.button));
      break;
    case WebEvent::kMouseUp:
      move_pointer(event);
      input.core.release_button(button_bit(event.button));
      break;
    case WebEvent::kLeave:
      input.core.pointer_left();
      break;
    case WebEvent::kFocus:
      input.core.gain_focus();
      break;
    case WebEvent::kBlur:
      input.core.lose_focus();
      input.pad_click_held = false;
      break;
    case WebEvent::kHide:
      input.core.hide();
      break;
    case WebEvent::kShow:
      input.core.show();
      break;
    case WebEvent::kPadDown:
      work_pad(event, true);
      break;
    case WebEvent::kPadUp:
      work_pad(event, false);
      break;
    default:
      break;
  }
}

int held_key(int code) {
  return input.core.key_held(code);
}

std::string take_key_entry() {
  return input.core.read_key();
}

MouseState take_mouse(int picture_w, int picture_h) {
  input.core.place_picture(picture_place(input.place, picture_w, picture_h, input.fullscreen));
  return input.core.read_mouse(input.pad_click_held ? kPadClickBit : 0);
}

bool page_hidden() {
  return input.core.hidden();
}

void forget_web_input() {
  input = Input{};
}
