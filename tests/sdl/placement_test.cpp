// The window's arithmetic without a window: scan codes, where the picture sits in full screen,
// how it is magnified into the framebuffer and how the pointer maps back onto it, the title,
// and the clock's starting reading.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <vector>

#include "platform/sdl/sdl_platform.h"

TEST(ScanCodes, PcKeyboardTable) {
  const struct {
    SDL_Scancode key;
    int code;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},
      {SDL_SCANCODE_1, 2},
      {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_MINUS, 12},
      {SDL_SCANCODE_EQUALS, 13},
      {SDL_SCANCODE_BACKSPACE, 14},
      {SDL_SCANCODE_TAB, 15},
      {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_P, 25},
      {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_A, 30},
      {SDL_SCANCODE_L, 38},
      {SDL_SCANCODE_SEMICOLON, 39},
      {SDL_SCANCODE_GRAVE, 41},
      {SDL_SCANCODE_LSHIFT, 42},
      {SDL_SCANCODE_BACKSLASH, 43},
      {SDL_SCANCODE_Z, 44},
      {SDL_SCANCODE_M, 50},
      {SDL_SCANCODE_SLASH, 53},
      {SDL_SCANCODE_RSHIFT, 54},
      {SDL_SCANCODE_KP_MULTIPLY, 55},
      {SDL_SCANCODE_LALT, 56},
      {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_CAPSLOCK, 58},
      {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F10, 68},
      {SDL_SCANCODE_NUMLOCKCLEAR, 69},
      {SDL_SCANCODE_SCROLLLOCK, 70},
      {SDL_SCANCODE_KP_7, 71},
      {SDL_SCANCODE_KP_MINUS, 74},
      {SDL_SCANCODE_KP_5, 76},
      {SDL_SCANCODE_KP_PLUS, 78},
      {SDL_SCANCODE_KP_3, 81},
      {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_KP_PERIOD, 83},
      {SDL_SCANCODE_F11, 87},
      {SDL_SCANCODE_F12, 88},
      // Extended keys share the code of the key they sit beside.
      {SDL_SCANCODE_UP, 72},
      {SDL_SCANCODE_LEFT, 75},
      {SDL_SCANCODE_RIGHT, 77},
      {SDL_SCANCODE_DOWN, 80},
      {SDL_SCANCODE_HOME, 71},
      {SDL_SCANCODE_END, 79},
      {SDL_SCANCODE_PAGEUP, 73},
      {SDL_SCANCODE_PAGEDOWN, 81},
      {SDL_SCANCODE_INSERT, 82},
      {SDL_SCANCODE_DELETE, 83},
      {SDL_SCANCODE_RCTRL, 29},
      {SDL_SCANCODE_RALT, 56},
      {SDL_SCANCODE_KP_ENTER, 28},
      {SDL_SCANCODE_KP_DIVIDE, 53},
      // Keys a PC keyboard lacks have no code.
      {SDL_SCANCODE_UNKNOWN, 0},
      {SDL_SCANCODE_AUDIOPLAY, 0},
      {SDL_SCANCODE_F24, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(set1_code(c.key), c.code) << SDL_GetScancodeName(c.key);
}

TEST(ScanCodes, LettersAndDigitsFollowThePcRows) {
  const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int first[] = {2, 16, 30, 44};
  for (int row = 0; row < 4; ++row) {
    for (int i = 0; rows[row][i]; ++i) {
      const char name[] = {rows[row][i], 0};
      EXPECT_EQ(set1_code(SDL_GetScancodeFromName(name)), first[row] + i) << name;
    }
  }
}

// Every code is in 1..127, and none is 107: "\xFF" followed by that byte is the close request.
TEST(ScanCodes, EveryCodeFitsAndNoneMimicsTheCloseRequest) {
  std::set<int> codes;
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
    const int code = set1_code(static_cast<SDL_Scancode>(key));
    if (code == 0) continue;
    EXPECT_GE(code, 1);
    EXPECT_LE(code, 127);
    EXPECT_NE(code, static_cast<unsigned char>(kCloseRequest[1]));
    codes.insert(code);
  }
  for (int code = 1; code <= 83; ++code) EXPECT_TRUE(codes.count(code)) << code;
  EXPECT_EQ(set1_code(std::bit_cast<SDL_Scancode>(-1)), 0);
  EXPECT_EQ(set1_code(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES)), 0);
}

