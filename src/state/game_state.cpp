// The helpers every screen loop uses: the screen mode, the page flip and the key wait.
#include "state/game_state.h"

#include "platform/platform.h"

void set_screen_mode(GameState& state) {
  open_screen(state.screen_w, state.screen_h, 32, 2, state.fullscreen);
}

void wait_keys_released(int first, int last) {
  for (;;) {
    int held = 0;
    for (int code = first; code <= last; ++code) {
      if (key_held(code) != 0) ++held;
    }
    if (held == 0) return;
  }
}

void flip_pages(GameState& state) {
  set_pages(state.page, 1 - state.page);
  state.page = static_cast<int8_t>(1 - state.page);
}
