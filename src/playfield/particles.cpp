// The debris pool: bursts fill dead slots lowest first before the pool grows, and each step
// moves every live particle and drops the dead ones by moving the last particle into their slot.
#include "playfield/particles.h"

#include <algorithm>
#include <cmath>

#include "assets/rounding.h"
#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "platform/platform.h"
#include "playfield/units.h"
#include "state/game_state.h"

namespace {

// Three draws in a fixed order, so that a seed always gives the same burst.
void fill_particle(Particle& p, int32_t x, int32_t y, int32_t sprite) {
  const double r1 = random_unit();
  const double r2 = random_unit();
  const double r3 = random_unit();
  p.x = to_tenths(x);
  p.y = to_tenths(y);
  const int32_t speed = round_half_even(r1 * 150 + 120);
  const double angle = round_half_even(r2 * 6282) / 1000.0;
  p.vx = round_half_even(std::cos(angle) * speed);
  p.vy = round_half_even(std::sin(angle) * speed);
  p.life = static_cast<float>(r3 + 0.5);
  p.sprite = sprite;
}

}  // namespace

void create_particles(GameState& state) {
  state.particles = std::make_unique<ParticlePool>();
}

void spawn_particles(GameState& state, int32_t n, int32_t x, int32_t y, int32_t sprite) {
  if (!state.particles) return;
  ParticlePool& pool = *state.particles;
  // A burst restarts the gate of the whole pool.
  pool.step_time = stored_clock();
  // A burst bigger than the free slots and the room left takes over the highest slots, even
  // those it has just filled.
  claim_slots(
      pool, n, kMaxParticles, [](const Particle& p) { return p.life <= 0; },
      [&](Particle& p) { fill_particle(p, x, y, sprite); });
}

void update_particles(GameState& state) {
  if (!state.particles) return;
  ParticlePool& pool = *state.particles;
  step_when_due(pool.step_time, [&pool](float dt) {
    int32_t i = 1;
    while (i <= pool.count()) {
      Particle& p = pool.slots[i];
      if (p.life > 0) {
        p.x = moved(p.x, p.vx, dt);
        p.y = moved(p.y, p.vy, dt);
        p.life = p.life - dt;
        ++i;
      } else {
        // The last particle takes the dead one's place and is looked at in this same pass.
        pool.slots[i] = pool.slots.back();
        pool.slots.pop_back();
      }
    }
  });
}

// As draw_sprite_alpha for each particle, with the image looked up again only when the set
// changes: a burst is hundreds of particles of one set.
void draw_particles(GameState& state) {
  if (!state.particles) return;
  bool looked_up = false;
  int32_t set = 0;
  const uint32_t* image = nullptr;
  for (const Particle& p : state.particles->items()) {
    if (!(p.life > 0)) continue;
    if (!looked_up || p.sprite != set) {
      set = p.sprite;
      image = sprite_image(state, set);
      looked_up = true;
    }
    if (image == nullptr) continue;
    // The product of two floats is exact in double precision.
    const int32_t alpha = round_half_even(static_cast<double>(255.0f) * p.life);
    blit_blended(image, to_pixel(p.x), to_pixel(p.y), std::clamp(alpha, 0, 255));
  }
}

void flip_particle_clock(GameState& state) {
  if (!state.particles) return;
  flip_clock(state.particles->step_time);
}

void free_particles(GameState& state) {
  state.particles.reset();
}
