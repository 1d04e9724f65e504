// The window's events as the game sees them, on SDL's offscreen video driver: events are
// pushed into SDL's own queue and taken in by the platform exactly as a real window's are.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "platform/internal/pages.h"
#include "platform/sdl/sdl_platform.h"

namespace {

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    close_screen();
    set_first_screen_required(false);
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!open_screen(320, 240, 32, 2, 0)) {
      SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
      ASSERT_TRUE(open_screen(320, 240, 32, 2, 0)) << SDL_GetError();
    }
    window_id = screen_view().window_id;
    ASSERT_NE(window_id, 0u);
  }
  void TearDown() override { close_screen(); }

  void window_event(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window_id;
    event.window.event = what;
    push(event);
  }
  void key(SDL_Scancode scancode, bool down, uint16_t mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window_id;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = mod;
    push(event);
  }
  void press(SDL_Scancode scancode, uint16_t mod = KMOD_NONE) {
    key(scancode, true, mod);
    key(scancode, false, mod);
  }
  void text(const char* typed) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window_id;
    SDL_strlcpy(event.text.text, typed, sizeof event.text.text);
    push(event);
  }
  void motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window_id;
    event.motion.x = x;
    event.motion.y = y;
    push(event);
  }
  void button(uint8_t which, bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window_id;
    event.button.button = which;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    push(event);
  }
  void quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    push(event);
  }
  // Pushed events are taken in at once, not at the next millisecond's intake.
  static void push(SDL_Event& event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    pump_window_events();
  }
  static void expect_mouse(int x, int y, int buttons) {
    const MouseState mouse = read_mouse();
    EXPECT_EQ(mouse.x, x);
    EXPECT_EQ(mouse.y, y);
    EXPECT_EQ(mouse.buttons, buttons);
  }

  uint32_t window_id = 0;
};

TEST_F(WindowEvents, KeysReadHeldOnlyWhileFocused) {
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  key(SDL_SCANCODE_SPACE, true);
  EXPECT_EQ(key_held(57), 0);

  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  key(SDL_SCANCODE_SPACE, true);
  key(SDL_SCANCODE_P, true);
  EXPECT_NE(key_held(57), 0);
  EXPECT_NE(key_held(25), 0);
  EXPECT_EQ(key_held(1), 0);

  // Releases made in another window never arrive: losing focus lets go of everything.
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(key_held(57), 0);
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(key_held(57), 0);
  EXPECT_EQ(key_held(25), 0);
}

TEST_F(WindowEvents, TwoKeysSharingACodeHoldItUntilBothAreUp) {
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  key(SDL_SCANCODE_LEFT, true);
  key(SDL_SCANCODE_KP_4, true);
  key(SDL_SCANCODE_LEFT, true);  // auto-repeat
  EXPECT_NE(key_held(75), 0);
  key(SDL_SCANCODE_LEFT, false);
  EXPECT_NE(key_held(75), 0);
  key(SDL_SCANCODE_KP_4, false);
  EXPECT_EQ(key_held(75), 0);
  key(SDL_SCANCODE_KP_4, false);  // a stray release does not go below nothing
  key(SDL_SCANCODE_RIGHT, true);
  EXPECT_NE(key_held(77), 0);
  key(SDL_SCANCODE_RIGHT, false);
  EXPECT_EQ(key_held(77), 0);
}

TEST_F(WindowEvents, CodesOutsideTheKeyboardAreNeverHeld) {
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  key(SDL_SCANCODE_ESCAPE, true);
  key(SDL_SCANCODE_AUDIOPLAY, true);  // no PC code: must not count as code 0
  EXPECT_NE(key_held(1), 0);
  for (const int code : {0, -1, 128, 129, 1 + 128, 1 - 256, 100000}) EXPECT_EQ(key_held(code), 0);
}

TEST_F(WindowEvents, KeyQueueHoldsTypedAndSpecialKeysInOrder) {
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  press(SDL_SCANCODE_A);  // its character comes as text
  text("a");
  press(SDL_SCANCODE_UP);
  press(SDL_SCANCODE_F12);
  press(SDL_SCANCODE_DELETE);
  press(SDL_SCANCODE_LSHIFT);  // modifiers queue nothing
  press(SDL_SCANCODE_ESCAPE);
  press(SDL_SCANCODE_RETURN);
  press(SDL_SCANCODE_KP_4);  // Num Lock off: an arrow
  press(SDL_SCANCODE_KP_4, KMOD_NUM);
  text("4");
  text("\xC3\xA9Z");  // "é" has no byte of its own; "Z" does
  const char* expected[] = {"a",  "\xFF\x48", "\xFF\x58", "\xFF\x53", "\x1B",
                            "\r", "\xFF\x4B", "4",        "Z"};
  for (const char* entry : expected) EXPECT_EQ(read_key(), entry);
  EXPECT_EQ(read_key(), "");
  EXPECT_EQ(read_key(), "");
}

