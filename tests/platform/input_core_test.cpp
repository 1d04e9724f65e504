// The input rules every backend shares, once: what a press holds and queues, what the focus
// lets go of, how a quick click lasts until the next look, and where the pointer falls on the
// picture. Each case feeds raw events to a fresh core that has the focus and a 320 x 240
// picture filling a window, then asks as the game does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input/input_core.h"

namespace {

constexpr int kA = 30;  // the A key's code, typing "a"
// These are key positions, the first argument of press_key, and not codes: two positions may
// report the same code, as Left and keypad 4 do with 75.
constexpr int kLeftPosition = 1;
constexpr int kKeypad4Position = 2;

// Spans the whole 320 x 240 picture at a whole-number scale: at scale 3 from left 100 it is 960
// wide and ends at 1060.
PicturePlace window_place(double left, double top, int scale, bool fullscreen = false) {
  return PicturePlace{left, top, 320.0 * scale, 240.0 * scale, 320, 240, fullscreen};
}

// What a look gives when there is no pointer on the picture. Cases that name no mouse values
// expect it at both looks.
constexpr MouseState kAway{};

// Filled by position, so the field order matters to every entry below. A field left out is still
// checked: its default expects an empty queue or a mouse that is away.
struct Case {
  const char* name;
  std::function<void(InputCore&)> events;
  int code = 0;  // the key asked for, and whether it reads held
  int held = 0;
  const char* queue = "";    // every entry, each followed by '|'
  MouseState first = kAway;  // the next read of the mouse, and the one after it
  MouseState second = kAway;
  // Runs after the first look and before the second; null means nothing happens between them.
  std::function<void(InputCore&)> between = nullptr;  // events between the two reads
};

// Empties the queue, since an empty string from read_key means nothing is left. The '|' keeps
// entries apart: two presses of "a" give "a|a|", while one entry "aa" would give "aa|".
std::string drain(InputCore& core) {
  std::string all;
  for (std::string entry = core.read_key(); !entry.empty(); entry = core.read_key())
    all += entry + '|';
  return all;
}

void expect_mouse(const MouseState& got, const MouseState& want, const char* which) {
  EXPECT_EQ(got.x, want.x) << which;
  EXPECT_EQ(got.y, want.y) << which;
  EXPECT_EQ(got.buttons, want.buttons) << which;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      // ---- Keys
      {"a press holds its code and queues its entry",
       [](InputCore& c) { c.press_key(kA, kA, "a"); }, kA, 1, "a|"},
      {"a release lets go",
       [](InputCore& c) {
         c.press_key(kA, kA, "a");
         c.release_key(kA);
       },
       kA, 0, "a|"},
      {"two keys of one code hold it until both are up",
       [](InputCore& c) {
         c.press_key(kLeftPosition, 75, "\xFF\x4B");
         // No entry is given here, so only the first press queues. The code stays held because the
         // keypad's position is still down after the other is released.
         c.press_key(kKeypad4Position, 75);
         c.release_key(kLeftPosition);
       },
       75, 1, "\xFF\x4B|"},
      {"a repeat queues again but holds no more",
       [](InputCore& c) {
         c.press_key(kA, kA, "a");
         // The same position pressed again is a repeat, so the single release below is enough to
         // let go.
         c.press_key(kA, kA, "a");
         c.release_key(kA);
       },
       kA, 0, "a|a|"},
      {"a stray release takes nothing below nothing",
       [](InputCore& c) {
         // If the releases counted down to -2, the press after them would reach only -1 and the
         // key would not read held.
         c.release_key(kA);
         c.release_key(kA);
         c.press_key(kA, kA);
       },
       kA, 1},
      {"codes outside the keyboard never read held", [](InputCore& c) { c.press_key(128, 128); },
       128, 0},
      {"presses and typing without the focus are dropped",
       [](InputCore& c) {
         c.lose_focus();
         c.press_key(kA, kA, "a");
         c.type_character('b');
         // The focus is back before the checks, so a 0 here shows the press was dropped and not
         // merely masked by the missing focus.
         c.gain_focus();
       },
       kA, 0},
      {"losing the focus lets go of every key, and regaining it brings none back",
       [](InputCore& c) {
         c.press_key(kA, kA, "a");
         c.lose_focus();
         c.gain_focus();
       },
       kA, 0, "a|"},
      {"a release after the focus came back does not go below nothing",
       [](InputCore& c) {
         c.press_key(kA, kA);
         c.lose_focus();
         c.gain_focus();
         c.release_key(kA);
         c.press_key(kA, kA);
       },
       kA, 1},

      // ---- The queue
      {"typing queues ASCII only, each byte an entry",
       [](InputCore& c) {
         // 0 and the bytes from 128 up are dropped, here the two UTF-8 bytes of an accented
         // letter; 127 is the highest byte kept.
         for (const int byte : {int{'x'}, 0, 0xC3, 0xA9, 127, int{'Z'}}) c.type_character(byte);
       },
       0, 0, "x|\x7F|Z|"},
      {"the close request comes in order, once while it waits",
       [](InputCore& c) {
         c.type_character('q');
         c.request_close();
         c.request_close();
         c.queue_entry("\x1B");
       },
       0, 0,
       "q|\xFF"
       "k|\x1B|"},
      {"the close request is heard without the focus",
       [](InputCore& c) {
         c.lose_focus();
         c.request_close();
       },
       0, 0,
       "\xFF"
       "k|"},

      // ---- The mouse
      {"the pointer is away until it first moves", [](InputCore&) {}},
      {"a held button reads held at every look",
       [](InputCore& c) {
         c.move_pointer(10, 20);
         // Buttons are bits, so 1 and 4 held together read 5.
         c.press_button(1);
         c.press_button(4);
       },
       0,
       0,
       "",
       {10, 20, 5},
       {10, 20, 5}},
      {"a click between two looks shows in the next look only",
       [](InputCore& c) {
         c.move_pointer(10, 20);
         // The button is up again before the first look, so only the latch can show it: 2 at the
         // first look, 0 at the second.
         c.press_button(2);
         c.release_button(2);
       },
       0,
       0,
       "",
       {10, 20, 2},
       {10, 20, 0}},
      {"a latched press from no button shows once",
       [](InputCore& c) {
         c.move_pointer(10, 20);
         c.latch_press(1);
       },
       0,
       0,
       "",
       {10, 20, 1},
       {10, 20, 0}},
      {"losing the focus lets go of the buttons and the latched click",
       [](InputCore& c) {
         c.move_pointer(10, 20);
         c.press_button(1);
         // Button 1 is still down and button 2 is only latched, so both kinds of press have to be
         // cleared by the loss of focus.
         c.press_button(2);
         c.release_button(2);
         c.lose_focus();
         c.gain_focus();
       },
       0,
       0,
       "",
       {10, 20, 0},
       {10, 20, 0}},
      {"without the focus the mouse is away",
       [](InputCore& c) {
         c.move_pointer(10, 20);
         c.lose_focus();
       }},
      {"a pointer that left is away, and its click is gone when it comes back",
       [](InputCore& c) {
         c.move_pointer(10, 20);
         c.press_button(1);
         c.release_button(1);
         c.pointer_left();
       },
       0,
       0,
       "",
       kAway,
       {10, 20, 0},
       [](InputCore& c) { c.pointer_entered(); }},
      {"a button's position moves the pointer but does not bring it over the window",
       [](InputCore& c) {
         c.place_pointer(30, 40);
         c.press_button(1);
       }},
      {"coming back over the window shows the held button at the last position",
       [](InputCore& c) {
         c.move_pointer(5, 5);
         c.pointer_left();
         // Moves the last known position while the pointer is away, so the return reads 30, 40 and
         // not 5, 5.
         c.place_pointer(30, 40);
         c.press_button(1);
         c.pointer_entered();
       },
       0,
       0,
       "",
       {30, 40, 1},
       {30, 40, 1}},

      // ---- Where the pointer falls on the picture
      {"a magnified picture: each picture pixel covers a whole square",
       [](InputCore& c) {
         c.place_picture(window_place(100, 50, 3));
         // x is 32 window pixels into the picture and 32 / 3 falls in column 10; y is 60 in,
         // exactly the top of row 20.
         c.move_pointer(100 + 3 * 10 + 2, 50 + 3 * 20);
       },
       0,
       0,
       "",
       {10, 20, 0},
       {10, 20, 0}},
      {"a hair left of a letterboxed picture is beside it",
       [](InputCore& c) {
         c.place_picture(window_place(100, 50, 3));
         // Half a pixel left gives about -0.17 of a picture pixel, which rounding toward zero
         // would wrongly turn into column 0.
         c.move_pointer(99.5, 60);
       }},
      {"past the last pixel is beside the picture",
       [](InputCore& c) {
         c.place_picture(window_place(100, 50, 3));
         // 960 / 3 is 320, one past the last column, 319: the right edge is not part of the
         // picture.
         c.move_pointer(100 + 960, 60);
       }},
      {"a pointer at fractions of a pixel (a page's CSS pixels) takes the pixel it is in",
       [](InputCore& c) {
         c.place_picture(PicturePlace{0.5, 0.25, 480, 360, 320, 240, false});
         // The scale is 480 / 320 = 1.5, so 1.49 across is still in column 0 while 1.5 down is
         // already row 1.
         c.move_pointer(0.5 + 1.49, 0.25 + 1.5);
       },
       0,
       0,
       "",
       {0, 1, 0},
       {0, 1, 0}},
      {"in full screen the pointer is clamped to the picture",
       [](InputCore& c) {
         c.place_picture(window_place(160, 0, 4, true));
         // x comes to -40 and is raised to 0; y comes to 2500 and is lowered to 239.
         c.move_pointer(0, 10000);
       },
       0,
       0,
       "",
       {0, 239, 0},
       {0, 239, 0}},
      {"in full screen the pointer never leaves",
       [](InputCore& c) {
         c.place_picture(window_place(160, 0, 4, true));
         // In full screen a position alone is enough to put the pointer on the picture: (1919 -
         // 160) / 4 is 439, clamped to 319.
         c.place_pointer(1919, 0);
         c.press_button(2);
         c.pointer_left();
       },
       0,
       0,
       "",
       {319, 0, 2},
       {319, 0, 2}},
      {"no picture, no mouse",
       [](InputCore& c) {
         c.place_picture(PicturePlace{});
         c.move_pointer(10, 20);
       }},
  };
  return all;
}

