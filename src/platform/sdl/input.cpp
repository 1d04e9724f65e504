// Keyboard, key queue, mouse and focus as the game polls them, kept from the window's events.
// The game busy-waits on key_held without calling anything else, so every answer here first
// lets the window take its events in.
#include <string>
#include <utility>

#include "platform/input/input_core.h"
#include "platform/internal/probe.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr unsigned kKeyPollsPerService = 8;

struct Input {
  InputCore core;
  // SDL follows the close button of its last window with a quit event of its own; the user
  // asked once, so the quit that answers a close is not queued again.
  bool quit_follows_close = false;
  // How often the game has asked for Left or Right: while it keeps asking, it is playing.
  uint64_t move_key_polls = 0;
};

Input input;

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
std::string key_entry(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_ESCAPE:
      return "\x1B";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "\r";
    case SDLK_BACKSPACE:
      return "\b";
    case SDLK_TAB:
      return "\t";
    default:
      break;
  }
  if (is_modifier_or_lock(key.scancode)) return {};
  if (is_keypad_number(key.scancode) && (key.mod & KMOD_NUM)) return {};
  const bool types_text =
      (key.sym & SDLK_SCANCODE_MASK) == 0 && key.sym >= SDLK_SPACE && key.sym != SDLK_DELETE;
  if (types_text && !is_keypad_number(key.scancode)) return {};
  const int code = set1_code(key.scancode);
  if (code == 0) return {};
  return std::string{'\xFF', static_cast<char>(code)};
}

void press_key(const SDL_KeyboardEvent& event) {
  const SDL_Scancode key = event.keysym.scancode;
  if (key < 0 || key >= SDL_NUM_SCANCODES) return;
  const bool fresh = input.core.press_key(key, set1_code(key), key_entry(event.keysym));
  if (fresh && key == SDL_SCANCODE_M) toggle_sound_mute();
  if (fresh && key == SDL_SCANCODE_N) toggle_music();
}

void type_text(const char* text) {
  for (const char* c = text; *c; ++c) input.core.type_character(static_cast<unsigned char>(*c));
}

void take_window_event(const SDL_WindowEvent& event) {
  if (event.windowID != screen_view().window_id) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      input.core.gain_focus();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      input.core.lose_focus();
      ignore_pad_controls();
      break;
    case SDL_WINDOWEVENT_ENTER:
      input.core.pointer_entered();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      input.core.pointer_left();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      input.core.request_close();
      input.quit_follows_close = true;
      break;
    // Some systems minimise without hiding and others hide without minimising: either one
    // takes the window out of sight, and the window's return says so again.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      input.core.hide();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      input.core.show();
      break;
    default:
      break;
  }
}

// The picture as the window shows it now, for the pointer's mapping; no window, no picture.
void place_picture_for_pointer() {
  const ScreenView view = screen_view();
  if (view.window_id == 0) return input.core.place_picture(PicturePlace{});
  input.core.place_picture(picture_place(view.box, view.width, view.height, view.fullscreen));
}

}  // namespace

void take_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      take_window_event(event.window);
      break;
    case SDL_QUIT:
      if (!input.quit_follows_close) input.core.request_close();
      input.quit_follows_close = false;
      break;
    case SDL_KEYDOWN:
      press_key(event.key);
      break;
    case SDL_KEYUP:
      input.core.release_key(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      type_text(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      // Motion reaches us only while the pointer is over the window or dragged from it.
      input.core.move_pointer(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      input.core.place_pointer(event.button.x, event.button.y);
      input.core.press_button(button_bit(event.button.button));
      break;
    case SDL_MOUSEBUTTONUP:
      input.core.place_pointer(event.button.x, event.button.y);
      input.core.release_button(button_bit(event.button.button));
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      take_pad_event(event, input.core.focused());
      break;
    default:
      break;
  }
}

void forget_input(bool drop_queue) {
  input.core.forget(!drop_queue);
  input.quit_follows_close = false;
  input.move_key_polls = 0;
  ignore_pad_controls();
}

void queue_key_entry(std::string entry) {
  input.core.queue_entry(std::move(entry));
}

void latch_button_press(int bit) {
  input.core.latch_press(bit);
}

void point_at(int x, int y) {
  input.core.move_pointer(x, y);
}

bool window_pointer(int& x, int& y) {
  double at_x = 0;
  double at_y = 0;
  const bool inside = input.core.pointer(at_x, at_y);
  x = static_cast<int>(at_x);
  y = static_cast<int>(at_y);
  return inside;
}

bool window_focused() {
  return input.core.focused();
}

bool window_hidden() {
  return input.core.hidden();
}

bool close_waiting() {
  return input.core.close_waiting();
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
  const bool pad_holds_it = code > 0 && code < 128 && pad_holds(code);
  return probe_key_held(code, input.core.key_held(code, pad_holds_it));
}

std::string read_key() {
  serve_window();
  return input.core.read_key();
}

MouseState read_mouse() {
  serve_window();
  place_picture_for_pointer();
  return input.core.read_mouse(pad_buttons());
}
