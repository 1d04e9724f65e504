// Every bullet in flight, the ship's and the aliens'. Spent bullets keep their slot, which the
// next shot reuses, so the pool never shrinks during a level.
#pragma once

#include <cstdint>

#include "playfield/slots.h"

struct GameState;

struct Bullet {
  int32_t x = 0;  // tenths of a pixel
  int32_t y = 0;
  int32_t vx = 0;  // tenths of a pixel per second, negative y is upward
  int32_t vy = 0;
  int32_t sprite = 0;
  int32_t owner = 0;   // 1 the ship, -1 an alien
  int32_t damage = 0;  // live while above 0
};

inline constexpr int32_t kMaxBullets = 1000;
inline constexpr int32_t kShipOwner = 1;
inline constexpr int32_t kAlienOwner = -1;

struct BulletPool : SlotPool<Bullet> {
  float step_time = 0;
};

void create_bullets(GameState& state);
void fire_bullet(GameState& state, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t damage,
                 int32_t sprite, int32_t owner);
void update_bullets(GameState& state);
void draw_bullets(GameState& state);
void flip_bullet_clock(GameState& state);
void free_bullets(GameState& state);
