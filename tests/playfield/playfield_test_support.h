// A playfield to test against without any data files: a catalogue of plain rectangles of known
// sizes, a small weapon table, and a virtual clock that can be set to the exact reading the next
// clock call will give.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/sprites.h"
#include "assets/weapons.h"
#include "platform/internal/pages.h"
#include "platform/internal/random.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "state/game_state.h"
#include "support/scratch_dir.h"
#include "support/sprite_sets.h"

namespace playfield_test {

inline constexpr double kClockOrigin = 0.25;

// Every set the game names, each a rectangle whose colour is 0x010000 x its number.
inline void fill_catalogue(GameState& state) {
  state.sprites = empty_catalogue(kMinSpriteSets);
  for (int32_t set = 1; set <= kMinSpriteSets; ++set) {
    state.sprites[set] = solid_set(8, 8, 0x010000u * static_cast<uint32_t>(set));
  }
  state.sprites[kExplosionSet] = solid_set(2, 2, 0x030000);
  state.sprites[kBarrierSet] = solid_set(24, 16, 0x040000);
  state.sprites[kShipSet] = solid_set(16, 8, 0x060000);
  state.sprites[7] = solid_set(2, 4, 0x070000);  // the ship's bullet
  state.sprites[kAlienBulletSet1] = solid_set(2, 4, 0x080000);
  state.sprites[kSaucerSet] = solid_set(16, 8, 0x0C0000);
  state.sprites[20] = solid_set(16, 8, 0x140000);  // an alien
}

inline Weapon make_weapon(int32_t damage, int32_t bullet_speed, int32_t pickup_sprite,
                          int32_t bullet_sprite, float fire_interval) {
  Weapon w;
  w.damage = damage;
  w.bullet_speed = bullet_speed;
  w.pickup_sprite = pickup_sprite;
  w.bullet_sprite = bullet_sprite;
  w.fire_interval = fire_interval;
  return w;
}

// Three weapons of damage 1 to 3; weapon 1 fires every 0.5 s, and aliens of it every 4.5 s.
inline void fill_weapons(GameState& state) {
  state.weapons.assign(4, Weapon{});
  state.weapons[0].pickup_sprite = 3;
  state.weapons[1] = make_weapon(1, 200, 21, 7, 0.5f);
  state.weapons[2] = make_weapon(2, -300, 22, 7, 0.25f);
  state.weapons[3] = make_weapon(3, 400, 23, 7, 0.125f);
}

// A fresh scripted platform: nothing held, an open 320x240 screen, and a clock that moves only
// one nanosecond per platform call, so that tests can place clock readings exactly.
inline void reset_platform() {
  Script script;
  script.settings.quantum = 1e-9;
  script.settings.frame_time = 0;
  script.settings.clock_origin = kClockOrigin;
  reset_script_platform(script);
  open_screen(320, 240, 32, 2, 0);
}

// Moves the virtual clock so that the read_clock() that follows `calls_before` other platform
// calls gives `reading` (to the nanosecond). The clock only moves forward.
inline void next_read_at(double reading, int calls_before = 0) {
  const auto target = std::llround((reading - kClockOrigin) * 1e9) - 1 - calls_before;
  auto now = std::llround(script_time() * 1e9);
  ASSERT_GE(target, now) << "the clock cannot go back";
  // sleep_ms costs one nanosecond on top of its milliseconds.
  while (target - now > 1'000'000) {
    sleep_ms(1);
    now = std::llround(script_time() * 1e9);
  }
  while (now < target) {
    key_held(0);
    now = std::llround(script_time() * 1e9);
  }
}

// Sets the generator so that the draw r after the next `skip` draws gives floor(r x 10) = digit.
inline void next_draw_digit(int digit, int skip = 0) {
  for (uint32_t seed = 1;; ++seed) {
    set_random_state(seed);
    for (int i = 0; i < skip; ++i) random_unit();
    const bool fits = static_cast<int>(std::floor(random_unit() * 10)) == digit;
    set_random_state(seed);
    if (fits) return;
  }
}

// The generator's state after `draws` more draws, leaving the generator as it was.
inline uint32_t state_after_draws(int draws) {
  const uint32_t start = random_state();
  for (int i = 0; i < draws; ++i) random_unit();
  const uint32_t after = random_state();
  set_random_state(start);
  return after;
}

inline uint32_t pixel_at(int x, int y) {
  return work_pixels()[y * page_width() + x] & 0xFFFFFF;
}

// A level file in a scratch directory of its own.
class TempLevel {
 public:
  explicit TempLevel(const std::string& text) : path_(dir_.file("m0.txt")) {
    std::ofstream(path_, std::ios::binary) << text;
  }
  const std::string& path() const { return path_; }

 private:
  ScratchDir dir_{"level"};
  std::string path_;
};

// A state with the screen size, catalogue and weapon table of a running level, and no pools.
class Playfield : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_platform();
    state.screen_w = 320;
    state.screen_h = 240;
    fill_catalogue(state);
    fill_weapons(state);
  }

  GameState state;
};

}  // namespace playfield_test
