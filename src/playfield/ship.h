// The player's ship: moves along the bottom under the arrows, fires the current weapon with
// Space, and carries the shield, the lives and the weapon through all five levels.
#pragma once

#include <cstdint>

struct GameState;

struct Ship {
  int32_t x = 0;  // tenths of a pixel
  int32_t sprite = 0;
  int32_t y = 0;
  int32_t hit_sprite = 0;
  int32_t shield = 0;
  int32_t lives = 0;
  float step_time = 0;
  float shot_time = 0;
  float hit_time = 0;
  int32_t weapon = 0;
};

// How fast the arrows move the ship: 100 pixels a second, in tenths of a pixel.
inline constexpr float kShipSpeed = 1000.0f;

// Where the ship's shot leaves it, in whole pixels from its left edge: half the ship's width
// less 2, so an odd width puts the muzzle left of centre.
inline constexpr int32_t muzzle_offset(int32_t ship_width) {
  return ship_width / 2 - 2;
}
// The shot's x in whole pixels for a ship at ship_x (tenths of a pixel) of that width.
int32_t muzzle_x(int32_t ship_x, int32_t ship_width);

void create_ship(GameState& state, int32_t x, int32_t y, int32_t sprite, int32_t weapon);
void update_ship(GameState& state);
void draw_ship(GameState& state);
void flip_ship_clocks(GameState& state);
void free_ship(GameState& state);
