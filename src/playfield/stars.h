// The backdrop: grey pixels drifting down a strip three screens tall, faster stars brighter.
#pragma once

#include <cstdint>
#include <vector>

struct GameState;

struct Star {
  int32_t x = 0;  // pixels
  int32_t y = 0;  // row on the 720-row strip
  int32_t speed = 0;  // pixels per second
  uint32_t colour = 0;
};

struct StarField {
  float step_time = 0;
  // Slot 0 is the header slot and holds no star; stars are slots 1 to count().
  std::vector<Star> slots = std::vector<Star>(1);

  int32_t count() const { return static_cast<int32_t>(slots.size()) - 1; }
};

void create_stars(GameState& state, int32_t n);
void update_stars(GameState& state);
void draw_stars(GameState& state);
void flip_star_clock(GameState& state);
void free_stars(GameState& state);
