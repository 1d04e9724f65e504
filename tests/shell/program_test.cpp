// The whole program on the scripted platform with the shipped content: start-up, the title
// menu, games, and the key waits between them that keep one phase's key out of the next.
#include "shell/program.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "state/game_state.h"
#include "support/timeline.h"

namespace {

using Kind = ScriptEvent::Kind;

// Clicks Start (pointer on the box, a press and its release).
Timeline& click_start(Timeline& events, double at) {
  return events.at(at, Kind::kMouse, 0, 160, 84)
      .at(at + 0.05, Kind::kPress, kLeftButtonBit)
      .at(at + 0.1, Kind::kRelease, kLeftButtonBit);
}

struct Banner {
  double time;
  int level;
};

enum class Ending { kScriptEnd, kExit };

class ProgramTest : public ::testing::Test {
 protected:
  // Runs the program on the script, noting every level banner: the one moment the pages are
  // set to show and take drawing on page 0 alike.
  Ending run(const Script& script) {
    reset_script_platform(script);
    state = std::make_unique<GameState>();
    set_flip_hook([this] {
      if (work_page() == 0 && visible_page() == 0) banners.push_back({script_time(), state->level});
    });
    try {
      run_program(*state);
    } catch (const ScriptEnd&) {
      return Ending::kScriptEnd;
    } catch (const ProgramExit& exit) {
      status = exit.status;
      return Ending::kExit;
    }
    ADD_FAILURE() << "run_program returned";
    return Ending::kScriptEnd;
  }

  std::unique_ptr<GameState> state;
  std::vector<Banner> banners;
  int status = -1;
};

TEST_F(ProgramTest, StartsInAWindowAndQuitsWithStatusZero) {
  const Script script = Timeline()
                            .at(0.2, Kind::kMouse, 0, 150, 116)
                            .at(0.3, Kind::kPress, kLeftButtonBit)
                            .finish(5.0);
  EXPECT_EQ(run(script), Ending::kExit);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(script_fullscreen());
  EXPECT_TRUE(state->sprites.empty());
}

TEST_F(ProgramTest, TheEscapeThatCutTheIntroDoesNotReachTheGame) {
  Timeline events;
  click_start(events, 0.1);
  events.key(0.5, 1.5, kKeyEscape);  // cuts the intro, then stays held a second
  events.key(2.0, 2.1, kKeySpace);   // dismisses the banner
  ASSERT_EQ(run(events.finish(3.0)), Ending::kScriptEnd);
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_GE(banners[0].time, 1.5);
  EXPECT_EQ(banners[0].level, 1);
  // The game is still being played: neither the Escape nor anything else ended it.
  EXPECT_EQ(state->level, 1);
  EXPECT_NE(state->ship, nullptr);
}

TEST_F(ProgramTest, EveryGameStartsAtLevelOneAndItsEscapeStaysOutOfTheMenu) {
  Timeline events;
  click_start(events, 0.1);
  events.key(0.5, 0.6, kKeyEscape);  // cuts the intro
  events.key(0.8, 0.9, kKeySpace);   // dismisses the banner
  // Ends the game and is still held when the menu would see it.
  events.key(1.5, 2.5, kKeyEscape);
  click_start(events, 3.0);
  events.key(3.5, 3.6, kKeyEscape);
  events.key(3.8, 3.9, kKeySpace);
  ASSERT_EQ(run(events.finish(4.5)), Ending::kScriptEnd);
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_EQ(banners[0].level, 1);
  EXPECT_EQ(banners[1].level, 1);
  EXPECT_GT(banners[1].time, 3.0);
}

// A close request made at a level banner waits through the rest of the game, however much is
// typed after it, and the title menu acts on it as soon as it is back.
TEST_F(ProgramTest, ACloseRequestDuringAGameOutlastsTheKeysTypedAfterIt) {
  for (const int typed_after : {14, 15, 20}) {
    SCOPED_TRACE(typed_after);
    banners.clear();
    Timeline events;
    click_start(events, 0.1);
    events.key(0.5, 0.6, kKeyEscape);  // cuts the intro
    events.at(1.0, Kind::kClose);
    for (int i = 0; i < typed_after; ++i) events.at(1.1 + 0.01 * i, Kind::kChar, 'a' + i);
    events.key(1.5, 1.6, kKeyEscape);  // dismisses the banner
    events.key(2.0, 2.1, kKeyEscape);  // ends the game: the menu is back at its release
    ASSERT_EQ(run(events.finish(4.0)), Ending::kExit);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_LT(banners[0].time, 1.0);
    EXPECT_GE(script_time(), 2.1);
    EXPECT_LT(script_time(), 2.2);
  }
}

}  // namespace
