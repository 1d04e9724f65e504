// The pieces of the SDL platform that its own files share: the scan-code table, the picture
// placement, the clock's starting reading and the event intake. The game never includes this;
// the platform's own tests do, to drive the window without a keyboard or a mouse.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/input/input_core.h"
#include "platform/internal/clock_origin.h"
#include "platform/platform.h"

// PC set-1 scan code of an SDL key, 0 for a key a PC keyboard has no code for. Extended keys
// share their code with the key they were added beside, as on a PC (Left arrow and keypad 4
// are both 75).
int set1_code(SDL_Scancode key);

// Where the picture sits in the window's drawing area: its top-left corner and the whole
// factor it is magnified by.
struct Letterbox {
  int x = 0;
  int y = 0;
  int scale = 1;
};

// The largest whole magnification of a picture_w x picture_h picture that fits an area of
// area_w x area_h, centred; never below 1, so a too-small area shows the picture's middle.
Letterbox fit_picture(int area_w, int area_h, int picture_w, int picture_h);

// Where the picture falls in the drawing area, for the input core's pointer mapping.
PicturePlace picture_place(const Letterbox& box, int picture_w, int picture_h, bool fullscreen);

// The mouse as the game sees it, from the pointer at (area_x, area_y) in the drawing area.
// In a window a pointer outside the picture reads all -1; in full screen it is clamped to
// the picture.
MouseState picture_mouse(const Letterbox& box, int picture_w, int picture_h, int area_x, int area_y,
                         int buttons, bool fullscreen);

// Draws a picture_w x picture_h picture into a 32-bit target of target_w x target_h pixels,
// rows target_pitch pixels apart, magnified by repeating pixels and placed as box says. What
// falls outside the target is left out; the target outside the picture is left as it was.
void draw_picture(const uint32_t* picture, int picture_w, int picture_h, const Letterbox& box,
                  uint32_t* target, int target_w, int target_h, int target_pitch);

// The window's title: the program file's name without its directory and extension.
std::string window_title(std::string_view program_path);

// ---- Between the platform's own files --------------------------------------------------------

// The open window as the event intake needs it; window_id 0 while none is open.
struct ScreenView {
  uint32_t window_id = 0;
  bool fullscreen = false;
  Letterbox box;
  int width = 0;
  int height = 0;
};
ScreenView screen_view();

// Keeps the window alive from inside every platform operation: takes the window's events in
// (at most about once a millisecond) and shows the visible page when a refresh is due. The
// second form takes a performance-counter reading the caller already has, so a clock reading
// costs one look at the counter.
void serve_window();
void serve_window(uint64_t now);

// Counter ticks the window has spent minimised or hidden since the screen first opened: the
// platform's clock leaves them out, so a game comes back exactly where it was.
uint64_t suspended_ticks();

// Takes in every waiting event now, whatever the time since the last intake.
void pump_window_events();

// Called after every event intake, from inside whatever platform operation the game is in, so
// a test's programmatic player can act in the game's own waits (none by default). Events the
// hook causes are taken in at the next intake.
void set_intake_hook(std::function<void()> hook);

// Applies one window event to the keyboard, key queue, mouse and focus state.
void take_event(const SDL_Event& event);

// Drops everything held and pointed at, and the focus, so a new window starts from a clean
// slate; the key queue goes too with drop_queue (a reopened screen keeps what was typed).
void forget_input(bool drop_queue);

// Closes the window and shuts SDL down without ending the program (tests switch drivers).
void close_screen();

// When the program's first screen cannot be opened at all (SDL's video or its first window
// fails, as with no display to reach), open_screen says so on stderr, "NAME: cannot open a
// window: REASON", and ends the program with status 1. A screen that fails after one has
// opened is only reported by open_screen's result. Tests that try one video driver after
// another turn the exit off.
void set_first_screen_required(bool required);

// ---- Gamepads ---------------------------------------------------------------------------------
//
// A pad only ever stands in for the keyboard and the mouse: it holds scan codes, queues keys,
// moves the pointer and holds the left button. Pads are opened as they are plugged in, and the
// first one that moves is the one that counts.

// Makes SDL report pads; without pad support the game plays on with the keyboard.
void start_pads();
// Closes every pad and forgets them, before SDL shuts down.
void close_pads();
// Applies a pad event: plugged in, unplugged, button, stick or trigger. Controls pressed while
// the window lacks the focus do not count until pressed again.
void take_pad_event(const SDL_Event& event, bool focused);
// The window lost the focus: every control down now stops counting until pressed again.
void ignore_pad_controls();
// Whether the pad holds the scan code, and which mouse buttons it holds (bit 0 for A).
bool pad_holds(int code);
int pad_buttons();
// Pads open now.
int open_pad_count();
// Moves the system pointer by the sticks held, at most every few milliseconds.
void move_pointer_by_pads(uint64_t now);

// What the pads ask of the keyboard and mouse state: a key queue entry, a button press that the
// next mouse read shows, the pointer put at a point of the drawing area, and where the pointer
// is (false when outside the window); whether the window has the focus, and how often the game
// has asked for Left or Right.
void queue_key_entry(std::string entry);
void latch_button_press(int bit);
void point_at(int x, int y);
bool window_pointer(int& x, int& y);
bool window_focused();
// Whether the window is minimised or hidden, and whether a close request waits in the queue.
bool window_hidden();
bool close_waiting();
uint64_t move_key_polls();

// ---- Sound ----------------------------------------------------------------------------------

// M, pressed in the window: sound off, or back on. The key still reaches the game as any key.
void toggle_sound_mute();

// N, pressed in the window: the music off, or back on. The key still reaches the game.
void toggle_music();

// The music fades out and stands still while the game is suspended, and goes on from there.
void pause_music(bool paused);

// Whether an audio device is open and playing the mix.
bool sound_device_open();

// Stops and restarts the audio device while the window is out of sight; the sounds playing go
// on from where they stopped.
void pause_sound_device(bool paused);

// Closes the audio device; the next load_sound opens it again.
void close_audio();