TEST(Placement, LargestWholeScaleCentredOnBlack) {
  const struct {
    int area_w, area_h, x, y, scale;
  } cases[] = {
      {320, 240, 0, 0, 1},       // the window itself
      {1920, 1080, 320, 60, 4},  // bars on every side
      {1366, 768, 203, 24, 3},   // the height decides
      {2560, 1440, 320, 0, 6},   // the height decides, bars left and right only
      {1280, 1024, 0, 32, 4},    // the width decides
      {639, 479, 159, 119, 1},   // just short of twice
      {200, 100, -60, -70, 1},   // smaller than the picture: its middle shows
  };
  for (const auto& c : cases) {
    const Letterbox box = fit_picture(c.area_w, c.area_h, 320, 240);
    EXPECT_EQ(box.x, c.x) << c.area_w << "x" << c.area_h;
    EXPECT_EQ(box.y, c.y) << c.area_w << "x" << c.area_h;
    EXPECT_EQ(box.scale, c.scale) << c.area_w << "x" << c.area_h;
  }
}

TEST(Placement, PointerMapsOntoThePicture) {
  const Letterbox window{0, 0, 1};
  const Letterbox full{320, 60, 4};  // 320x240 at 4x on 1920x1080
  const struct {
    Letterbox box;
    bool fullscreen;
    int area_x, area_y;
    int x, y, buttons;
  } cases[] = {
      {window, false, 0, 0, 0, 0, 5},
      {window, false, 319, 239, 319, 239, 5},
      {window, false, 320, 10, -1, -1, -1},  // just off the right edge
      {window, false, 10, 240, -1, -1, -1},
      {window, false, -1, 10, -1, -1, -1},
      {full, true, 320, 60, 0, 0, 5},
      {full, true, 323, 63, 0, 0, 5},  // one picture pixel is 4x4 screen pixels
      {full, true, 324, 64, 1, 1, 5},
      {full, true, 1599, 1019, 319, 239, 5},
      {full, true, 319, 59, 0, 0, 5},  // in the bars: clamped, never -1
      {full, true, 0, 0, 0, 0, 5},
      {full, true, 1919, 1079, 319, 239, 5},
      {full, true, 1000, 1079, 170, 239, 5},
  };
  for (const auto& c : cases) {
    const MouseState mouse = picture_mouse(c.box, 320, 240, c.area_x, c.area_y, 5, c.fullscreen);
    EXPECT_EQ(mouse.x, c.x) << c.area_x << "," << c.area_y;
    EXPECT_EQ(mouse.y, c.y) << c.area_x << "," << c.area_y;
    EXPECT_EQ(mouse.buttons, c.buttons) << c.area_x << "," << c.area_y;
  }
}

TEST(WindowTitle, FileNameWithoutDirectoryOrExtension) {
  EXPECT_EQ(window_title("build/zorblax"), "zorblax");
  EXPECT_EQ(window_title("/usr/games/zorblax"), "zorblax");
  EXPECT_EQ(window_title("zorblax"), "zorblax");
  EXPECT_EQ(window_title("C:\\Games\\ZORBLAX.EXE"), "ZORBLAX");
  EXPECT_EQ(window_title("/opt/zorblax-1.0/zorblax.bin"), "zorblax");
  EXPECT_EQ(window_title("/home/me/.zorblax"), ".zorblax");
}

