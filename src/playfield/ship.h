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

void create_ship(GameState& state, int32_t x, int32_t y, int32_t sprite, int32_t weapon);
void update_ship(GameState& state);
void draw_ship(GameState& state);
void flip_ship_clocks(GameState& state);
void free_ship(GameState& state);
