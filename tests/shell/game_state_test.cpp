// Start-up and the two helpers every screen loop leans on: the page flip and the key wait.
#include "state/game_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "assets/sprites.h"
#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "shell/program.h"

namespace {

// The default origin lies a quarter second past a whole second, and fixing it makes the seed that
// init_game takes from the clock repeatable.
Script timeline(std::vector<ScriptEvent> events, double clock_origin = 3000.25) {
  Script script;
  script.settings.clock_origin = clock_origin;
  script.events = std::move(events);
  return script;
}

// The platform is reset before init_game because the seed is read there; the eight draws that
// follow then stand for that seed when two runs are compared.
std::vector<double> random_run(double clock_origin) {
  reset_script_platform(timeline({}, clock_origin));
  auto state = std::make_unique<GameState>();
  init_game(*state);
  std::vector<double> values;
  values.reserve(8);
  for (int i = 0; i < 8; ++i) values.push_back(random_unit());
  return values;
}

TEST(InitGameTest, OpensA320By240WindowOnPageZero) {
  reset_script_platform(timeline({}));
  auto state = std::make_unique<GameState>();
  // Starts from the wrong page, so the 0 expected below can only come from init_game.
  state->page = 1;
  init_game(*state);
  EXPECT_EQ(state->screen_w, 320);
  EXPECT_EQ(state->screen_h, 240);
  EXPECT_EQ(state->page, 0);
  EXPECT_EQ(page_width(), 320);
  EXPECT_EQ(page_height(), 240);
  EXPECT_EQ(page_count(), 2);
  EXPECT_FALSE(script_fullscreen());
}

TEST(InitGameTest, SeedsFromTheWholeSecondsOfTheClock) {
  const std::vector<double> first = random_run(3000.25);
  // 3000.25 and 3000.75 both cut down to 3000 and give one sequence, where rounding would split
  // them; 3001.25 cuts to 3001.
  EXPECT_EQ(random_run(3000.75), first);
  EXPECT_NE(random_run(3001.25), first);
}

TEST(InitGameTest, LoadsTheSpriteCatalogue) {
  // Tests run in the built content directory, which holds the shipped sprite list.
  reset_script_platform(timeline({}));
  auto state = std::make_unique<GameState>();
  init_game(*state);
  EXPECT_GE(sprite_count(*state), kMinSpriteSets);
}

TEST(FlipPagesTest, ShowsTheFrameJustDrawnAndDrawsOnTheOther) {
  reset_script_platform(timeline({}));
  auto state = std::make_unique<GameState>();
  // init_game is not run here, so the size has to be set before set_screen_mode opens the pages.
  state->screen_w = 320;
  state->screen_h = 240;
  set_screen_mode(*state);
  struct Step {
    int work, visible, page;
  };
  // After each flip state->page equals the visible page and drawing goes to the other one; the
  // third step repeats the first, so the pages alternate.
  for (const Step expected : {Step{0, 1, 1}, Step{1, 0, 0}, Step{0, 1, 1}}) {
    flip_pages(*state);
    EXPECT_EQ(work_page(), expected.work);
    EXPECT_EQ(visible_page(), expected.visible);
    EXPECT_EQ(state->page, expected.page);
  }
}

TEST(WaitKeysReleasedTest, WaitsForEveryKeyOfTheRangeOnly) {
  using Kind = ScriptEvent::Kind;
  struct Case {
    int held;
    int first, last;
    bool waits;
  };
  // Both ends of the range count: 127 and 1 are waited for as last and first, while 1 below 2, 75
  // above 74 and 75 below 76 are ignored.
  for (const Case c : {Case{57, 0, 127, true}, Case{127, 0, 127, true}, Case{1, 1, 127, true},
                       Case{1, 2, 127, false}, Case{75, 0, 74, false}, Case{75, 76, 127, false}}) {
    SCOPED_TRACE(c.held);
    reset_script_platform(
        timeline({{0.0, Kind::kDown, c.held}, {0.5, Kind::kUp, c.held}, {5.0, Kind::kEnd}}));
    // The first reading lets the press at time 0 arrive.
    key_held(c.held);
    wait_keys_released(c.first, c.last);
    if (c.waits) {
      // The release comes at 0.5, so the wait must last until then and end soon after, well before
      // the script's end at 5.0.
      EXPECT_GE(script_time(), 0.5);
      EXPECT_LT(script_time(), 0.6);
    } else {
      // The key is still down at this time, which shows that the wait ignored it.
      EXPECT_LT(script_time(), 0.01);
    }
  }
}

}  // namespace
