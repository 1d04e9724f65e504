// The browser platform's keyboard, key queue and mouse without a browser: the page's events as
// the glue hands them over, and what the game's polls then answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/input/pad_controls.h"
#include "platform/web/web_platform.h"

namespace {

WebEvent key_event(WebEvent::Kind kind, const char* code, int character = 0,
                   bool printable = false) {
  WebEvent event;
  event.kind = kind;
  std::strncpy(event.code, code, sizeof event.code - 1);
  event.character = character;
  event.printable = printable ? 1 : 0;
  return event;
}

WebEvent simple(WebEvent::Kind kind) {
  WebEvent event;
  event.kind = kind;
  return event;
}

// The canvas at (100, 50), shown three times magnified.
constexpr CanvasPlace kPlace{100, 50, 960, 720};

WebEvent pointer(WebEvent::Kind kind, double x, double y, int button = 0, bool fullscreen = false) {
  WebEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  event.button = button;
  event.left = kPlace.left;
  event.top = kPlace.top;
  event.width = kPlace.width;
  event.height = kPlace.height;
  event.fullscreen = fullscreen ? 1 : 0;
  return event;
}

class WebInput : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_web_input();
    take_web_event(simple(WebEvent::kFocus));
  }
  void TearDown() override { forget_web_input(); }

  static std::string drain() {
    std::string all;
    for (std::string entry = take_key_entry(); !entry.empty(); entry = take_key_entry()) {
      all += entry;
      all += '|';
    }
    return all;
  }
};

// The page's visibility reaches the input core, for whatever waits on it; the keys are untouched.
TEST_F(WebInput, HideAndShowAreRecorded) {
  take_web_event(key_event(WebEvent::kKeyDown, "Space", ' ', true));
  EXPECT_FALSE(page_hidden());
  take_web_event(simple(WebEvent::kHide));
  EXPECT_TRUE(page_hidden());
  take_web_event(simple(WebEvent::kShow));
  EXPECT_FALSE(page_hidden());
  EXPECT_EQ(held_key(kKeySpace), 1);
}

WebEvent pad(WebEvent::Kind kind, PadControl control) {
  WebEvent event;
  event.kind = kind;
  event.button = control;
  return event;
}

// The page's pad controls hold and queue what the desktop's do, and A is the left button.
TEST_F(WebInput, PadControlsStandForTheDesktopsKeys) {
  const struct {
    PadControl control;
    int code;
    const char* queued;
  } cases[] = {
      {kPadLeft, kKeyLeft, ""},    {kStickRight, kKeyRight, ""},
      {kButtonX, kKeySpace, ""},   {kRightTrigger, kKeySpace, ""},
      {kButtonStart, kKeyP, "p|"}, {kButtonBack, kKeyEscape, "\x1B|"},
  };
  for (const auto& c : cases) {
    take_web_event(pad(WebEvent::kPadDown, c.control));
    EXPECT_EQ(held_key(c.code), 1) << c.control;
    EXPECT_EQ(drain(), c.queued) << c.control;
    take_web_event(pad(WebEvent::kPadUp, c.control));
    EXPECT_EQ(held_key(c.code), 0) << c.control;
  }
  // Out of range: nothing.
  take_web_event(pad(WebEvent::kPadDown, static_cast<PadControl>(kPadControlCount)));
  EXPECT_EQ(drain(), "");
}

TEST_F(WebInput, PadAClicksWhereThePointerIs) {
  take_web_event(pointer(WebEvent::kMouseMove, 100 + 3 * 10, 50 + 3 * 20));
  EXPECT_EQ(take_mouse(320, 240).buttons, 0);
  // Pressed and let go between two reads, the click still shows once.
  take_web_event(pad(WebEvent::kPadDown, kButtonA));
  take_web_event(pad(WebEvent::kPadUp, kButtonA));
  EXPECT_EQ(take_mouse(320, 240).buttons, 1);
  EXPECT_EQ(take_mouse(320, 240).buttons, 0);
  // Held, it holds the button and fires; losing the focus lets go of both.
  take_web_event(pad(WebEvent::kPadDown, kButtonA));
  EXPECT_EQ(take_mouse(320, 240).buttons, 1);
  EXPECT_EQ(take_mouse(320, 240).buttons, 1);
  EXPECT_EQ(held_key(kKeySpace), 1);
  take_web_event(simple(WebEvent::kBlur));
  take_web_event(simple(WebEvent::kFocus));
  take_web_event(pointer(WebEvent::kMouseMove, 100 + 3 * 10, 50 + 3 * 20));
  EXPECT_EQ(take_mouse(320, 240).buttons, 0);
  EXPECT_EQ(held_key(kKeySpace), 0);
}

}  // namespace

