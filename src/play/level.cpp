// Moving a game to its next level: the banner and its key waits, then the level's playfield
// built in a fixed order, so that every pool a frame touches exists before the first frame.
#include "play/level.h"

#include <string>

#include "assets/music.h"
#include "assets/rounding.h"
#include "assets/sounds.h"
#include "assets/sprites.h"
#include "assets/text.h"
#include "assets/weapons.h"
#include "platform/platform.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield/stars.h"
#include "state/game_state.h"

namespace {

constexpr int32_t kStartingAliens = 100;
constexpr int32_t kStarCount = 150;
constexpr int32_t kBarrierStrength = 2;

// Scan code 0 is no key, so the banner's waits start at 1.
constexpr int kFirstBannerKey = 1;
constexpr int kLastBannerKey = 127;

void show_banner(GameState& state) {
  set_pages(0, 0);
  clear_page();
  draw_text("Level " + std::to_string(state.level), round_half_even(state.screen_w / 2.0 - 32),
            round_half_even(state.screen_h / 2.0 - 4), state);
  play_sound(kSoundLevelBanner);
  play_music(kMusicBanner);
}

// The key that ended the last level (fire, usually) is still held when the banner comes up,
// so it must be let go before a fresh press counts. Only the keyboard dismisses the banner.
void wait_banner_key() {
  wait_keys_released(kFirstBannerKey, kLastBannerKey);
  for (;;) {
    for (int code = kFirstBannerKey; code <= kLastBannerKey; ++code) {
      if (key_held(code) != 0) return;
    }
  }
}

void build_playfield(GameState& state) {
  create_particles(state);
  load_weapons(state);
  create_bullets(state);
  // The ship is made once per game and carries its lives and weapon through every level.
  if (state.level == 1) {
    create_ship(state, round_half_even(state.screen_w / 2.0 - 8),
                state.screen_h - sprite_height(state, kShipSet) - 4, kShipSet, 1);
  }
  load_formation(state, level_file_name(state.level));
  create_objects(state);
  create_stars(state, kStarCount);
  for (int32_t i = 0; i < 3; ++i) {
    spawn_object(state, 20 + 128 * i, 210, 0, 0, ObjectKind::kBarrier, kBarrierStrength,
                 kBarrierSet);
  }
}

}  // namespace

void free_level_pools(GameState& state) {
  free_particles(state);
  free_bullets(state);
  free_formation(state);
  free_objects(state);
  free_stars(state);
}

std::string level_file_name(int32_t level) {
  return "data\\m" + std::to_string(level - 1) + ".txt";
}

void start_level(GameState& state) {
  ++state.level;
  // Past the fifth level there is nothing to build: the play loop shows the ending.
  if (state.level > kLastLevel) return;
  if (state.level > 1) free_level_pools(state);
  // The first march step reads the live count before any survey has run.
  state.aliens_alive = kStartingAliens;
  state.cleared_at = 0;
  // The ship lives through every level, and the time its banner stays up is no time the ship
  // spent moving or reloading: its step and shot times are held over the banner as a pause
  // holds them, so the first step after it moves one step's worth. Its hit flash runs on.
  flip_ship_clocks(state);
  show_banner(state);
  wait_banner_key();
  play_music(level_music(state.level));
  flip_ship_clocks(state);
  build_playfield(state);
}
