// The play loop on the scripted platform: its ends, the frame-rate sample with the saucer
// roll, the HUD, and the level-cleared delay through all five levels to the ending.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "fixture.h"
#include "platform/internal/random.h"
#include "play/play_game.h"

namespace play_test {
namespace {

class PlayLoopTest : public PlayTest {};

// Escape ends the game at once, also in the middle of the level-cleared delay.
TEST_F(PlayLoopTest, EscapeEndsTheGameWithThePoolsReleased) {
  for (const bool during_delay : {false, true}) {
    SCOPED_TRACE(during_delay ? "during the level-cleared delay" : "in play");
    state_ = GameState{};
    start_run(Timeline().taps(0, 10).finish(20));
    int frames = 0;
    double escape_at = -1;
    set_flip_hook([&] {
      if (!is_frame_flip()) return;
      ++frames;
      if (during_delay) kill_all_aliens();
      const bool ready = during_delay ? state_.cleared_at != 0 : frames == 50;
      if (ready && escape_at < 0) {
        escape_at = script_time();
        script_key(kKeyEscape, true);
      }
    });
    ASSERT_TRUE(run_until_return([&] { play_game(state_); }));
    EXPECT_LT(script_time() - escape_at, 0.001);
    EXPECT_EQ(state_.level, 1);
    expect_play_pools_released();
  }
}

// fps keeps its old value until the first sample, one second after the banner; every sample
// then holds the number of frames flipped since the one before, the first one included: the
// frames an earlier game left uncounted do not count.
TEST_F(PlayLoopTest, FrameRateIsSampledOnceASecond) {
  start_run(Timeline().taps(0, 0.2).key(3.5, 4, kKeyEscape).finish(10));
  state_.fps = 77;
  state_.frame_count = 237;
  int frames = 0;
  int frames_at_sample = 0;
  double first_due = -1;
  std::vector<double> sample_times;
  std::vector<int> counted;
  set_flip_hook([&] {
    if (!is_frame_flip()) return;
    ++frames;
    if (frames == 1) first_due = script_seconds(state_.clock);
    // The count restarts at a sample, so a zero here means one came after the last flip.
    if (frames > 1 && state_.frame_count == 0) {
      sample_times.push_back(script_time());
      counted.push_back(frames - 1 - frames_at_sample);
      frames_at_sample = frames - 1;
      EXPECT_EQ(state_.fps, counted.back());
    } else if (sample_times.empty()) {
      EXPECT_EQ(state_.fps, 77);
    }
  });
  ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

  ASSERT_EQ(sample_times.size(), 3u);
  // The first sample comes a second after the banner was dismissed.
  EXPECT_GT(first_due, 1.0);
  EXPECT_LT(first_due, 1.1);
  EXPECT_GT(sample_times[0], first_due);
  EXPECT_LT(sample_times[0], first_due + 0.005);
  for (size_t i = 1; i < sample_times.size(); ++i) {
    EXPECT_NEAR(sample_times[i] - sample_times[i - 1], 1.0, 0.005);
    // A little over 2 ms a frame on this platform.
    EXPECT_GT(counted[i], 450);
    EXPECT_LE(counted[i], 500);
  }
}

struct SaucerCase {
  const char* name;
  bool sent;
  int t;
};

// Finds a generator state whose next draws give this roll.
uint32_t state_for(const SaucerCase& c) {
  for (uint32_t s = 1;; ++s) {
    set_random_state(s);
    const bool rolled = std::floor(random_unit() * 8) == 1;
    const int t = static_cast<int>(std::floor(random_unit() * 2));
    if (rolled == c.sent && (!c.sent || t == c.t)) return s;
  }
}

TEST_F(PlayLoopTest, SaucerRollAtASample) {
  const SaucerCase cases[] = {
      {"from the left", true, 0}, {"from the right", true, 1}, {"no saucer", false, 0}};
  for (const SaucerCase& c : cases) {
    SCOPED_TRACE(c.name);
    state_ = GameState{};
    const uint32_t seed = state_for(c);
    start_run(Timeline().taps(0, 0.2).finish(20));
    int frames = 0;
    std::vector<FieldObject> saucers;
    set_flip_hook([&] {
      if (!is_frame_flip()) return;
      ++frames;
      if (frames == 20) {
        // Due at once, with the roll set up.
        state_.clock = 0;
        set_random_state(seed);
      } else if (frames == 21) {
        for (int32_t i = 1; i <= state_.objects->count(); ++i) {
          if (state_.objects->slots[i].kind == ObjectKind::kSaucer)
            saucers.push_back(state_.objects->slots[i]);
        }
        script_key(kKeyEscape, true);
      }
    });
    ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

    if (!c.sent) {
      EXPECT_TRUE(saucers.empty());
      continue;
    }
    ASSERT_EQ(saucers.size(), 1u);
    const FieldObject& saucer = saucers[0];
    EXPECT_EQ(saucer.x, c.t == 0 ? 0 : (320 - 1 - 16) * 10);
    EXPECT_EQ(saucer.y, 0);
    EXPECT_EQ(saucer.vx, c.t == 0 ? 1000 : -1000);
    EXPECT_EQ(saucer.vy, 0);
    EXPECT_EQ(saucer.value, 1);
    EXPECT_EQ(saucer.sprite, kSaucerSet);
  }
}

// The debug lines show only while Tab is held; the lives line always.
TEST_F(PlayLoopTest, DebugLinesWhileTabIsHeld) {
  start_run(Timeline().taps(0, 0.2).key(1.5, 2.5, kKeyTab).key(3.0, 3.1, kKeyEscape).finish(10));
  int frames = 0;
  int with_tab = 0;
  int without_tab = 0;
  set_flip_hook([&] {
    // The first flip after the banner shows the other page's old content.
    if (!is_frame_flip() || ++frames == 1) return;
    const double t = script_time();
    EXPECT_EQ(visible_text(0, 231, 8), "LIVES: 5");
    const bool tab = t > 1.51 && t < 2.49;
    const bool no_tab = t < 1.49 || (t > 2.51 && t < 3.0);
    if (tab) {
      ++with_tab;
      const std::string fps = "FPS:" + std::to_string(state_.fps);
      const std::string parts = "PARTS:" + std::to_string(state_.particles->count());
      const std::string bullets = "BULLETS:" + std::to_string(state_.bullets->count());
      const std::string objects = "OBJECTS:" + std::to_string(state_.objects->count());
      EXPECT_EQ(visible_text(0, 0, static_cast<int>(fps.size())), fps);
      EXPECT_EQ(visible_text(0, 8, static_cast<int>(parts.size())), parts);
      EXPECT_EQ(visible_text(0, 16, static_cast<int>(bullets.size())), bullets);
      EXPECT_EQ(visible_text(0, 24, static_cast<int>(objects.size())), objects);
    } else if (no_tab) {
      ++without_tab;
      for (int y : {0, 8, 16, 24}) EXPECT_EQ(visible_text(0, y, 4), "    ") << "y " << y;
    }
  });
  ASSERT_TRUE(run_until_return([&] { play_game(state_); }));
  EXPECT_GT(with_tab, 400);
  EXPECT_GT(without_tab, 400);
}

// Each level is cleared at once; after each delay of just over 3 s from the first cleared
// frame the next level starts, and after the fifth the ending scrolls by and the game ends
// without a game-over screen.
TEST_F(PlayLoopTest, FiveClearedLevelsLeadToTheEnding) {
  start_run(Timeline().taps(0, 30).finish(120));
  std::map<int, double> cleared_at;  // level -> first cleared frame, script seconds
  std::map<int, double> started;     // level -> its level start
  std::map<int, bool> cleared_text;
  int level = 0;
  set_flip_hook([&] {
    if (state_.level != level) {
      level = state_.level;
      started[level] = script_time();
    }
    if (!is_frame_flip() || level > 5) return;
    if (state_.cleared_at != 0 && cleared_at.count(level) == 0) {
      cleared_at[level] = script_seconds(state_.cleared_at);
    }
    if (state_.cleared_at != 0 && visible_text(108, 116, 13) == "LEVEL CLEARED") {
      cleared_text[level] = true;
    }
    kill_all_aliens();
  });
  ASSERT_TRUE(run_until_return([&] { play_game(state_); }));

  for (int l = 1; l <= 5; ++l) {
    SCOPED_TRACE(l);
    ASSERT_EQ(cleared_at.count(l), 1u);
    EXPECT_TRUE(cleared_text[l]);
    // Cleared in the frame after the aliens died.
    EXPECT_LT(cleared_at[l] - started[l], 0.5);
    const double delay = started[l + 1] - cleared_at[l];
    EXPECT_GT(delay, 3.0);
    EXPECT_LT(delay, 3.005);
  }
  EXPECT_EQ(state_.level, 6);
  // The ending takes about 37 s from level 6 to the return.
  EXPECT_NEAR(script_time() - started[6], 37.5, 1.0);
  EXPECT_EQ(script_sleep_calls(), 0);
  expect_play_pools_released();
}

}  // namespace
}  // namespace play_test
