// Stars: random placement on the 720-row strip with a grey that follows the speed, a gated
// step, one wrap per step, and only the top 240 rows drawn.
#include <gtest/gtest.h>

#include "playfield/stars.h"
#include "playfield_test_support.h"

namespace {

using namespace playfield_test;

class Stars : public Playfield {
 protected:
  void SetUp() override {
    Playfield::SetUp();
    create_stars(state, 150);
  }
  StarField& field() { return *state.stars; }
};

TEST_F(Stars, CreatedOnTheStripWithGreyByTheirSpeed) {
  ASSERT_EQ(field().count(), 150);
  for (int32_t i = 1; i <= 150; ++i) {
    const Star& star = field().slots[i];
    EXPECT_GE(star.x, 0);
    EXPECT_LE(star.x, 319);
    EXPECT_GE(star.y, 0);
    EXPECT_LE(star.y, 719);
    ASSERT_GE(star.speed, 20);
    ASSERT_LE(star.speed, 59);
    const uint32_t level = 4 * static_cast<uint32_t>(star.speed);
    EXPECT_EQ(star.colour, level * 0x010101u);
  }
}

TEST_F(Stars, StepWrapsOncePastTheBottomOfTheStrip) {
  struct Case {
    int32_t y;
    int32_t speed;
    double dt;
    int32_t new_y;
  };
  const Case cases[] = {
      {700, 59, 0.5, 10},     // 729.5 goes to 730, then wraps
      {710, 20, 0.5, 720},    // landing on 720 stays
      {700, 59, 40.0, 2340},  // a very long step wraps only once
      {100, 21, 0.5, 110},    // 110.5 goes to the even 110
  };
  for (const Case& c : cases) {
    field().slots.assign(2, Star{});
    field().slots[1] = Star{5, c.y, c.speed, 0};
    field().step_time = static_cast<float>(read_clock());
    next_read_at(field().step_time + c.dt);
    update_stars(state);
    EXPECT_EQ(field().slots[1].y, c.new_y) << "from " << c.y;
  }
}

TEST_F(Stars, StepGate) {
  field().slots.assign(2, Star{});
  field().slots[1] = Star{5, 100, 20, 0};
  field().step_time = 0.25f;
  next_read_at(0.25 + 0.049);
  update_stars(state);
  EXPECT_EQ(field().slots[1].y, 100);
  EXPECT_EQ(field().step_time, 0.25f);
  next_read_at(0.25 + 0.1);
  update_stars(state);
  EXPECT_EQ(field().slots[1].y, 102);
}

TEST_F(Stars, OnlyTheTopScreenOfTheStripIsDrawn) {
  field().slots.assign(3, Star{});
  field().slots[1] = Star{7, 239, 20, 0x505050};
  field().slots[2] = Star{8, 240, 20, 0x505050};
  clear_page();
  draw_stars(state);
  EXPECT_EQ(pixel_at(7, 239), 0x505050u);
  EXPECT_EQ(pixel_at(8, 239), 0u);
}

}  // namespace
