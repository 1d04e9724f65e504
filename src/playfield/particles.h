// Explosion debris: small blended sprites thrown out from a point, fading within 1.5 s. The
// pool stays compact: dead particles are removed at the next step.
#pragma once

#include <cstdint>

#include "playfield/slots.h"

struct GameState;

struct Particle {
  int32_t x = 0;  // tenths of a pixel
  int32_t y = 0;
  int32_t vx = 0;  // tenths of a pixel per second
  int32_t vy = 0;
  int32_t sprite = 0;
  float life = 0;  // seconds left; alive while above 0
};

inline constexpr int32_t kMaxParticles = 1000;

struct ParticlePool : SlotPool<Particle> {
  float step_time = 0;
};

void create_particles(GameState& state);
void spawn_particles(GameState& state, int32_t n, int32_t x, int32_t y, int32_t sprite);
void update_particles(GameState& state);
void draw_particles(GameState& state);
void flip_particle_clock(GameState& state);
void free_particles(GameState& state);
