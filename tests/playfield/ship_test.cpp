// The ship: its own movement gate, steering with the left arrow winning, the screen bounds, the
// lost life and respawn, the fire interval, the muzzle position and the hit flash.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "playfield/bullets.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield_test_support.h"

namespace {

using namespace playfield_test;

class ShipTest : public Playfield {
 protected:
  void SetUp() override {
    Playfield::SetUp();
    create_particles(state);
    create_bullets(state);
    create_ship(state, 152, 228, kShipSet, 1);
  }
  Ship& ship() { return *state.ship; }

  // One update whose first clock reading comes `elapsed` seconds after the last step.
  void update_after(double elapsed) {
    next_read_at(static_cast<double>(ship().step_time) + elapsed);
    update_ship(state);
  }
};

TEST_F(ShipTest, CreatedReadyToFire) {
  EXPECT_EQ(ship().x, 1520);
  EXPECT_EQ(ship().y, 2280);
  EXPECT_EQ(ship().shield, 3);
  EXPECT_EQ(ship().lives, 5);
  EXPECT_EQ(ship().hit_sprite, kHitFlashSet);
  EXPECT_NEAR(ship().step_time - ship().shot_time, 10, 0.01);
  EXPECT_NEAR(ship().step_time - ship().hit_time, 2, 0.01);
}

TEST_F(ShipTest, ArrowsSteerAndTheLeftOneWins) {
  struct Case {
    bool left;
    bool right;
    int32_t dx;  // after a 0.1 s step at 100 px/s
  };
  const Case cases[] = {
      {false, false, 0}, {true, false, -100}, {false, true, 100}, {true, true, -100}};
  for (const Case& c : cases) {
    ship().x = 1520;
    script_key(kKeyLeft, c.left);
    script_key(kKeyRight, c.right);
    update_after(0.1);
    EXPECT_EQ(ship().x, 1520 + c.dx) << "left " << c.left << " right " << c.right;
  }
}

TEST_F(ShipTest, StaysWithinTheScreen) {
  ship().x = 0;
  script_key(kKeyLeft, true);
  update_after(0.1);
  EXPECT_EQ(ship().x, 0);
  script_key(kKeyLeft, false);
  // The right bound is the screen width less the ship's 16 pixels.
  ship().x = 3040;
  script_key(kKeyRight, true);
  update_after(0.1);
  EXPECT_EQ(ship().x, 3040);
  ship().x = 3000;
  update_after(0.1);
  EXPECT_EQ(ship().x, 3040);
}

TEST_F(ShipTest, MovesOnlyAfterMoreThanATwentieth) {
  script_key(kKeyRight, true);
  const float step_time = ship().step_time;
  update_after(0.05);
  EXPECT_EQ(ship().x, 1520);
  EXPECT_EQ(ship().step_time, step_time);
  update_after(0.0502);
  EXPECT_GT(ship().x, 1520);
}

TEST_F(ShipTest, FirstUpdateWithoutAStepTimeOnlyStartsTheClock) {
  ship().step_time = 0;
  script_key(kKeySpace, true);
  update_ship(state);
  EXPECT_GT(ship().step_time, 0.0f);
  EXPECT_EQ(state.bullets->count(), 0);
}

TEST_F(ShipTest, LostLifeRespawnsMidScreenOnce) {
  ship().x = 500;
  ship().shield = -5;
  update_after(0.1);
  EXPECT_EQ(ship().lives, 4);
  EXPECT_EQ(ship().shield, 3);
  EXPECT_EQ(ship().x, 1520);
  ASSERT_EQ(state.particles->count(), 30);
  EXPECT_EQ(state.particles->slots[1].x, 500);
  EXPECT_EQ(state.particles->slots[1].y, 2280);
  update_after(0.1);
  EXPECT_EQ(ship().lives, 4);
}

TEST_F(ShipTest, FiresFromTheMuzzleOncePerInterval) {
  script_key(kKeySpace, true);
  // The ship's step stays under its gate; the firing reads the clock after the step's reading
  // and the Space key.
  const auto fire_at = [&](double reading) {
    ship().step_time = static_cast<float>(reading);
    next_read_at(reading, 2);
    update_ship(state);
  };
  fire_at(1.0);
  ASSERT_EQ(state.bullets->count(), 1);
  const Bullet& shot = state.bullets->slots[1];
  EXPECT_EQ(shot.x, 1580);  // 152 + 16 / 2 - 2
  EXPECT_EQ(shot.y, 2280);
  EXPECT_EQ(shot.vy, -2000);
  EXPECT_EQ(shot.damage, 1);
  EXPECT_EQ(shot.sprite, 7);
  EXPECT_EQ(shot.owner, kShipOwner);

  const double last = ship().shot_time;
  fire_at(last + 0.499);
  EXPECT_EQ(state.bullets->count(), 1);
  fire_at(last + 0.5);
  EXPECT_EQ(state.bullets->count(), 2);

  // A negative bullet speed flies upward too.
  ship().weapon = 2;
  fire_at(ship().shot_time + 0.25);
  ASSERT_EQ(state.bullets->count(), 3);
  EXPECT_EQ(state.bullets->slots[3].vy, -3000);

  // A weapon number outside the table fires nothing.
  ship().weapon = 9;
  fire_at(ship().shot_time + 5);
  EXPECT_EQ(state.bullets->count(), 3);
}

TEST_F(ShipTest, PauseKeepsTheRestOfTheFireInterval) {
  script_key(kKeySpace, true);
  const double shot = ship().shot_time + 10;
  ship().shot_time = static_cast<float>(shot);  // fired just now
  next_read_at(shot + 0.25);
  flip_ship_clocks(state);
  next_read_at(shot + 20.25);
  flip_ship_clocks(state);
  ship().step_time = static_cast<float>(shot + 20.45);
  next_read_at(shot + 20.45, 2);
  update_ship(state);
  EXPECT_EQ(state.bullets->count(), 0);
  ship().step_time = static_cast<float>(shot + 20.51);
  next_read_at(shot + 20.51, 2);
  update_ship(state);
  EXPECT_EQ(state.bullets->count(), 1);
}

TEST_F(ShipTest, HitFlashFadesOutOverFifteenHundredths) {
  // A full red flash over a black ship: the red channel shows floor(255 x (alpha + 1) / 256).
  state.sprites[kShipSet] = solid_set(16, 8, 0x000001);
  state.sprites[kHitFlashSet] = solid_set(16, 8, 0xFF0000);
  const double hit = 2.0;
  ship().hit_time = static_cast<float>(hit);
  struct Case {
    double age;
    uint32_t red;
  };
  const Case cases[] = {{0.0, 255}, {0.1, 85}, {0.150001, 0}};
  for (const Case& c : cases) {
    clear_page();
    // The alpha comes from the second of the two readings.
    next_read_at(hit + c.age, 1);
    draw_ship(state);
    EXPECT_EQ(pixel_at(152, 228) >> 16, c.red) << "age " << c.age;
  }
}

}  // namespace
