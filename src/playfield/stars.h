// The backdrop: grey pixels drifting down a strip three screens tall, faster stars brighter.
#pragma once

#include <cstdint>

#include "playfield/slots.h"

struct GameState;

struct Star {
  int32_t x = 0;      // pixels
  int32_t y = 0;      // row on the 720-row strip
  int32_t speed = 0;  // pixels per second
  uint32_t colour = 0;
};

// A fixed number of stars, made at once: no star ever leaves its slot.
struct StarField : SlotPool<Star> {
  float step_time = 0;
};

void create_stars(GameState& state, int32_t n);
void update_stars(GameState& state);
void draw_stars(GameState& state);
void flip_star_clock(GameState& state);
void free_stars(GameState& state);
