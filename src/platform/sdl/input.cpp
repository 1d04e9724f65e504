// Keyboard, key queue, mouse and focus as the game polls them, kept from the window's events.
// The game busy-waits on key_held without calling anything else, so every answer here first
// lets the window take its events in.
#include <array>

#include "platform/internal/key_queue.h"
#include "platform/internal/probe.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr unsigned kKeyPollsPerService = 8;

struct Input {
  bool focused = false;
  bool pointer_inside = false;
  int pointer_x = 0;
  int pointer_y = 0;
  int buttons = 0;
  // Buttons that went down since the last read_mouse. The game looks at the mouse once a
  // frame and acts on a press, so a click made and let go between two looks (a quick tap on
  // a touchpad, a slow frame) must still show in the next one.
  int pressed_since_read = 0;
  // Per key position, and per scan code the number of keys down with it: releasing Left
  // keeps code 75 held while keypad 4 still is.
  std::array<bool, SDL_NUM_SCANCODES> down{};
  std::array<int, 128> held{};
  KeyQueue queue;
  // SDL follows the close button of its last window with a quit event of its own; the user
  // asked once, so the quit that answers a close is not queued again.
  bool quit_follows_close = false;
  // How often the game has asked for Left or Right: while it keeps asking, it is playing.
  uint64_t move_key_polls = 0;
};

Input input;

void queue_entry(std::string entry) {
  input.queue.push(std::move(entry));
}

void release_everything() {
  input.down.fill(false);
  input.held.fill(0);
  input.buttons = 0;
  input.pressed_since_read = 0;
}

int button_bit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

bool is_keypad_number(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_0) || key == SDL_SCANCODE_KP_PERIOD;
}

bool is_modifier_or_lock(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI) || key == SDL_SCANCODE_CAPSLOCK ||
         key == SDL_SCANCODE_NUMLOCKCLEAR || key == SDL_SCANCODE_SCROLLLOCK;
}

// What a key press puts in the queue besides the typed text that SDL sends on its own:
// Escape, Enter, Backspace and Tab as their control characters (27, 13, 8, 9), every other key
// that types nothing as byte 255 followed by its set-1 scan code. No key has code 107, the
// "k" of the close request. Keys that type a character (keypad numbers with Num Lock on)
// leave it to the text, and modifiers and locks queue nothing.
void queue_key_press(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_ESCAPE:
      return queue_entry("\x1B");
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return queue_entry("\r");
    case SDLK_BACKSPACE:
      return queue_entry("\b");
    case SDLK_TAB:
      return queue_entry("\t");
    default:
      break;
  }
  if (is_modifier_or_lock(key.scancode)) return;
  if (is_keypad_number(key.scancode) && (key.mod & KMOD_NUM)) return;
  const bool types_text =
      (key.sym & SDLK_SCANCODE_MASK) == 0 && key.sym >= SDLK_SPACE && key.sym != SDLK_DELETE;
  if (types_text && !is_keypad_number(key.scancode)) return;
  const int code = set1_code(key.scancode);
  if (code != 0) queue_entry(std::string{'\xFF', static_cast<char>(code)});
}

void press_key(const SDL_KeyboardEvent& event) {
  const SDL_Scancode key = event.keysym.scancode;
  if (key < 0 || key >= SDL_NUM_SCANCODES) return;
  if (!input.down[key]) {
    input.down[key] = true;
    if (const int code = set1_code(key)) ++input.held[code];
    if (key == SDL_SCANCODE_M) toggle_sound_mute();
  }
  queue_key_press(event.keysym);
}

void release_key(const SDL_KeyboardEvent& event) {
  const SDL_Scancode key = event.keysym.scancode;
  if (key < 0 || key >= SDL_NUM_SCANCODES || !input.down[key]) return;
  input.down[key] = false;
  if (const int code = set1_code(key)) --input.held[code];
}

// Only ASCII goes in, a byte an entry; other characters have no byte the game could read.
void queue_text(const char* text) {
  for (const char* c = text; *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte >= 1 && byte <= 127) queue_entry(std::string(1, *c));
  }
}

