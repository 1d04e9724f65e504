// The lost game: the losing frame, never flipped, shown with "Game Over" for 4 s that no key
// cuts short, and the pools released after it.
#include <gtest/gtest.h>

#include "fixture.h"
#include "play/play_game.h"

namespace play_test {
namespace {

class GameOverTest : public PlayTest {};

struct LossCase {
  const char* name;
  bool invaded;
  const char* lives_line;
};

TEST_F(GameOverTest, LosingFrameShowsForFourSeconds) {
  // The minus sign of -1 has no glyph and leaves its cell blank.
  const LossCase cases[] = {{"no lives left", false, "LIVES:  1"},
                            {"aliens reached the ship", true, "LIVES: 5 "}};
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.name);
    state_ = GameState{};
    // Escape is held from just after the loss to the end of the game-over screen.
    start_run(Timeline().taps(0, 0.2).key(1.7, 6.0, kKeyEscape).finish(20));
    int frames_on_last_life = 0;
    double lost_at = 0;
    set_flip_hook([&] {
      const double now = script_time();
      if (!is_frame_flip()) {
        if (now > 1) lost_at = now;
        return;
      }
      if (c.invaded) {
        if (now > 1.5) state_.formation->origin_y = 2200;
        return;
      }
      // With no spare life left the game goes on; it is lost when the shield gives out.
      if (now > 1.0 && state_.ship->lives > 0) state_.ship->lives = 0;
      if (state_.ship->lives == 0) ++frames_on_last_life;
      if (now > 1.5) state_.ship->shield = 0;
    });
    ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

    EXPECT_GT(lost_at, 1.5);
    EXPECT_LT(lost_at, 1.6);
    if (!c.invaded) {
      EXPECT_GT(frames_on_last_life, 100);
    }
    EXPECT_EQ(script_sleep_calls(), 1);
    EXPECT_EQ(script_slept_ms(), 4000);
    EXPECT_NEAR(script_time() - lost_at, 4.0, 0.001);
    EXPECT_EQ(work_page(), visible_page());
    EXPECT_EQ(visible_text(128, 116, 9), "GAME OVER");
    EXPECT_EQ(visible_text(0, 231, 9), c.lives_line);
    expect_play_pools_released();
  }
}

// A level start leaves page 0 as the work page; a game lost in the very first frame after the
// banner must still show that frame, with its lives line, not the other page's old picture.
TEST_F(GameOverTest, LostInTheFirstFrameShowsThatFrame) {
  // Fourteen rows reach down to the ship as soon as the formation is surveyed.
  std::string level = "1, 14,\n";
  for (int row = 0; row < 14; ++row) level += "16,1,\n";
  write_file("data/m0.txt", level);
  start_run(Timeline().taps(0, 0.2).finish(20));
  int frames = 0;
  set_flip_hook([&] {
    if (is_frame_flip()) ++frames;
  });
  ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

  EXPECT_EQ(frames, 0);
  EXPECT_EQ(script_slept_ms(), 4000);
  EXPECT_EQ(work_page(), visible_page());
  EXPECT_EQ(visible_text(128, 116, 9), "GAME OVER");
  EXPECT_EQ(visible_text(0, 231, 8), "LIVES: 5");
  expect_play_pools_released();
}

}  // namespace
}  // namespace play_test