// The reads have a fixed order because they change the core: draining empties the queue, and the
// first look uses up a latched click.
TEST(InputCore, Rules) {
  for (const Case& each : cases()) {
    SCOPED_TRACE(each.name);
    InputCore core;
    core.gain_focus();
    // At scale 1 from the corner, window coordinates equal picture pixels, so most cases can
    // expect the numbers they feed in.
    core.place_picture(window_place(0, 0, 1));
    each.events(core);
    EXPECT_EQ(core.key_held(each.code), each.held);
    EXPECT_EQ(drain(core), each.queue);
    expect_mouse(core.read_mouse(), each.first, "first look");
    if (each.between) each.between(core);
    expect_mouse(core.read_mouse(), each.second, "second look");
  }
}

TEST(InputCore, ABackendsOwnHoldsCountOnlyWhileFocused) {
  InputCore core;
  core.gain_focus();
  core.place_picture(window_place(0, 0, 1));
  core.move_pointer(1, 2);
  // The core saw no press of 57; the second argument is the backend's own report that the key is
  // down.
  EXPECT_EQ(core.key_held(57, true), 1);
  // 200 is outside the keyboard's codes, so even the backend's report does not make it held.
  EXPECT_EQ(core.key_held(200, true), 0);
  EXPECT_EQ(core.read_mouse(1).buttons, 1);
  core.lose_focus();
  EXPECT_EQ(core.key_held(57, true), 0);
  // -1 marks the mouse as away, which differs from 0, a pointer on the picture with no button
  // down.
  EXPECT_EQ(core.read_mouse(1).buttons, -1);
}

TEST(InputCore, HiddenIsRecordedAndForgettingStartsAfresh) {
  InputCore core;
  EXPECT_FALSE(core.focused());
  EXPECT_FALSE(core.hidden());
  core.gain_focus();
  core.hide();
  EXPECT_TRUE(core.hidden());
  core.show();
  EXPECT_FALSE(core.hidden());

  core.hide();
  core.press_key(kA, kA, "a");
  core.move_pointer(3, 4);
  // With true, the focus, the hidden mark, the pointer and the held keys go, but the queue stays.
  core.forget(true);
  EXPECT_FALSE(core.focused());
  EXPECT_FALSE(core.hidden());
  double x = 0;
  double y = 0;
  EXPECT_FALSE(core.pointer(x, y));
  // Without the focus the key would read 0 anyway; regaining it proves the hold itself was
  // forgotten.
  core.gain_focus();
  EXPECT_EQ(core.key_held(kA), 0);
  EXPECT_EQ(core.read_key(), "a");  // a reopened screen keeps what was typed
  core.type_character('b');
  // Without the argument the queue is emptied as well.
  core.forget();
  EXPECT_EQ(core.read_key(), "");
}

}  // namespace