void take_window_event(const SDL_WindowEvent& event) {
  if (event.windowID != screen_view().window_id) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      input.focused = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Releases that happen elsewhere never reach us, so nothing may stay held.
      input.focused = false;
      release_everything();
      ignore_pad_controls();
      break;
    case SDL_WINDOWEVENT_ENTER:
      input.pointer_inside = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      input.pointer_inside = false;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      queue_entry(std::string(kCloseRequest));
      input.quit_follows_close = true;
      break;
    default:
      break;
  }
}

int floor_div(int value, int divisor) {
  const int quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

int clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

}  // namespace

MouseState picture_mouse(const Letterbox& box, int picture_w, int picture_h, int area_x, int area_y,
                         int buttons, bool fullscreen) {
  const int scale = box.scale > 0 ? box.scale : 1;
  int x = floor_div(area_x - box.x, scale);
  int y = floor_div(area_y - box.y, scale);
  if (fullscreen) {
    x = clamp(x, 0, picture_w - 1);
    y = clamp(y, 0, picture_h - 1);
  } else if (x < 0 || y < 0 || x >= picture_w || y >= picture_h) {
    return MouseState{};
  }
  return MouseState{x, y, buttons};
}

void take_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      take_window_event(event.window);
      break;
    case SDL_QUIT:
      if (!input.quit_follows_close) queue_entry(std::string(kCloseRequest));
      input.quit_follows_close = false;
      break;
    case SDL_KEYDOWN:
      press_key(event.key);
      break;
    case SDL_KEYUP:
      release_key(event.key);
      break;
    case SDL_TEXTINPUT:
      queue_text(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      // Motion reaches us only while the pointer is over the window or dragged from it.
      input.pointer_inside = true;
      input.pointer_x = event.motion.x;
      input.pointer_y = event.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
      input.buttons |= button_bit(event.button.button);
      input.pressed_since_read |= button_bit(event.button.button);
      input.pointer_x = event.button.x;
      input.pointer_y = event.button.y;
      break;
    case SDL_MOUSEBUTTONUP:
      input.buttons &= ~button_bit(event.button.button);
      input.pointer_x = event.button.x;
      input.pointer_y = event.button.y;
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      take_pad_event(event, input.focused);
      break;
    default:
      break;
  }
}

void forget_input(bool drop_queue) {
  KeyQueue queue = std::move(input.queue);
  input = Input{};
  if (!drop_queue) input.queue = std::move(queue);
  ignore_pad_controls();
}

void queue_key_entry(std::string entry) {
  queue_entry(std::move(entry));
}

void latch_button_press(int bit) {
  input.pressed_since_read |= bit;
}

void point_at(int x, int y) {
  input.pointer_inside = true;
  input.pointer_x = x;
  input.pointer_y = y;
}

bool window_pointer(int& x, int& y) {
  x = input.pointer_x;
  y = input.pointer_y;
  return input.pointer_inside;
}

bool window_focused() {
  return input.focused;
}

uint64_t move_key_polls() {
  return input.move_key_polls;
}

// The key waits call this over a hundred times a pass and nothing else, so the window is
// looked after only every few calls: a few dozen nanoseconds apart in such a loop, far
// finer than the millisecond its events are taken in at.
int key_held(int code) {
  static unsigned calls = 0;
  if (++calls % kKeyPollsPerService == 0) serve_window();
  if (code == kKeyLeft || code == kKeyRight) ++input.move_key_polls;
  if (code <= 0 || code > 127 || !input.focused) return probe_key_held(code, 0);
  return probe_key_held(code, input.held[code] > 0 || pad_holds(code) ? 1 : 0);
}

std::string read_key() {
  serve_window();
  return input.queue.pop();
}

// Every read takes the latched presses, one that answers "not here" too: a press it could
// not report belongs to a moment the game has already passed.
MouseState read_mouse() {
  serve_window();
  const int buttons = input.buttons | input.pressed_since_read | pad_buttons();
  input.pressed_since_read = 0;
  const ScreenView view = screen_view();
  if (!input.focused || view.window_id == 0) return MouseState{};
  if (!view.fullscreen && !input.pointer_inside) return MouseState{};
  return picture_mouse(view.box, view.width, view.height, input.pointer_x, input.pointer_y, buttons,
                       view.fullscreen);
}
