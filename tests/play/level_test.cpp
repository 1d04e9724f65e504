// The level start: the banner and its two key waits, the playfield it builds, and the ship that
// outlives it.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "play/level.h"
#include "play/play_game.h"

namespace play_test {
namespace {

using Kind = ScriptEvent::Kind;

TEST(LevelFileName, CountsFromZero) {
  EXPECT_EQ(level_file_name(1), "data\\m0.txt");
  EXPECT_EQ(level_file_name(5), "data\\m4.txt");
}

class LevelTest : public PlayTest {};

void expect_barriers(const GameState& state) {
  ASSERT_NE(state.objects, nullptr);
  ASSERT_EQ(state.objects->count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const FieldObject& barrier = state.objects->slots[i + 1];
    EXPECT_EQ(barrier.x, (20 + 128 * i) * 10);
    EXPECT_EQ(barrier.y, 2100);
    EXPECT_EQ(barrier.vx, 0);
    EXPECT_EQ(barrier.vy, 0);
    EXPECT_EQ(barrier.kind, ObjectKind::kBarrier);
    EXPECT_EQ(barrier.value, 2);
    EXPECT_EQ(barrier.sprite, kBarrierSet);
  }
}

TEST_F(LevelTest, FirstLevelBuildsEveryPoolAndTheShip) {
  start_run(Timeline().taps(0, 5).finish(10));
  start_level(state_);

  EXPECT_EQ(state_.level, 1);
  EXPECT_EQ(state_.aliens_alive, 100);
  EXPECT_EQ(state_.cleared_at, 0);
  // The banner stays on page 0, which is both work and visible page.
  EXPECT_EQ(work_page(), 0);
  EXPECT_EQ(visible_page(), 0);
  EXPECT_EQ(read_text(0, 128, 116, 7), "LEVEL 1");
  ASSERT_NE(state_.ship, nullptr);
  EXPECT_EQ(state_.ship->x, 1520);
  EXPECT_EQ(state_.ship->y, (240 - 8 - 4) * 10);
  EXPECT_EQ(state_.ship->sprite, kShipSet);
  EXPECT_EQ(state_.ship->weapon, 1);
  ASSERT_NE(state_.particles, nullptr);
  ASSERT_NE(state_.bullets, nullptr);
  ASSERT_NE(state_.formation, nullptr);
  EXPECT_EQ(state_.formation->count(), 3);
  ASSERT_NE(state_.stars, nullptr);
  EXPECT_EQ(state_.stars->count(), 150);
  EXPECT_EQ(state_.weapons.size(), 3u);
  expect_barriers(state_);
}

TEST_F(LevelTest, LaterLevelsRebuildAroundTheSameShip) {
  start_run(Timeline().taps(0, 5).finish(10));
  start_level(state_);
  Ship* ship = state_.ship.get();
  ship->lives = 2;
  ship->x = 400;
  ship->weapon = 2;
  // Wear the barriers down and leave debris behind, as a level would.
  state_.objects->slots[1].value = 1;
  state_.objects->slots[2].kind = ObjectKind::kFree;
  state_.cleared_at = 12.5f;
  state_.aliens_alive = 0;
  kill_all_aliens();
  // A different formation for level 2 shows that the level's own file is read.
  write_file("data/m1.txt", "2, 2, 16,1, 16,1, 16,1, 16,1");

  start_level(state_);

  EXPECT_EQ(state_.level, 2);
  EXPECT_EQ(state_.cleared_at, 0);
  EXPECT_EQ(state_.aliens_alive, 100);
  EXPECT_EQ(read_text(0, 128, 116, 7), "LEVEL 2");
  EXPECT_EQ(state_.ship.get(), ship);
  EXPECT_EQ(ship->lives, 2);
  EXPECT_EQ(ship->x, 400);
  EXPECT_EQ(ship->weapon, 2);
  ASSERT_NE(state_.formation, nullptr);
  EXPECT_EQ(state_.formation->count(), 4);
  EXPECT_TRUE(has_live_alien());
  expect_barriers(state_);
}

TEST_F(LevelTest, PastTheFifthLevelNothingIsShownOrBuilt) {
  start_run(Timeline().taps(0, 5).finish(10));
  start_level(state_);
  state_.level = 5;
  state_.cleared_at = 7.0f;
  const auto* formation = state_.formation.get();
  const auto* stars = state_.stars.get();
  int pages_set = 0;
  set_flip_hook([&] { ++pages_set; });
  const double before = script_time();

  start_level(state_);

  EXPECT_EQ(state_.level, 6);
  EXPECT_EQ(pages_set, 0);
  EXPECT_EQ(state_.formation.get(), formation);
  EXPECT_EQ(state_.stars.get(), stars);
  EXPECT_EQ(state_.cleared_at, 7.0f);
  // No key wait either.
  EXPECT_LT(script_time() - before, 0.01);
}

// The banner of level 1 needs a fresh key press: Space held from before the banner, and a
// mouse click, leave it standing; then the game waits for the dismissing key to go up.
TEST_F(LevelTest, BannerWaitsForAFreshKeyPress) {
  start_run(Timeline()
                .key(0, 1.0, kKeySpace)
                .at(0, Kind::kMouse, 0, 160, 120)
                .at(1.2, Kind::kPress, 0)
                .at(1.4, Kind::kRelease, 0)
                .key(1.6, 1.7, kTapKey)
                .finish(5));
  double first_frame = -1;
  set_flip_hook([&] {
    if (first_frame < 0 && is_frame_flip()) first_frame = script_time();
  });
  run_until_return([&] { play_game(state_); });

  EXPECT_GT(first_frame, 1.7);
  EXPECT_LT(first_frame, 1.75);
}

// At later banners a key still held from play (fire, when the last alien fell) does not count
// either; the key that dismisses them is not waited out and acts in play.
TEST_F(LevelTest, LaterBannerNeedsTheHeldKeyReleasedFirst) {
  // Space is held from the first frame of level 1 to 5 s, long past the 3 s delay.
  start_run(Timeline()
                .key(0.05, 0.1, kTapKey)
                .key(0.2, 5.0, kKeySpace)
                .key(5.5, 7.0, kKeyEscape)
                .finish(10));
  double level2_frame = -1;
  set_flip_hook([&] {
    if (has_live_alien() && state_.level == 1) kill_all_aliens();
    if (level2_frame < 0 && state_.level == 2 && is_frame_flip()) level2_frame = script_time();
  });
  ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

  // Escape dismissed the banner and, still held, ended the game in the first frame of level 2.
  EXPECT_GT(level2_frame, 5.5);
  EXPECT_LT(level2_frame, 5.51);
  EXPECT_EQ(state_.level, 2);
  expect_play_pools_released();
}

// The ship lives through the banners of later levels; however long one stays up, the first
// step after it moves the ship one step's worth (100 px/s for about 0.05 s), not the whole time
// the banner was shown.
TEST_F(LevelTest, ShipTakesOneStepAfterALongBanner) {
  // Level 2's banner comes up about 3 s in; the right arrow dismisses it 6 s later and is held.
  start_run(Timeline()
                .key(0.05, 0.1, kTapKey)
                .key(9.0, 9.5, kKeyRight)
                .key(9.6, 9.7, kKeyEscape)
                .finish(20));
  int32_t last_x = -1;
  int32_t largest_step = 0;
  int32_t moved = 0;
  set_flip_hook([&] {
    if (has_live_alien() && state_.level == 1) kill_all_aliens();
    if (state_.level != 2 || !is_frame_flip() || !state_.ship) return;
    if (last_x >= 0) {
      largest_step = std::max(largest_step, state_.ship->x - last_x);
      moved += state_.ship->x - last_x;
    }
    last_x = state_.ship->x;
  });
  ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

  EXPECT_EQ(state_.level, 2);
  // Half a second of the arrow: about 50 px, in tenths of a pixel, in steps of about 5 px.
  EXPECT_GT(moved, 400);
  EXPECT_LE(largest_step, 60);
}

}  // namespace
}  // namespace play_test
