// The whole program on the scripted platform with the shipped content: start-up, the title
// menu, games, and the key waits between them that keep one phase's key out of the next.
#include "shell/program.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "state/game_state.h"

namespace {

using Kind = ScriptEvent::Kind;
constexpr int kEscape = 1;
constexpr int kSpace = 57;
constexpr int kLeft = 0;

// Clicks Start (pointer on the box, a press and its release).
void click_start(std::vector<ScriptEvent>& events, double at) {
  events.push_back({at, Kind::kMouse, 0, 160, 84});
  events.push_back({at + 0.05, Kind::kPress, kLeft});
  events.push_back({at + 0.1, Kind::kRelease, kLeft});
}
void tap(std::vector<ScriptEvent>& events, int code, double down, double up) {
  events.push_back({down, Kind::kDown, code});
  events.push_back({up, Kind::kUp, code});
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
  Ending run(std::vector<ScriptEvent> events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    Script script;
    script.events = std::move(events);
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
  std::vector<ScriptEvent> events;
  events.push_back({0.2, Kind::kMouse, 0, 150, 116});
  events.push_back({0.3, Kind::kPress, kLeft});
  events.push_back({5.0, Kind::kEnd});
  EXPECT_EQ(run(events), Ending::kExit);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(script_fullscreen());
  EXPECT_TRUE(state->sprites.empty());
}

TEST_F(ProgramTest, TheEscapeThatCutTheIntroDoesNotReachTheGame) {
  std::vector<ScriptEvent> events;
  click_start(events, 0.1);
  tap(events, kEscape, 0.5, 1.5);  // cuts the intro, then stays held a second
  tap(events, kSpace, 2.0, 2.1);   // dismisses the banner
  events.push_back({3.0, Kind::kEnd});
  ASSERT_EQ(run(events), Ending::kScriptEnd);
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_GE(banners[0].time, 1.5);
  EXPECT_EQ(banners[0].level, 1);
  // The game is still being played: neither the Escape nor anything else ended it.
  EXPECT_EQ(state->level, 1);
  EXPECT_NE(state->ship, nullptr);
}

TEST_F(ProgramTest, EveryGameStartsAtLevelOneAndItsEscapeStaysOutOfTheMenu) {
  std::vector<ScriptEvent> events;
  click_start(events, 0.1);
  tap(events, kEscape, 0.5, 0.6);  // cuts the intro
  tap(events, kSpace, 0.8, 0.9);   // dismisses the banner
  // Ends the game and is still held when the menu would see it.
  tap(events, kEscape, 1.5, 2.5);
  click_start(events, 3.0);
  tap(events, kEscape, 3.5, 3.6);
  tap(events, kSpace, 3.8, 3.9);
  events.push_back({4.5, Kind::kEnd});
  ASSERT_EQ(run(events), Ending::kScriptEnd);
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
    std::vector<ScriptEvent> events;
    click_start(events, 0.1);
    tap(events, kEscape, 0.5, 0.6);  // cuts the intro
    events.push_back({1.0, Kind::kClose});
    for (int i = 0; i < typed_after; ++i) events.push_back({1.1 + 0.01 * i, Kind::kChar, 'a' + i});
    tap(events, kEscape, 1.5, 1.6);  // dismisses the banner
    tap(events, kEscape, 2.0, 2.1);  // ends the game: the menu is back at its release
    events.push_back({4.0, Kind::kEnd});
    ASSERT_EQ(run(events), Ending::kExit);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_LT(banners[0].time, 1.0);
    EXPECT_GE(script_time(), 2.1);
    EXPECT_LT(script_time(), 2.2);
  }
}

}  // namespace
