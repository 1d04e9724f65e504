// The player's ship: its own movement gate, the lost life and respawn, steering and bounds, and
// firing the current weapon once per fire interval while Space is held.
#include "playfield/ship.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "assets/rounding.h"
#include "assets/sounds.h"
#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "assets/weapons.h"
#include "platform/platform.h"
#include "playfield/bullets.h"
#include "playfield/particles.h"
#include "playfield/units.h"
#include "state/game_state.h"

namespace {

constexpr int32_t kLifeBurst = 30;
// How long the hit flash lasts and how fast it fades.
constexpr double kFlashTime = 0.15;
constexpr double kFlashFade = 1700;

// Bullets fly upward at the weapon's speed whatever its sign.
int32_t upward_speed(int32_t bullet_speed) {
  const int64_t magnitude = std::llabs(static_cast<int64_t>(bullet_speed));
  if (magnitude > std::numeric_limits<int32_t>::max()) return -std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(-magnitude);
}

void step_ship(GameState& state, Ship& ship) {
  const float dt = seconds_since(ship.step_time);
  if (ship.shield <= 0) {
    // One life goes however deep the shield fell, and the ship starts again mid-screen.
    ship.lives -= 1;
    play_sound(kSoundLifeLost);
    ship.shield = 3;
    spawn_particles(state, kLifeBurst, to_pixel(ship.x), to_pixel(ship.y), kExplosionSet);
    ship.x = round_half_even(state.screen_w / 2.0 * 10 - 80);
  }
  // With both arrows held the left one wins.
  if (key_held(kKeyLeft) != 0) {
    ship.x = round_half_even(ship.x - static_cast<double>(kShipSpeed * dt));
  } else if (key_held(kKeyRight) != 0) {
    ship.x = round_half_even(ship.x + static_cast<double>(kShipSpeed * dt));
  }
  const int64_t right_bound =
      (static_cast<int64_t>(state.screen_w) - sprite_width(state, ship.sprite)) * 10;
  if (ship.x < 0) {
    ship.x = 0;
  } else if (ship.x > right_bound) {
    ship.x = static_cast<int32_t>(right_bound);
  }
  ship.step_time = stored_clock();
}

void fire_weapon(GameState& state, Ship& ship) {
  if (key_held(kKeySpace) == 0) return;
  const Weapon* weapon = find_weapon(state, ship.weapon);
  // A weapon number outside the table has nothing to fire.
  if (weapon == nullptr) return;
  if (read_clock() - ship.shot_time < weapon->fire_interval) return;
  fire_bullet(state, muzzle_x(ship.x, sprite_width(state, ship.sprite)), to_pixel(ship.y), 0,
              upward_speed(weapon->bullet_speed), weapon->damage, weapon->bullet_sprite,
              kShipOwner);
  play_sound(ship_shot_sound(weapon->damage));
  ship.shot_time = stored_clock();
}

}  // namespace

int32_t muzzle_x(int32_t ship_x, int32_t ship_width) {
  return round_half_even(ship_x / 10.0 + muzzle_offset(ship_width));
}

void create_ship(GameState& state, int32_t x, int32_t y, int32_t sprite, int32_t weapon) {
  state.ship = std::make_unique<Ship>();
  Ship& ship = *state.ship;
  ship.x = to_tenths(x);
  ship.y = to_tenths(y);
  ship.sprite = sprite;
  ship.weapon = weapon;
  ship.hit_sprite = kHitFlashSet;
  ship.shield = 3;
  ship.lives = 5;
  // Ready to fire at once, and no hit flash at the start.
  ship.step_time = stored_clock();
  ship.shot_time = stored_clock(-10);
  ship.hit_time = stored_clock(-2);
}

void update_ship(GameState& state) {
  if (!state.ship) return;
  Ship& ship = *state.ship;
  if (ship.step_time == 0) {
    ship.step_time = stored_clock();
    return;
  }
  // Compared in double precision, before any rounding to a float.
  if (step_overdue(read_clock() - static_cast<double>(ship.step_time))) step_ship(state, ship);
  fire_weapon(state, ship);
}

void draw_ship(GameState& state) {
  if (!state.ship) return;
  const Ship& ship = *state.ship;
  const int32_t x = to_pixel(ship.x);
  const int32_t y = to_pixel(ship.y);
  draw_sprite(state, ship.sprite, x, y);
  if (read_clock() - ship.hit_time < kFlashTime) {
    const double age = read_clock() - ship.hit_time;
    draw_sprite_alpha(state, ship.hit_sprite, x, y, round_half_even(255 - age * kFlashFade));
  }
}

void flip_ship_clocks(GameState& state) {
  if (!state.ship) return;
  Ship& ship = *state.ship;
  flip_clock(ship.step_time);
  flip_clock(ship.shot_time);
}

void free_ship(GameState& state) {
  state.ship.reset();
}
