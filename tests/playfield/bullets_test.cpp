// Bullet slots are reused lowest first, the pool stops at 1000 by replacing the last bullet,
// and a step spends bullets that pass the top or the bottom of the field, not those on it.
#include <gtest/gtest.h>

#include "playfield/bullets.h"
#include "playfield_test_support.h"

namespace {

using namespace playfield_test;

class Bullets : public Playfield {
 protected:
  void SetUp() override {
    Playfield::SetUp();
    create_bullets(state);
  }
  BulletPool& pool() { return *state.bullets; }
};

TEST_F(Bullets, SpentSlotsAreReusedBeforeThePoolGrows) {
  fire_bullet(state, 1, 2, 0, -20, 1, 7, kShipOwner);
  EXPECT_EQ(pool().count(), 1);
  fire_bullet(state, 3, 4, 0, 5, 2, 8, kAlienOwner);
  ASSERT_EQ(pool().count(), 2);
  const Bullet& second = pool().slots[2];
  EXPECT_EQ(second.x, 30);
  EXPECT_EQ(second.y, 40);
  EXPECT_EQ(second.vy, 50);
  EXPECT_EQ(second.damage, 2);
  EXPECT_EQ(second.sprite, 8);
  EXPECT_EQ(second.owner, kAlienOwner);

  pool().slots[1].damage = 0;
  pool().slots[2].damage = -1;
  fire_bullet(state, 5, 0, 0, 0, 1, 7, kShipOwner);
  fire_bullet(state, 6, 0, 0, 0, 1, 7, kShipOwner);
  EXPECT_EQ(pool().count(), 2);
  EXPECT_EQ(pool().slots[1].x, 50);
  EXPECT_EQ(pool().slots[2].x, 60);
}

TEST_F(Bullets, FullPoolReplacesTheLastBullet) {
  pool().slots.assign(kMaxBullets + 1, Bullet{0, 0, 0, 0, 7, kShipOwner, 1});
  fire_bullet(state, 9, 9, 0, 0, 3, 15, kAlienOwner);
  EXPECT_EQ(pool().count(), kMaxBullets);
  EXPECT_EQ(pool().slots[kMaxBullets].damage, 3);
  EXPECT_EQ(pool().slots[kMaxBullets - 1].damage, 1);
}

TEST_F(Bullets, VerticalBoundsSpendOnlyBulletsPastTheEdge) {
  struct Case {
    int32_t y;
    int32_t vy;
    int32_t new_y;
    bool alive;
  };
  // A step of 0.5 s: each bullet moves by half its speed.
  const Case cases[] = {
      {1, -2, 0, true}, {1, -4, -1, false}, {2399, 2, 2400, true}, {2399, 4, 2401, false}};
  for (const Case& c : cases) pool().slots.push_back(Bullet{0, c.y, 0, c.vy, 7, kShipOwner, 1});
  // One far off to the side is never spent.
  pool().slots.push_back(Bullet{-50000, 100, -100000, 0, 7, kShipOwner, 1});
  pool().step_time = 0.25f;
  next_read_at(0.75);
  update_bullets(state);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Bullet& b = pool().slots[i + 1];
    EXPECT_EQ(b.y, cases[i].new_y);
    EXPECT_EQ(b.damage > 0, cases[i].alive) << "y " << cases[i].new_y;
  }
  EXPECT_EQ(pool().slots[5].x, -100000);
  EXPECT_EQ(pool().slots[5].damage, 1);
}

TEST_F(Bullets, StepGateAndTheShotThatRestartsIt) {
  pool().slots.push_back(Bullet{0, 1000, 0, -1000, 7, kShipOwner, 1});
  pool().step_time = 0.25f;
  next_read_at(0.25 + 0.049);
  update_bullets(state);
  EXPECT_EQ(pool().slots[1].y, 1000);
  EXPECT_EQ(pool().step_time, 0.25f);

  next_read_at(0.25 + 0.05);
  update_bullets(state);
  EXPECT_EQ(pool().slots[1].y, 950);

  // A shot long after the last step holds the next step back by 0.05 s from the shot.
  next_read_at(5.0);
  fire_bullet(state, 0, 0, 0, 0, 1, 7, kShipOwner);
  next_read_at(5.04);
  update_bullets(state);
  EXPECT_EQ(pool().slots[1].y, 950);
  next_read_at(5.25);
  update_bullets(state);
  EXPECT_EQ(pool().slots[1].y, 700);  // moved by the 0.25 s since the shot only
}

TEST_F(Bullets, PauseLeavesBulletsWhereTheyWere) {
  pool().slots.push_back(Bullet{0, 1000, 0, -1000, 7, kShipOwner, 1});
  pool().step_time = 0.25f;
  next_read_at(0.27);
  flip_bullet_clock(state);
  next_read_at(10.27);
  flip_bullet_clock(state);
  // 0.02 s before the pause and 0.02 s after it: still under the gate.
  next_read_at(10.29);
  update_bullets(state);
  EXPECT_EQ(pool().slots[1].y, 1000);
  next_read_at(10.33);
  update_bullets(state);
  EXPECT_NEAR(pool().slots[1].y, 1000 - 80, 1);
}

TEST_F(Bullets, DrawnAtTheNearestPixelHalvesToEven) {
  pool().slots.push_back(Bullet{25, 100, 0, 0, 7, kShipOwner, 1});
  pool().slots.push_back(Bullet{135, 100, 0, 0, 7, kShipOwner, 1});
  pool().slots.push_back(Bullet{200, 100, 0, 0, 7, kShipOwner, 0});  // spent: not drawn
  clear_page();
  draw_bullets(state);
  const uint32_t bullet = 0x070000;
  EXPECT_EQ(pixel_at(1, 10), 0u);
  EXPECT_EQ(pixel_at(2, 10), bullet);
  EXPECT_EQ(pixel_at(3, 10), bullet);
  EXPECT_EQ(pixel_at(13, 10), 0u);
  EXPECT_EQ(pixel_at(14, 10), bullet);
  EXPECT_EQ(pixel_at(20, 10), 0u);
}

}  // namespace
