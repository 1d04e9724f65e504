// The pause: a pause of any length leaves the playfield's clocks where they were, but not the
// level-cleared delay or the hit flash; holding P neither pauses nor resumes twice; Escape
// ends the pause and then the game; a pause in a level's first frame shows that frame.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "play/play_game.h"

namespace play_test {
namespace {

class PauseTest : public PlayTest {};

// The age, in seconds, of every stored time that the pause flips.
std::map<std::string, double> flipped_ages(const GameState& state) {
  const double now = script_time();
  std::map<std::string, double> ages;
  auto add = [&](const std::string& name, float time) { ages[name] = now - script_seconds(time); };
  for (int32_t s = 1; s < static_cast<int32_t>(state.sprites.size()); ++s) {
    add("sprite " + std::to_string(s), state.sprites[s].frame_time);
  }
  add("particles", state.particles->step_time);
  add("formation", state.formation->step_time);
  for (int32_t k = 1; k <= state.formation->count(); ++k) {
    add("alien " + std::to_string(k), state.formation->cells[k].fire_time);
  }
  add("bullets", state.bullets->step_time);
  for (int32_t k = 1; k <= state.objects->count(); ++k) {
    add("object " + std::to_string(k), state.objects->slots[k].step_time);
  }
  add("ship step", state.ship->step_time);
  add("ship shot", state.ship->shot_time);
  add("stars", state.stars->step_time);
  return ages;
}

TEST_F(PauseTest, TenSecondsOfPauseLeaveNoTraceInThePlayfieldClocks) {
  start_run(Timeline()
                .taps(0, 0.2)
                .key(2.0, 2.1, kKeyP)
                .key(12.0, 12.1, kKeyP)
                .key(13.0, 13.1, kKeyEscape)
                .finish(20));
  std::map<std::string, double> before, after;
  double sample_due_before = 0, sample_due_after = 0;
  float hit_time = 0;
  double last_flip = 0, resumed_at = 0;
  uint32_t ship_pixel = 0;
  set_flip_hook([&] {
    if (!is_frame_flip()) return;
    const double now = script_time();
    if (now - last_flip > 5 && resumed_at == 0 && last_flip > 0) {
      resumed_at = now;
      after = flipped_ages(state_);
      sample_due_after = script_seconds(state_.clock) - now;
      EXPECT_EQ(state_.ship->hit_time, hit_time);
      const Ship& ship = *state_.ship;
      ship_pixel = visible_pixel(ship.x / 10 + 2, ship.y / 10 + 2);
    } else if (resumed_at == 0) {
      // A hit just before the pause, whose flash would still show for 0.15 s.
      if (now > 1.9 && hit_time == 0) {
        hit_time = static_cast<float>(read_clock());
        state_.ship->hit_time = hit_time;
      }
      before = flipped_ages(state_);
      sample_due_before = script_seconds(state_.clock) - now;
    }
    last_flip = now;
  });
  ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

  ASSERT_GT(resumed_at, 12.1);
  ASSERT_LT(resumed_at, 12.11);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, age] : before) {
    SCOPED_TRACE(name);
    // One frame older at most, or renewed by that frame's update; never 10 s older.
    EXPECT_LT(after[name], age + 0.01);
    EXPECT_GT(after[name], -0.01);
  }
  EXPECT_NEAR(sample_due_after, sample_due_before, 0.01);
  // The flash counted the pause and is over: the ship shows its own colour.
  EXPECT_EQ(ship_pixel, set_colour(kShipSet));
}

TEST_F(PauseTest, LevelClearedDelayRunsOnThroughThePause) {
  start_run(Timeline()
                .taps(0, 0.2)
                .key(2.0, 2.1, kKeyP)
                .key(12.0, 12.1, kKeyP)
                .taps(12.5, 14)
                .key(15.0, 15.1, kKeyEscape)
                .finish(20));
  double cleared = 0, level2_started = 0;
  set_flip_hook([&] {
    if (state_.level == 2 && level2_started == 0) level2_started = script_time();
    if (!is_frame_flip() || state_.level != 1) return;
    if (script_time() > 1.0) kill_all_aliens();
    if (state_.cleared_at != 0) cleared = script_seconds(state_.cleared_at);
  });
  ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

  EXPECT_NEAR(cleared, 1.0, 0.01);
  // The delay ran out during the pause: the first frame after it starts level 2.
  EXPECT_GT(level2_started, 12.1);
  EXPECT_LT(level2_started, 12.11);
}

