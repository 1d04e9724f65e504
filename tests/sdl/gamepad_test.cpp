// Gamepads on SDL's virtual joystick: a pad holds the keys the game reads, queues Start and
// Back as their keys, and in the menu moves the pointer and clicks, all on the offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "sdl/virtual_pad.h"

namespace {

constexpr int kPlayCodes[] = {kKeyEscape, kKeyP, kKeySpace, kKeyLeft, kKeyRight};

class Gamepad : public ::testing::Test {
 protected:
  void SetUp() override {
    close_screen();
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(open_screen(320, 240, 32, 2, 0)) << SDL_GetError();
    window_id = screen_view().window_id;
    focus(true);
    pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->plugged()) << SDL_GetError();
    ASSERT_EQ(open_pad_count(), 1);
  }
  void TearDown() override {
    pad.reset();
    second.reset();
    close_screen();
  }

  void focus(bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window_id;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    pump_window_events();
  }
  void keyboard(SDL_Scancode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window_id;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&event);
    pump_window_events();
  }
  // The codes of play the pad holds now, in the order of kPlayCodes.
  static std::vector<int> held() {
    std::vector<int> codes;
    for (const int code : kPlayCodes)
      if (key_held(code)) codes.push_back(code);
    return codes;
  }
  // Keeps reading the mouse for that many milliseconds, as the menu does every frame; with
  // `polling_moves` it also asks for Left and Right, as play does.
  static MouseState mouse_after(int milliseconds, bool polling_moves = false) {
    const uint32_t until = SDL_GetTicks() + static_cast<uint32_t>(milliseconds);
    MouseState mouse;
    while (SDL_GetTicks() < until) {
      if (polling_moves) key_held(kKeyLeft);
      mouse = read_mouse();
      SDL_Delay(1);
    }
    return read_mouse();
  }
  // Keeps reading the mouse, as the menu does, until what it reads is `done` or five seconds
  // pass. The pad moves the pointer by the time gone, but a stall of the reader (a machine busy
  // with other tests) is not made up for, so a check of how far it went waits for it to get
  // there rather than for a set time.
  template <typename Done>
  static MouseState mouse_when(Done done) {
    const uint32_t until = SDL_GetTicks() + 5000;
    MouseState mouse = read_mouse();
    while (!done(mouse) && SDL_GetTicks() < until) {
      SDL_Delay(1);
      mouse = read_mouse();
    }
    return mouse;
  }

  uint32_t window_id = 0;
  std::unique_ptr<VirtualPad> pad;
  std::unique_ptr<VirtualPad> second;
};

TEST_F(Gamepad, ButtonsHoldTheKeysTheyStandFor) {
  struct Case {
    SDL_GameControllerButton button;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {kKeyLeft}},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {kKeyRight}},
      {SDL_CONTROLLER_BUTTON_A, {kKeySpace}},
      {SDL_CONTROLLER_BUTTON_X, {kKeySpace}},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {kKeySpace}},
      {SDL_CONTROLLER_BUTTON_START, {kKeyP}},
      {SDL_CONTROLLER_BUTTON_BACK, {kKeyEscape}},
      {SDL_CONTROLLER_BUTTON_B, {}},
      {SDL_CONTROLLER_BUTTON_Y, {}},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {}},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    pad->button(c.button, true);
    EXPECT_EQ(held(), c.codes);
    pad->button(c.button, false);
    EXPECT_EQ(held(), std::vector<int>{});
  }
  // Two buttons on one code: it stays held until both are up.
  pad->button(SDL_CONTROLLER_BUTTON_A, true);
  pad->button(SDL_CONTROLLER_BUTTON_X, true);
  pad->button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(held(), std::vector<int>{kKeySpace});
  pad->button(SDL_CONTROLLER_BUTTON_X, false);
  EXPECT_EQ(held(), std::vector<int>{});
}

// A quarter of the travel either way holds nothing; past it, the stick is an arrow key and the
// right trigger fires. The other axes hold no key.
TEST_F(Gamepad, SticksAndTriggerHoldKeysPastTheDeadZone) {
  struct Case {
    SDL_GameControllerAxis axis;
    int value;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, -8000, {}},
      {SDL_CONTROLLER_AXIS_LEFTX, -8500, {kKeyLeft}},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, {kKeyLeft}},
      {SDL_CONTROLLER_AXIS_LEFTX, 8000, {}},
      {SDL_CONTROLLER_AXIS_LEFTX, 8500, {kKeyRight}},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, {kKeyRight}},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000, {}},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 9000, {kKeySpace}},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
      {SDL_CONTROLLER_AXIS_LEFTY, 32767, {}},
      {SDL_CONTROLLER_AXIS_RIGHTX, -32768, {}},
      {SDL_CONTROLLER_AXIS_RIGHTY, 32767, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << SDL_GameControllerGetStringForAxis(c.axis) << " " << c.value);
    pad->axis(c.axis, c.value);
    EXPECT_EQ(held(), c.codes);
    pad->axis(c.axis, 0);
    EXPECT_EQ(held(), std::vector<int>{});
  }
  // Straight from one side to the other lets go of the first arrow.
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
  EXPECT_EQ(held(), std::vector<int>{kKeyRight});
}

TEST_F(Gamepad, AKeyIsReleasedWhenBothKeyboardAndPadHaveLetGo) {
  keyboard(SDL_SCANCODE_LEFT, true);
  pad->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  keyboard(SDL_SCANCODE_LEFT, false);
  EXPECT_NE(key_held(kKeyLeft), 0);
  pad->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_EQ(key_held(kKeyLeft), 0);

  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  keyboard(SDL_SCANCODE_RIGHT, true);
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_NE(key_held(kKeyRight), 0);
  keyboard(SDL_SCANCODE_RIGHT, false);
  EXPECT_EQ(key_held(kKeyRight), 0);
}