TEST_F(WindowEvents, KeyQueueKeepsTheFifteenNewest) {
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  for (char c = 'A'; c < 'A' + 20; ++c) text(std::string(1, c).c_str());
  for (char c = 'A' + 5; c < 'A' + 20; ++c) EXPECT_EQ(read_key(), std::string(1, c));
  EXPECT_EQ(read_key(), "");
}

TEST_F(WindowEvents, CloseRequestIsQueuedOnceAndTheWindowStays) {
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  // The close button: SDL follows it with a quit of its own.
  window_event(SDL_WINDOWEVENT_CLOSE);
  quit();
  // The system's close command while that request still waits: the same request.
  quit();
  text("x");
  EXPECT_EQ(read_key(), kCloseRequest);
  EXPECT_EQ(read_key(), "x");
  EXPECT_EQ(read_key(), "");
  // Once taken, the next command is a request of its own.
  quit();
  EXPECT_EQ(read_key(), kCloseRequest);
  EXPECT_EQ(read_key(), "");
  EXPECT_EQ(screen_view().window_id, window_id);
}

// Keys typed after the close request push out older keys but never the request.
TEST_F(WindowEvents, TheCloseRequestOutlastsThirtyKeyPresses) {
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  press(SDL_SCANCODE_F1);
  window_event(SDL_WINDOWEVENT_CLOSE);
  quit();
  for (int i = 0; i < 30; ++i) press(i % 2 ? SDL_SCANCODE_LEFT : SDL_SCANCODE_RIGHT);
  EXPECT_EQ(read_key(), kCloseRequest);
  for (int i = 16; i < 30; ++i) EXPECT_EQ(read_key(), i % 2 ? "\xFF\x4B" : "\xFF\x4D") << i;
  EXPECT_EQ(read_key(), "");
}

TEST_F(WindowEvents, ReopeningKeepsTheQueueButNotTheKeys) {
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  key(SDL_SCANCODE_SPACE, true);
  text("q");
  select_pages(1, 1);
  work_pixels()[5] = 0xFFFFFF;
  ASSERT_TRUE(open_screen(320, 240, 32, 2, 0));
  EXPECT_EQ(work_page(), 0);
  EXPECT_EQ(visible_page(), 0);
  for (int page = 0; page < 2; ++page) {
    const uint32_t* pixels = page_pixels(page);
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(pixels[i], 0u) << page << " " << i;
  }
  EXPECT_EQ(key_held(57), 0);
  EXPECT_EQ(read_key(), "q");
}

TEST_F(WindowEvents, MouseInAWindow) {
  motion(10, 20);
  expect_mouse(-1, -1, -1);  // not the active application

  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  window_event(SDL_WINDOWEVENT_ENTER);
  motion(10, 20);
  expect_mouse(10, 20, 0);
  button(SDL_BUTTON_LEFT, true, 11, 21);
  expect_mouse(11, 21, 1);
  button(SDL_BUTTON_RIGHT, true, 11, 21);
  button(SDL_BUTTON_MIDDLE, true, 11, 21);
  expect_mouse(11, 21, 7);
  button(SDL_BUTTON_LEFT, false, 319, 239);
  expect_mouse(319, 239, 6);

  // Dragged past the edge, then let go outside.
  motion(320, 100);
  expect_mouse(-1, -1, -1);
  window_event(SDL_WINDOWEVENT_LEAVE);
  expect_mouse(-1, -1, -1);
  window_event(SDL_WINDOWEVENT_ENTER);
  motion(0, 0);
  expect_mouse(0, 0, 6);

  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  expect_mouse(-1, -1, -1);
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  expect_mouse(0, 0, 0);  // the buttons were let go with the focus
}