// Stored times are 32-bit floats: the clock must start low enough that a float still tells
// readings a millisecond apart, and yet differ between runs started in different seconds.
TEST(ClockStart, LowAndDifferentEverySecond) {
  const struct {
    double wall, start;
  } exact[] = {{0.0, 1}, {0.999, 1}, {1.0, 2}, {4095.5, 4096}, {4096.0, 1}, {1.7e9, 257}};
  for (const auto& c : exact) EXPECT_EQ(clock_start_reading(c.wall), c.start) << c.wall;
  const double walls[] = {0.0, 4095.0, 4096.0, 1.7e9, 1.7e9 + 1, 1.7e9 + 4095.75};
  for (const double wall : walls) {
    const double start = clock_start_reading(wall);
    EXPECT_GE(start, 1.0) << wall;  // the origin lies at least a second before the start
    EXPECT_LT(start, 4098.0) << wall;
    EXPECT_NE(clock_start_reading(wall + 1), start) << wall;
    // Within one wall-clock second the start is the same, so the seed is too.
    EXPECT_EQ(clock_start_reading(std::floor(wall) + 0.5), clock_start_reading(std::floor(wall)));
    // A long session later the float steps are still below a millisecond.
    const float later = static_cast<float>(start + 3600.0);
    EXPECT_LT(std::nextafter(later, 1e9f) - later, 0.001f) << wall;
  }
}

TEST(ClockStart, ReadingsAreLowMonotonicAndSleepsLast) {
  const double first = read_clock();
  EXPECT_GE(first, 1.0);
  EXPECT_LT(first, 4098.0 + 600.0);
  sleep_ms(30);
  const double second = read_clock();
  EXPECT_GE(second - first, 0.030);
  EXPECT_LT(second - first, 2.0);
  const float stored = static_cast<float>(second);
  EXPECT_LT(std::nextafter(stored, 1e9f) - stored, 0.001f);
}

// The picture as the framebuffer gets it: every target pixel either repeats the picture pixel
// it falls on or keeps what it held, including where the target cuts the picture off.
TEST(Placement, PictureIsMagnifiedByRepeatingPixelsAndClipped) {
  constexpr int kW = 5;
  constexpr int kH = 3;
  uint32_t picture[kW * kH];
  for (int i = 0; i < kW * kH; ++i) picture[i] = 0x10000u + static_cast<uint32_t>(i);
  const struct {
    int target_w, target_h;
    Letterbox box;
  } cases[] = {
      {5, 3, {0, 0, 1}},     // the window: a straight copy
      {17, 11, {1, 1, 3}},   // bars on every side
      {12, 7, {-2, -1, 3}},  // cut on the left and top, inside a run
      {9, 4, {2, 1, 2}},     // cut on the right and bottom
      {3, 2, {-1, -1, 1}},   // smaller than the picture: its middle
      {4, 4, {9, 9, 2}},     // entirely outside
  };
  for (const auto& c : cases) {
    const int pitch = c.target_w + 3;  // rows padded, as a framebuffer's may be
    std::vector<uint32_t> target(static_cast<size_t>(pitch) * c.target_h, 0xABCDEFu);
    draw_picture(picture, kW, kH, c.box, target.data(), c.target_w, c.target_h, pitch);
    int wrong = 0;
    for (int y = 0; y < c.target_h; ++y) {
      for (int x = 0; x < pitch; ++x) {
        const int px = x - c.box.x < 0 ? -1 : (x - c.box.x) / c.box.scale;
        const int py = y - c.box.y < 0 ? -1 : (y - c.box.y) / c.box.scale;
        const bool inside = x < c.target_w && px >= 0 && py >= 0 && px < kW && py < kH;
        const uint32_t expected = inside ? picture[py * kW + px] : 0xABCDEFu;
        wrong += target[static_cast<size_t>(y) * pitch + x] != expected;
      }
    }
    EXPECT_EQ(wrong, 0) << c.target_w << "x" << c.target_h << " at " << c.box.x << "," << c.box.y
                        << " x" << c.box.scale;
  }
}
