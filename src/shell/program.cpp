// The program's life after the platform is up: start-up once, then title menu and games in
// turn for ever. Only the title menu ends the program.
#include "shell/program.h"

#include "assets/sounds.h"
#include "assets/sprites.h"
#include "platform/platform.h"
#include "play/play_game.h"
#include "shell/title_menu.h"
#include "state/game_state.h"

namespace {
constexpr int kFirstScanCode = 0;
constexpr int kLastScanCode = 127;
}  // namespace

void init_game(GameState& state) {
  seed_random(read_clock());
  state.page = 0;
  state.screen_w = kScreenWidth;
  state.screen_h = kScreenHeight;
  set_screen_mode(state);
  load_sprites(state);
  load_sounds();
}

void run_program(GameState& state) {
  init_game(state);
  run_main_cycle(state);
}

void run_main_cycle(GameState& state) {
  for (;;) {
    title_menu(state);
    // Every game begins at level 1, also after a game over or the ending.
    state.level = 0;
    // The key that ended one phase (Escape that cut the intro, Escape or fire at the end of a
    // game) must not act in the next.
    wait_keys_released(kFirstScanCode, kLastScanCode);
    play_game(state);
    wait_keys_released(kFirstScanCode, kLastScanCode);
  }
}