TEST(WebKeyCodes, PositionsGiveTheDesktopsScanCodes) {
  const struct {
    const char* code;
    int set1;
  } cases[] = {
      {"Escape", 1},
      {"Digit1", 2},
      {"Digit0", 11},
      {"Minus", 12},
      {"Equal", 13},
      {"Backspace", 14},
      {"Tab", 15},
      {"KeyQ", 16},
      {"KeyP", 25},
      {"BracketLeft", 26},
      {"Enter", 28},
      {"ControlLeft", 29},
      {"KeyA", 30},
      {"KeyL", 38},
      {"Semicolon", 39},
      {"Quote", 40},
      {"Backquote", 41},
      {"ShiftLeft", 42},
      {"Backslash", 43},
      {"KeyZ", 44},
      {"KeyM", 50},
      {"Slash", 53},
      {"ShiftRight", 54},
      {"NumpadMultiply", 55},
      {"AltLeft", 56},
      {"Space", 57},
      {"CapsLock", 58},
      {"F1", 59},
      {"F10", 68},
      {"NumLock", 69},
      {"ScrollLock", 70},
      {"Numpad7", 71},
      {"NumpadSubtract", 74},
      {"Numpad5", 76},
      {"NumpadAdd", 78},
      {"Numpad3", 81},
      {"Numpad0", 82},
      {"NumpadDecimal", 83},
      {"IntlBackslash", 86},
      {"F11", 87},
      {"F12", 88},
      {"IntlRo", 115},
      {"IntlYen", 125},
      // Extended keys share the code of the key they sit beside: the game steers with the
      // arrows and with keypad 4 and 6 alike.
      {"ArrowLeft", 75},
      {"Numpad4", 75},
      {"ArrowRight", 77},
      {"Numpad6", 77},
      {"ArrowUp", 72},
      {"ArrowDown", 80},
      {"Home", 71},
      {"End", 79},
      {"PageUp", 73},
      {"PageDown", 81},
      {"Insert", 82},
      {"Delete", 83},
      {"NumpadEnter", 28},
      {"ControlRight", 29},
      {"NumpadDivide", 53},
      {"AltRight", 56},
      {"MetaLeft", 91},
      {"OSLeft", 91},
      {"ContextMenu", 93},
      // Positions a PC keyboard has no code for, and nonsense.
      {"", 0},
      {"F13", 0},
      {"MediaPlayPause", 0},
      {"keyp", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(web_set1_code(c.code), c.set1) << c.code;
}

TEST(CanvasMouse, MapsThroughTheCanvasRectangle) {
  const struct {
    CanvasPlace place;
    double x, y;
    bool fullscreen;
    int want_x, want_y;  // -1 for the all -1 answer
  } cases[] = {
      // Once magnified: page pixels are picture pixels.
      {{10, 20, 320, 240}, 10, 20, false, 0, 0},
      {{10, 20, 320, 240}, 329.9, 259.9, false, 319, 239},
      {{10, 20, 320, 240}, 9.9, 100, false, -1, -1},
      {{10, 20, 320, 240}, 330, 100, false, -1, -1},
      // Three times: each picture pixel covers three page pixels.
      {kPlace, 100 + 3 * 122, 50 + 3 * 82, false, 122, 82},
      {kPlace, 100 + 3 * 122 - 0.5, 50 + 3 * 82 + 2.9, false, 121, 82},
      {kPlace, 100 + 960, 50, false, -1, -1},
      {kPlace, 99, 49, true, 0, 0},  // full screen clamps to the picture
      {kPlace, 5000, 9000, true, 319, 239},
      // An odd window: a picture shown at a size that is no whole multiple (a browser zoom).
      {{0.5, 0, 533, 400}, 0.5 + 533.0 * 122 / 320, 400.0 * 82.5 / 240, false, 122, 82},
      {{0.5, 0, 533, 400}, 533.4, 399.9, false, 319, 239},
      // A canvas that shows nothing has no pixel to point at.
      {{0, 0, 0, 0}, 0, 0, false, -1, -1},
  };
  for (const auto& c : cases) {
    const MouseState m = canvas_mouse(c.place, 320, 240, c.x, c.y, 1, c.fullscreen);
    if (c.want_x < 0) {
      EXPECT_EQ(m.x, -1) << c.x << "," << c.y;
      EXPECT_EQ(m.y, -1);
      EXPECT_EQ(m.buttons, -1);
    } else {
      EXPECT_EQ(m.x, c.want_x) << c.x << "," << c.y;
      EXPECT_EQ(m.y, c.want_y) << c.x << "," << c.y;
      EXPECT_EQ(m.buttons, 1);
    }
  }
}

TEST_F(WebInput, ArrowAndKeypadHoldOneCodeUntilBothAreUp) {
  take_web_event(key_event(WebEvent::kKeyDown, "ArrowLeft"));
  take_web_event(key_event(WebEvent::kKeyDown, "Numpad4"));
  take_web_event(key_event(WebEvent::kKeyDown, "Numpad4"));  // auto-repeat holds nothing more
  take_web_event(key_event(WebEvent::kKeyUp, "ArrowLeft"));
  EXPECT_EQ(held_key(kKeyLeft), 1);
  take_web_event(key_event(WebEvent::kKeyUp, "Numpad4"));
  EXPECT_EQ(held_key(kKeyLeft), 0);
  // A release of a key never seen going down changes nothing.
  take_web_event(key_event(WebEvent::kKeyUp, "Numpad4"));
  take_web_event(key_event(WebEvent::kKeyDown, "KeyP", 'p', true));
  EXPECT_EQ(held_key(kKeyP), 1);
  EXPECT_EQ(held_key(0), 0);
  EXPECT_EQ(held_key(128), 0);
  EXPECT_EQ(held_key(-1), 0);
}

TEST_F(WebInput, BlurReleasesEverythingAndKeepsKeysAway) {
  take_web_event(key_event(WebEvent::kKeyDown, "Space", ' ', true));
  take_web_event(pointer(WebEvent::kMouseDown, 400, 300));
  take_web_event(simple(WebEvent::kBlur));
  EXPECT_EQ(held_key(kKeySpace), 0);
  EXPECT_EQ(take_mouse(320, 240).buttons, -1);
  take_web_event(key_event(WebEvent::kKeyDown, "ArrowRight"));
  take_web_event(simple(WebEvent::kFocus));
  EXPECT_EQ(held_key(kKeyRight), 0) << "a key pressed while away is not held on return";
  const MouseState m = take_mouse(320, 240);
  EXPECT_EQ(m.buttons, 0) << "the press before the blur is gone";
}

TEST_F(WebInput, QueueHoldsWhatTheDesktopQueues) {
  take_web_event(key_event(WebEvent::kKeyDown, "KeyA", 'a', true));
  take_web_event(key_event(WebEvent::kKeyDown, "Space", ' ', true));
  take_web_event(key_event(WebEvent::kKeyDown, "Escape"));
  take_web_event(key_event(WebEvent::kKeyDown, "Enter"));
  take_web_event(key_event(WebEvent::kKeyDown, "NumpadEnter"));
  take_web_event(key_event(WebEvent::kKeyDown, "Backspace"));
  take_web_event(key_event(WebEvent::kKeyDown, "Tab"));
  take_web_event(key_event(WebEvent::kKeyDown, "ArrowLeft"));
  take_web_event(key_event(WebEvent::kKeyDown, "Numpad4", '4', true));  // Num Lock on
  take_web_event(key_event(WebEvent::kKeyDown, "Delete"));
  take_web_event(key_event(WebEvent::kKeyDown, "F1"));
  EXPECT_EQ(drain(), "a| |\x1B|\r|\r|\b|\t|\xFFK|4|\xFFS|\xFF;|");
  // Modifiers, locks, characters beyond ASCII, Ctrl combinations and unknown keys queue nothing.
  take_web_event(key_event(WebEvent::kKeyDown, "ShiftLeft"));
  take_web_event(key_event(WebEvent::kKeyDown, "CapsLock"));
  take_web_event(key_event(WebEvent::kKeyDown, "Semicolon", 0, true));
  take_web_event(key_event(WebEvent::kKeyDown, "KeyC", 0, true));
  take_web_event(key_event(WebEvent::kKeyDown, "MediaPlayPause"));
  EXPECT_EQ(drain(), "");
}

TEST_F(WebInput, QueueKeepsTheFifteenNewest) {
  for (char c = 'a'; c <= 't'; ++c) {
    take_web_event(key_event(WebEvent::kKeyDown, "KeyA", c, true));
  }
  EXPECT_EQ(drain(), "f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|");
}

TEST_F(WebInput, MouseLatchesPressesAndReadsMinusOneAway) {
  // Before the pointer has come over the page, nothing is pointed at.
  EXPECT_EQ(take_mouse(320, 240).x, -1);
  take_web_event(pointer(WebEvent::kMouseMove, 100 + 3 * 150 + 1, 50 + 3 * 84 + 1));
  MouseState m = take_mouse(320, 240);
  EXPECT_EQ(m.x, 150);
  EXPECT_EQ(m.y, 84);
  EXPECT_EQ(m.buttons, 0);
  // A click made and let go between two looks still shows in the next one, once.
  take_web_event(pointer(WebEvent::kMouseDown, 100 + 3 * 150, 50 + 3 * 84, 0));
  take_web_event(pointer(WebEvent::kMouseUp, 100 + 3 * 150, 50 + 3 * 84, 0));
  EXPECT_EQ(take_mouse(320, 240).buttons, 1);
  EXPECT_EQ(take_mouse(320, 240).buttons, 0);
  // Middle and right as the desktop numbers them.
  take_web_event(pointer(WebEvent::kMouseDown, 400, 300, 1));
  take_web_event(pointer(WebEvent::kMouseDown, 400, 300, 2));
  EXPECT_EQ(take_mouse(320, 240).buttons, 6);
  // Off the canvas in a window, and the pointer leaving the page: all -1.
  take_web_event(pointer(WebEvent::kMouseMove, 20, 20));
  EXPECT_EQ(take_mouse(320, 240).buttons, -1);
  take_web_event(pointer(WebEvent::kMouseMove, 400, 300));
  take_web_event(simple(WebEvent::kLeave));
  m = take_mouse(320, 240);
  EXPECT_EQ(m.x, -1);
  EXPECT_EQ(m.buttons, -1);
  // In full screen the pointer is always somewhere on the picture.
  take_web_event(pointer(WebEvent::kMouseMove, 20, 20, 0, true));
  m = take_mouse(320, 240);
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 0);
}
