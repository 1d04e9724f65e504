// Particle bursts reuse dead slots before growing, stop at the cap by taking over the highest
// slots, and the step compacts the pool by moving the last particle into each dead slot.
#include <gtest/gtest.h>

#include <cmath>

#include "playfield/particles.h"
#include "playfield_test_support.h"

namespace {

using namespace playfield_test;

class Particles : public Playfield {
 protected:
  void SetUp() override {
    Playfield::SetUp();
    create_particles(state);
  }
  ParticlePool& pool() { return *state.particles; }

  // A pool of live particles that stay put (marked by sprite 99), with dead ones where asked.
  void fill_pool(int32_t count, const std::vector<int32_t>& dead) {
    pool().slots.assign(static_cast<size_t>(count) + 1, Particle{});
    for (int32_t i = 1; i <= count; ++i) pool().slots[i] = Particle{i, 0, 0, 0, 99, 1.0f};
    for (int32_t i : dead) pool().slots[i].life = 0;
  }
  bool is_new(int32_t slot) const {
    const Particle& p = state.particles->slots[slot];
    return p.sprite == kExplosionSet && p.x == 50 && p.y == 60;
  }
};

TEST_F(Particles, BurstIntoEmptyPoolThrowsParticlesInAllDirections) {
  spawn_particles(state, 20, 5, 6, kExplosionSet);
  ASSERT_EQ(pool().count(), 20);
  for (int32_t i = 1; i <= 20; ++i) {
    const Particle& p = pool().slots[i];
    EXPECT_TRUE(is_new(i));
    // 120 to 270 tenths per second, give or take the rounding of each component.
    const double speed = std::hypot(p.vx, p.vy);
    EXPECT_GE(speed, 119);
    EXPECT_LE(speed, 271);
    EXPECT_GE(p.life, 0.5f);
    EXPECT_LT(p.life, 1.5f);
  }
}

TEST_F(Particles, BurstFillsDeadSlotsLowestFirstThenGrows) {
  fill_pool(20, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19});
  spawn_particles(state, 30, 5, 6, kExplosionSet);
  ASSERT_EQ(pool().count(), 40);
  for (int32_t i = 1; i <= 20; ++i) {
    EXPECT_EQ(is_new(i), i % 2 == 1) << "slot " << i;
    if (i % 2 == 0) {
      EXPECT_EQ(pool().slots[i].x, i);
    }
  }
  for (int32_t i = 21; i <= 40; ++i) EXPECT_TRUE(is_new(i)) << "slot " << i;
}

TEST_F(Particles, BurstAtTheCapTakesOverTheHighestSlots) {
  fill_pool(990, {});
  spawn_particles(state, 30, 5, 6, kExplosionSet);
  ASSERT_EQ(pool().count(), kMaxParticles);
  EXPECT_FALSE(is_new(970));
  EXPECT_EQ(pool().slots[970].x, 970);
  for (int32_t i = 971; i <= 1000; ++i) EXPECT_TRUE(is_new(i)) << "slot " << i;
}

TEST_F(Particles, StepMovesLastParticleIntoDeadSlotsAndHandlesItInTheSamePass) {
  pool().slots = {Particle{}, Particle{10, 0, 0, 0, 1, 0.0f}, Particle{20, 0, 100, 40, 2, 1.0f},
                  Particle{30, 0, 0, 0, 3, -0.5f}};
  pool().step_time = 0.25f;
  next_read_at(0.75);
  update_particles(state);
  ASSERT_EQ(pool().count(), 1);
  const Particle& p = pool().slots[1];
  EXPECT_EQ(p.sprite, 2);
  EXPECT_EQ(p.x, 70);  // 20 + 100 x 0.5
  EXPECT_EQ(p.y, 20);
  EXPECT_FLOAT_EQ(p.life, 0.5f);
}

TEST_F(Particles, StepGateWaitsForAFullTwentiethOfASecond) {
  pool().slots = {Particle{}, Particle{0, 0, 1000, 0, 1, 1.0f}};
  pool().step_time = 0.25f;
  next_read_at(0.25 + 0.049);
  update_particles(state);
  EXPECT_EQ(pool().slots[1].x, 0);
  EXPECT_EQ(pool().step_time, 0.25f);

  next_read_at(0.25 + 0.05);
  update_particles(state);
  EXPECT_EQ(pool().slots[1].x, 50);
  EXPECT_GT(pool().step_time, 0.25f);
}

TEST_F(Particles, BurstRestartsTheGateOfTheWholePool) {
  pool().slots = {Particle{}, Particle{0, 0, 1000, 0, 1, 1.0f}};
  pool().step_time = 0.25f;
  next_read_at(10.0);
  spawn_particles(state, 1, 0, 0, kExplosionSet);
  next_read_at(10.04);
  update_particles(state);
  EXPECT_EQ(pool().slots[1].x, 0);
}

TEST_F(Particles, AlphaFollowsRemainingLife) {
  // Full red over black: the blend gives the red channel floor(255 x (alpha + 1) / 256).
  state.sprites[30] = solid_set(1, 1, 0xFF0000);
  struct Case {
    float life;
    uint32_t red;  // 0 also when nothing is drawn
  };
  const Case cases[] = {{1.2f, 255}, {0.5f, 128}, {0.0f, 0}, {-0.25f, 0}};
  int32_t x = 0;
  for (const Case& c : cases) {
    pool().slots.push_back(Particle{x * 10, 0, 0, 0, 30, c.life});
    ++x;
  }
  clear_page();
  draw_particles(state);
  for (int32_t i = 0; i < x; ++i) {
    EXPECT_EQ(pixel_at(i, 0) >> 16, cases[i].red) << "life " << cases[i].life;
  }
}

TEST_F(Particles, MissingPoolDoesNothing) {
  free_particles(state);
  spawn_particles(state, 20, 0, 0, kExplosionSet);
  update_particles(state);
  draw_particles(state);
  flip_particle_clock(state);
  EXPECT_EQ(state.particles, nullptr);
}

}  // namespace
