// The program's front screen: the title, Start, Quit and the full-screen switch, driven by the
// mouse, and the intro story that scrolls by when a game is started.
#pragma once

#include <cstdint>

struct GameState;

// The click areas are fixed rectangles, not the extents of their labels: the Quit area starts
// left of its text, and all of them are one text cell high.
struct ClickBox {
  int32_t x_from_centre;  // from the middle of the screen's width
  int32_t y;
  int32_t w;
  int32_t h;
};
inline constexpr ClickBox kFullscreenBox{-60, 160, 120, 8};
inline constexpr ClickBox kStartBox{-40, 80, 80, 8};
inline constexpr ClickBox kQuitBox{-40, 112, 72, 8};

// The middle of a click area on a screen `screen_w` wide: a pointer there surely hits it.
struct ClickPoint {
  int32_t x;
  int32_t y;
};
inline constexpr ClickPoint click_box_middle(const ClickBox& box, int32_t screen_w) {
  return {screen_w / 2 + box.x_from_centre + box.w / 2, box.y + box.h / 2};
}

void title_menu(GameState& state);