// As with keys, what is held when the window loses the focus is let go, and what is pressed
// while it is away does not count: only a fresh press does.
TEST_F(Gamepad, FocusLossLetsGoOfThePad) {
  pad->button(SDL_CONTROLLER_BUTTON_A, true);
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  focus(false);
  pad->button(SDL_CONTROLLER_BUTTON_START, true);
  focus(true);
  EXPECT_EQ(held(), std::vector<int>{});
  EXPECT_EQ(read_key(), "");
  pad->button(SDL_CONTROLLER_BUTTON_A, false);
  pad->button(SDL_CONTROLLER_BUTTON_A, true);
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  EXPECT_EQ(held(), (std::vector<int>{kKeySpace, kKeyLeft}));
  EXPECT_EQ(read_key(), "");
}

TEST_F(Gamepad, UnpluggingWhileHeldLeavesNothingHeld) {
  pad->button(SDL_CONTROLLER_BUTTON_A, true);
  pad->button(SDL_CONTROLLER_BUTTON_START, true);
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  EXPECT_EQ(held(), (std::vector<int>{kKeyP, kKeySpace, kKeyRight}));
  pad->unplug();
  EXPECT_EQ(open_pad_count(), 0);
  EXPECT_EQ(held(), std::vector<int>{});
  EXPECT_EQ(pad_buttons(), 0);

  // The next pad plugged in plays.
  second = std::make_unique<VirtualPad>();
  ASSERT_EQ(open_pad_count(), 1);
  second->button(SDL_CONTROLLER_BUTTON_BACK, true);
  EXPECT_EQ(held(), std::vector<int>{kKeyEscape});
}

TEST_F(Gamepad, TheFirstPadThatMovesIsTheOneThatCounts) {
  second = std::make_unique<VirtualPad>();
  ASSERT_EQ(open_pad_count(), 2);
  // A stick inside its dead zone is a pad at rest, not a hand on it.
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 4000);
  second->button(SDL_CONTROLLER_BUTTON_X, true);
  pad->button(SDL_CONTROLLER_BUTTON_START, true);
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  EXPECT_EQ(held(), std::vector<int>{kKeySpace});
  second->button(SDL_CONTROLLER_BUTTON_X, false);
  EXPECT_EQ(held(), std::vector<int>{});

  // Once it is unplugged, the role passes to the next pad that moves.
  second->unplug();
  EXPECT_EQ(held(), std::vector<int>{});
  pad->button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  EXPECT_EQ(held(), std::vector<int>{kKeyRight});
}

// Start and Back reach the key queue as P and Escape; the other buttons queue nothing.
TEST_F(Gamepad, StartAndBackAreQueuedAsTheirKeys) {
  for (const auto button : {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_A,
                            SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_DPAD_LEFT}) {
    pad->button(button, true);
    pad->button(button, false);
  }
  EXPECT_EQ(read_key(), "p");
  EXPECT_EQ(read_key(), "\x1B");
  EXPECT_EQ(read_key(), "");
}

// The right stick moves the system pointer inside the window; it stops at the edges.
TEST_F(Gamepad, TheRightStickMovesThePointerInsideTheWindow) {
  pad->axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  const MouseState moved = mouse_when([](const MouseState& m) { return m.x > 160 + 40; });
  EXPECT_GT(moved.x, 160 + 40);
  EXPECT_EQ(moved.y, 120);
  EXPECT_EQ(moved.buttons, 0);
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  EXPECT_EQ(x, moved.x);  // the system pointer itself, not only the game's view of it

  pad->axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);
  const MouseState corner = mouse_when([](const MouseState& m) { return m.x == 319 && m.y == 0; });
  EXPECT_EQ(corner.x, 319);
  EXPECT_EQ(corner.y, 0);

  // Inside the dead zone it stays put.
  pad->axis(SDL_CONTROLLER_AXIS_RIGHTX, -8000);
  pad->axis(SDL_CONTROLLER_AXIS_RIGHTY, 8000);
  const MouseState still = mouse_after(200);
  EXPECT_EQ(still.x, 319);
  EXPECT_EQ(still.y, 0);
}

// The left stick points while the game reads no Left or Right (the menu); in play it only
// moves the ship. The D-pad never moves the pointer.
TEST_F(Gamepad, TheLeftStickPointsOnlyOutsidePlay) {
  pad->button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  pad->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(mouse_after(200).x, -1);  // no stick pushed: the pointer never came in

  pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  const MouseState in_play = mouse_after(300, true);
  EXPECT_EQ(in_play.x, -1);
  const MouseState in_menu = mouse_when([](const MouseState& m) { return m.y > 120 + 40; });
  EXPECT_EQ(in_menu.x, 160);
  EXPECT_GT(in_menu.y, 120 + 40);
}

// A is the left button: held while held, and a tap between two reads shows in the next one.
TEST_F(Gamepad, AIsTheLeftButton) {
  pad->axis(SDL_CONTROLLER_AXIS_RIGHTX, 20000);
  const MouseState at = mouse_when([](const MouseState& m) { return m.x != -1; });
  pad->axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
  ASSERT_NE(at.x, -1);
  pad->button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(read_mouse().buttons, 1);
  EXPECT_EQ(read_mouse().buttons, 1);
  pad->button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(read_mouse().buttons, 0);
  pad->button(SDL_CONTROLLER_BUTTON_A, true);
  pad->button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(read_mouse().buttons, 1);
  EXPECT_EQ(read_mouse().buttons, 0);
  // B and the other buttons are no mouse button.
  pad->button(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(read_mouse().buttons, 0);
}

}  // namespace
