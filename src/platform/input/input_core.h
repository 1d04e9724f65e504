// The keyboard, key queue, mouse, focus and close request as the game polls them, kept in one
// place for every backend. A backend only translates its own events (SDL's, the page's, a
// script's) into the raw events below and answers the game's polls from the core, so the rules
// of what is held, what is queued and where the pointer falls are written once.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "platform/input/key_queue.h"
#include "platform/platform.h"

// Where the picture shows in the backend's own pointer coordinates (window pixels, the page's
// CSS pixels, or the screen's own pixels), and how large the picture is.
struct PicturePlace {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  int picture_w = 0;
  int picture_h = 0;
  // In full screen the pointer is always over the picture: it is clamped to the picture's
  // edge rather than read as away.
  bool fullscreen = false;
};

// The mouse as the game sees it, from the pointer at (x, y): mapped back through the place onto
// the picture. Outside the picture it reads all -1, except in full screen, where it is clamped
// to the picture. A place with no area reads all -1.
MouseState map_pointer(const PicturePlace& place, double x, double y, int buttons);

class InputCore {
 public:
  // ---- Raw events ------------------------------------------------------------------------

  // A key went down at a position (any number the backend names one physical key by: SDL's
  // scan code, the page's key position, or the scan code itself) with the PC set-1 code it
  // stands for (0 for a key without one), queueing `entry` ("" for none). A position already
  // down is a repeat: it queues its entry again but holds nothing more. While the program
  // lacks the focus, presses are dropped. Returns whether this was a fresh press.
  bool press_key(int position, int code, std::string_view entry = {});
  void release_key(int position);
  // A typed character: queued as one byte while focused, and only for ASCII 1 to 127, which is
  // all the game can read.
  void type_character(int byte);
  // A queue entry that comes from no key (a pad's button standing for one).
  void queue_entry(std::string entry);
  // The user asked to close the window or the page.
  void request_close();

  // The pointer is over the window at (x, y) in the backend's coordinates.
  void move_pointer(double x, double y);
  // The pointer's position changed with a button event, without saying whether it is over the
  // window (a drag let go outside it reports a position out there).
  void place_pointer(double x, double y);
  void pointer_entered();
  void pointer_left();
  // Mouse buttons by bit: 1 left, 2 right, 4 middle.
  void press_button(int bit);
  void release_button(int bit);
  // A press that the next read shows though no button is held (a pad's A button, which the
  // backend holds itself).
  void latch_press(int bit);

  void gain_focus();
  // Releases that happen elsewhere never reach us, so nothing may stay held.
  void lose_focus();

  // The window was minimised or hidden, or the page hidden; and shown again. The core only
  // records it: what a backend does while hidden is its own.
  void hide();
  void show();

  // Where the picture is now; the pointer is mapped through it at every read.
  void place_picture(const PicturePlace& place);

  // ---- Answers to the game's polls -------------------------------------------------------

  // key_held's contract: 1 while held, 0 for codes outside 1..127 and for every key while the
  // program lacks the focus. `also_held` is a hold the backend keeps itself (a pad's).
  int key_held(int code, bool also_held = false) const {
    if (code <= 0 || code >= 128 || !focused_) return 0;
    return held_[static_cast<size_t>(code)] > 0 || also_held ? 1 : 0;
  }
  // read_key's contract: the oldest queue entry, "" when empty.
  std::string read_key();
  // read_mouse's contract. Every read takes the presses latched since the last one, a read
  // that answers "not here" too: a press it could not report belongs to a moment the game has
  // already passed. `also_held` are buttons the backend holds itself.
  MouseState read_mouse(int also_held = 0);

  bool focused() const { return focused_; }
  bool hidden() const { return hidden_; }
  // Whether a close request waits in the queue for the game to take it.
  bool close_waiting() const { return queue_.holds_close(); }
  // The pointer's last position in the backend's coordinates; false while it is away.
  bool pointer(double& x, double& y) const;
  const PicturePlace& picture_place() const { return place_; }
  size_t queued() const { return queue_.size(); }

  // Back to a program that has seen nothing: nothing held, no focus, the pointer away, not
  // hidden, no picture; the queue too unless kept (a reopened screen keeps what was typed).
  void forget(bool keep_queue = false);

 private:
  bool focused_ = false;
  bool hidden_ = false;
  bool pointer_inside_ = false;
  double pointer_x_ = 0;
  double pointer_y_ = 0;
  int buttons_ = 0;
  // Buttons that went down since the last read. The game looks at the mouse once a frame and
  // acts on a press, so a click made and let go between two looks (a quick tap on a touchpad,
  // a slow frame) must still show in the next one.
  int pressed_since_read_ = 0;
  // The positions down and the code each stands for, and per code the number of positions
  // down with it: releasing Left keeps code 75 held while keypad 4 still is.
  std::map<int, int> down_;
  std::array<int, 128> held_{};
  PicturePlace place_;
  KeyQueue queue_;
};
