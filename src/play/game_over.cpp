// The ends of a game: the losing frame shown with "Game Over", and the release of the six play
// pools that every end of a game goes through exactly once.
#include "play/game_over.h"

#include "assets/music.h"
#include "assets/sounds.h"
#include "assets/text.h"
#include "platform/platform.h"
#include "play/level.h"
#include "playfield/ship.h"
#include "playfield/stars.h"
#include "state/game_state.h"

namespace {

constexpr int kGameOverMs = 4000;

}  // namespace

void show_game_over(GameState& state) {
  // The losing frame was drawn but not flipped: show the page it is on and write over it.
  const int work = 1 - state.page;
  set_pages(work, work);
  draw_text("Game Over", 128, 116, state);
  play_sound(kSoundGameOver);
  play_music(kMusicGameOver);
  // One long sleep, so no key can cut the screen short.
  sleep_ms(kGameOverMs);
  free_play_pools(state);
}

void free_play_pools(GameState& state) {
  free_level_pools(state);
  free_ship(state);
}