// The game reads the mouse once a frame: a click pressed and let go between two reads shows
// as held in the first of them and is gone by the next, whichever buttons it used.
TEST_F(WindowEvents, AClickBetweenTwoReadsShowsInTheFirst) {
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  window_event(SDL_WINDOWEVENT_ENTER);
  motion(10, 20);
  expect_mouse(10, 20, 0);
  button(SDL_BUTTON_LEFT, true, 30, 40);
  button(SDL_BUTTON_LEFT, false, 31, 41);
  expect_mouse(31, 41, 1);
  expect_mouse(31, 41, 0);

  // A quick right click while the middle button is held; the middle one stays.
  button(SDL_BUTTON_MIDDLE, true, 31, 41);
  expect_mouse(31, 41, 4);
  button(SDL_BUTTON_RIGHT, true, 31, 41);
  button(SDL_BUTTON_RIGHT, false, 31, 41);
  expect_mouse(31, 41, 6);
  expect_mouse(31, 41, 4);
  button(SDL_BUTTON_MIDDLE, false, 31, 41);
  expect_mouse(31, 41, 0);

  // A click that ends outside the window cannot be shown there, and is not shown later.
  button(SDL_BUTTON_LEFT, true, 31, 41);
  button(SDL_BUTTON_LEFT, false, 31, 41);
  window_event(SDL_WINDOWEVENT_LEAVE);
  expect_mouse(-1, -1, -1);
  window_event(SDL_WINDOWEVENT_ENTER);
  expect_mouse(31, 41, 0);

  // Nor does one whose window lost the focus before the read.
  button(SDL_BUTTON_LEFT, true, 31, 41);
  button(SDL_BUTTON_LEFT, false, 31, 41);
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  expect_mouse(31, 41, 0);
}

TEST_F(WindowEvents, EventsOfAnotherWindowAreIgnored) {
  const uint32_t mine = window_id;
  window_id = mine + 1000;
  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  window_event(SDL_WINDOWEVENT_CLOSE);
  window_id = mine;
  key(SDL_SCANCODE_SPACE, true);
  EXPECT_EQ(key_held(57), 0);
  EXPECT_EQ(read_key(), "");
}

TEST_F(WindowEvents, MouseInFullScreenIsClampedToThePicture) {
  ASSERT_TRUE(open_screen(320, 240, 32, 2, 1));
  window_id = screen_view().window_id;
  const Letterbox box = screen_view().box;
  int area_w = 0;
  int area_h = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(window_id), &area_w, &area_h);
  ASSERT_GE(box.scale, 1);
  EXPECT_EQ(box.x * 2 + 320 * box.scale, area_w);
  EXPECT_EQ(box.y * 2 + 240 * box.scale, area_h);

  window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  // No enter event: in full screen the pointer is always over the picture.
  motion(box.x + 10 * box.scale + box.scale - 1, box.y + 20 * box.scale);
  expect_mouse(10, 20, 0);
  motion(0, 0);
  expect_mouse(0, 0, 0);
  button(SDL_BUTTON_RIGHT, true, area_w - 1, area_h - 1);
  expect_mouse(319, 239, 2);
  window_event(SDL_WINDOWEVENT_LEAVE);
  expect_mouse(319, 239, 2);
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  expect_mouse(-1, -1, -1);
}

// Minimised and hidden are told apart by some systems and not others: either hides the window,
// and its return (restored or shown) shows it again.
TEST_F(WindowEvents, MinimisedOrHiddenIsRecordedUntilTheWindowReturns) {
  EXPECT_FALSE(window_hidden());
  const std::pair<SDL_WindowEventID, bool> steps[] = {
      {SDL_WINDOWEVENT_MINIMIZED, true}, {SDL_WINDOWEVENT_RESTORED, false},
      {SDL_WINDOWEVENT_HIDDEN, true},    {SDL_WINDOWEVENT_SHOWN, false},
      {SDL_WINDOWEVENT_MINIMIZED, true}, {SDL_WINDOWEVENT_MAXIMIZED, false},
  };
  for (const auto& [event, hidden] : steps) {
    window_event(event);
    EXPECT_EQ(window_hidden(), hidden) << event;
  }
}

// While the window is out of sight the game's platform calls wait for it, and the clock leaves
// that time out: the game reads on from where it stopped.
TEST_F(WindowEvents, AHiddenWindowWaitsAndItsClockSkipsTheHiddenTime) {
  const double before = read_clock();
  window_event(SDL_WINDOWEVENT_MINIMIZED);
  const auto hidden_at = std::chrono::steady_clock::now();
  std::thread restorer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window_id;
    event.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&event);
  });
  // The next intake is due a millisecond after the last.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const double after = read_clock();
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - hidden_at).count();
  restorer.join();
  EXPECT_FALSE(window_hidden());
  EXPECT_GE(waited, 0.3);
  EXPECT_LT(after - before, 0.1);
}

}  // namespace
