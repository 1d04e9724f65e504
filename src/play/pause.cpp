// P freezes the game and P again resumes it. Every stored time of the playfield is turned into
// an age when the pause begins and back into a time when it ends, so the pause leaves no trace
// in the march, the fire, the animations or the frame-rate sample.
#include "play/pause.h"

#include "assets/rounding.h"
#include "assets/sounds.h"
#include "assets/stored_time.h"
#include "assets/text.h"
#include "platform/platform.h"
#include "play/play_game.h"
#include "state/game_state.h"

namespace {

constexpr int kPauseStepMs = 10;

// The ship's hit flash and the level-cleared mark are left alone on purpose: time spent
// paused counts towards both.
void flip_play_clocks(GameState& state) {
  flip_playfield_clocks(state);
  flip_clock(state.clock);
}

}  // namespace

void pause_game(GameState& state) {
  play_sound(kSoundPause);
  flip_play_clocks(state);
  // Right after a flip the work page holds the frame before the last one; show it and write
  // on it, since nothing is redrawn while paused.
  const int work = 1 - state.page;
  set_pages(work, work);
  draw_text("Paused", round_half_even(state.screen_w / 2.0 - 28),
            round_half_even(state.screen_h / 2.0 - 4), state);
  // The P that paused must go up first, or holding it would resume at once.
  wait_keys_released(kKeyP, kKeyP);
  do {
    sleep_ms(kPauseStepMs);
  } while (key_held(kKeyP) == 0 && key_held(kKeyEscape) == 0);
  wait_keys_released(kKeyP, kKeyP);
  play_sound(kSoundResume);
  flip_play_clocks(state);
}
