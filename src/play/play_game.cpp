// One game, from the level 1 banner to its end: frames follow one another with no limiter, each
// advancing the playfield, drawing it with the HUD, and checking for a cleared level, a lost
// game, the pause and Escape at fixed points.
#include "play/play_game.h"

#include <cmath>
#include <memory>
#include <string>

#include "assets/music.h"
#include "assets/rounding.h"
#include "assets/sounds.h"
#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "assets/text.h"
#include "platform/platform.h"
#include "play/ending.h"
#include "play/game_over.h"
#include "play/level.h"
#include "play/pause.h"
#include "playfield/bullets.h"
#include "playfield/collisions.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield/stars.h"
#include "state/game_state.h"

namespace {

constexpr int32_t kEndingLevel = 6;
constexpr double kSampleInterval = 1;  // seconds between frame-rate samples
constexpr int32_t kSaucerSpeed = 100;  // pixels per second

// A formation that is not there has no live alien, just like an empty one.
int32_t march_dir(const GameState& state) {
  return state.formation ? state.formation->march_dir : kCleared;
}

// Pools that do not exist count as empty.
template <typename Pool>
int32_t pool_count(const PoolPtr<Pool>& pool) {
  return pool ? pool->count() : 0;
}

void draw_debug_lines(GameState& state) {
  draw_text("Fps:" + std::to_string(state.fps), 0, 0, state);
  draw_text("Parts:" + std::to_string(pool_count(state.particles)), 0, 8, state);
  draw_text("Bullets:" + std::to_string(pool_count(state.bullets)), 0, 16, state);
  draw_text("Objects:" + std::to_string(pool_count(state.objects)), 0, 24, state);
}

void draw_hud(GameState& state) {
  if (key_held(kKeyTab) != 0) draw_debug_lines(state);
  if (state.ship) {
    draw_text("Lives: " + std::to_string(state.ship->lives), 0, state.screen_h - kLivesLineRise,
              state);
  }
}

bool game_lost(const GameState& state) {
  return march_dir(state) == kInvaded || (state.ship && state.ship->lives < 0);
}

// The delay is timed from the first frame that sees the formation cleared; play goes on
// under the text until the next level's banner.
void run_cleared_level(GameState& state) {
  if (state.cleared_at == 0) {
    state.cleared_at = stored_clock();
    play_sound(kSoundLevelCleared);
    play_music(kMusicCleared);
  }
  draw_text("Level Cleared", round_half_even(state.screen_w / 2.0 - 52),
            round_half_even(state.screen_h / 2.0 - 4), state);
  if (read_clock() - state.cleared_at > kClearedDelay) start_level(state);
}

// About one sample in eight sends a saucer, from the left edge or from the right.
void roll_saucer(GameState& state) {
  if (std::floor(random_unit() * 8) != 1) return;
  const int32_t t = static_cast<int32_t>(std::floor(random_unit() * 2));
  const int32_t x = (state.screen_w - 1 - sprite_width(state, kSaucerSet)) * t;
  spawn_object(state, x, 0, kSaucerSpeed - 2 * kSaucerSpeed * t, 0, ObjectKind::kSaucer, 1,
               kSaucerSet);
}

void sample_frame_rate(GameState& state) {
  if (!(state.clock < read_clock())) return;
  state.fps = state.frame_count;
  state.frame_count = 0;
  state.clock = stored_clock(kSampleInterval);
  roll_saucer(state);
}

void start_game(GameState& state) {
  state.page = 0;
  // The first frame-rate sample counts this game's frames only.
  state.frame_count = 0;
  start_level(state);
  // The first sample falls one second after the banner, not after the title menu.
  state.clock = stored_clock(kSampleInterval);
  state.cleared_at = 0;
  // The key that dismissed the banner must not act in the first frame.
  wait_keys_released(0, 127);
}

}  // namespace

void update_playfield(GameState& state) {
  update_objects(state);
  update_bullets(state);
  update_particles(state);
  update_ship(state);
  update_formation(state);
  survey_formation(state);
  animate_sprites(state);
  update_stars(state);
  resolve_collisions(state);
}

void draw_playfield(GameState& state) {
  draw_stars(state);
  draw_particles(state);
  draw_formation(state);
  draw_bullets(state);
  draw_objects(state);
  draw_ship(state);
}

void flip_playfield_clocks(GameState& state) {
  flip_sprite_clocks(state);
  flip_particle_clock(state);
  flip_formation_clocks(state);
  flip_bullet_clock(state);
  flip_object_clocks(state);
  flip_ship_clocks(state);
  flip_star_clock(state);
}

void play_game(GameState& state) {
  start_game(state);
  // A level start draws on page 0 until its first flip, whatever `page` says; the level of the
  // last flip tells whether this level has flipped yet.
  int32_t flipped_level = 0;
  for (;;) {
    update_playfield(state);
    // The whole screen, by its fixed size rather than screen_w and screen_h.
    fill_box(0, 0, kScreenWidth - 1, kScreenHeight - 1, 0);
    if (march_dir(state) == kCleared) {
      run_cleared_level(state);
      if (state.level >= kEndingLevel) {
        run_ending(state);
        free_play_pools(state);
        return;
      }
    }
    draw_playfield(state);
    draw_hud(state);
    const bool first_flip = flipped_level != state.level;
    // The losing frame is not flipped: the game-over screen shows it in place, so it must know
    // the page the frame is on.
    if (game_lost(state)) {
      if (first_flip) state.page = 1;
      show_game_over(state);
      return;
    }
    flip_pages(state);
    flipped_level = state.level;
    ++state.frame_count;
    sample_frame_rate(state);
    if (key_held(kKeyP) != 0) {
      // The pause shows the page the frame before the last one is on. After a level's first
      // flip that page may still hold the last level's picture, and the level's only frame is
      // on page 0: the pause is told so as the game over is, and play goes on from there with
      // the pages in step.
      if (first_flip) state.page = 1;
      pause_game(state);
    }
    if (key_held(kKeyEscape) != 0) {
      free_play_pools(state);
      return;
    }
  }
}