// Held for 3 s, P pauses once; the resuming P, held for 2 s, resumes once, when it goes up.
// Only the paused phase sleeps.
TEST_F(PauseTest, HoldingPPausesAndResumesOnce) {
  start_run(Timeline()
                .taps(0, 0.2)
                .key(2.0, 5.0, kKeyP)
                .key(7.0, 9.0, kKeyP)
                .key(11.0, 11.1, kKeyEscape)
                .finish(20));
  int pauses = 0;
  int64_t sleeps = 0;
  double resumed_at = 0;
  set_flip_hook([&] {
    if (!is_frame_flip()) return;
    if (script_sleep_calls() > sleeps) {
      ++pauses;
      sleeps = script_sleep_calls();
      resumed_at = script_time();
    }
  });
  ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

  EXPECT_EQ(pauses, 1);
  EXPECT_GT(resumed_at, 9.0);
  EXPECT_LT(resumed_at, 9.01);
  EXPECT_GE(script_slept_ms(), 2000);
  EXPECT_LE(script_slept_ms(), 2020);
  EXPECT_EQ(script_slept_ms(), 10 * script_sleep_calls());
}

TEST_F(PauseTest, EscapeEndsThePauseAndTheGame) {
  start_run(Timeline().taps(0, 0.2).key(2.0, 2.1, kKeyP).key(4.0, 4.5, kKeyEscape).finish(20));
  ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

  EXPECT_NEAR(script_time(), 4.0, 0.01);
  EXPECT_EQ(work_page(), visible_page());
  EXPECT_EQ(visible_text(132, 116, 6), "PAUSED");
  expect_play_pools_released();
}

// The P that dismisses the level 2 banner is still held in the level's first frame, which
// pauses at once. Whichever page the last level ended on, the pause must show the new level's
// first frame under "Paused", not the other page's picture of level 1 with its "Level Cleared",
// and the frames after it must show themselves.
TEST_F(PauseTest, PauseInALevelsFirstFrameShowsThatFrame) {
  for (const int last_shown : {0, 1}) {
    SCOPED_TRACE(last_shown);
    state_ = GameState{};
    start_run(Timeline()
                  .taps(0, 0.2)
                  .key(5.0, 5.1, kKeyP)
                  .key(6.0, 6.1, kKeyP)
                  .key(7.0, 7.1, kKeyEscape)
                  .finish(20));
    bool banner_seen = false;
    int level2_frames = 0;
    int stale_frames = 0;
    std::vector<uint32_t> first_frame;
    set_flip_hook([&] {
      if (state_.level == 1 && is_frame_flip() && script_time() > 1.0) kill_all_aliens();
      // The level 2 banner sets both pages to 0; `page` names the page level 1 showed last,
      // which depends on how many frames it had.
      if (state_.level == 2 && !banner_seen) {
        banner_seen = true;
        state_.page = static_cast<int8_t>(last_shown);
      }
      if (state_.level != 2 || !is_frame_flip()) return;
      if (++level2_frames == 1) {
        // A level start draws its first frame on page 0, whichever page that flip shows.
        const uint32_t* pixels = page_pixels(0);
        first_frame.assign(pixels, pixels + static_cast<ptrdiff_t>(page_width()) * page_height());
      } else if (visible_text(108, 116, 3) == "LEV") {
        ++stale_frames;
      }
    });
    bool looked = false;
    set_poll_hook([&](ScriptPoll, int) {
      if (looked || script_sleep_calls() == 0) return;
      looked = true;
      // Paused right after the first frame.
      EXPECT_EQ(level2_frames, 1);
      EXPECT_EQ(work_page(), visible_page());
      EXPECT_EQ(visible_text(132, 116, 6), "PAUSED");
      EXPECT_EQ(visible_text(108, 116, 3), "   ");
      EXPECT_EQ(visible_text(0, 231, 8), "LIVES: 5");
      // Everything but the text is the first frame as it was drawn.
      int differing = 0;
      const uint32_t* shown = page_pixels(visible_page());
      for (int y = 0; y < page_height(); ++y) {
        for (int x = 0; x < page_width(); ++x) {
          const bool text = x >= 132 && x < 180 && y >= 116 && y < 116 + kGlyphHeight;
          const size_t at = static_cast<size_t>(y) * page_width() + x;
          if (!text && shown[at] != first_frame[at]) ++differing;
        }
      }
      EXPECT_EQ(differing, 0);
    });
    ASSERT_TRUE(run_until_return([&] { play_game(state_); }));
    set_flip_hook(nullptr);
    set_poll_hook(nullptr);

    EXPECT_TRUE(looked);
    EXPECT_GT(level2_frames, 100);
    EXPECT_EQ(stale_frames, 0);
  }
}

}  // namespace
}  // namespace play_test
