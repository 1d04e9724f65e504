// Whole games on the shipped content with the bot at the controls: won from the title menu to
// Quit, played live and judged by outcomes alone, lost on lives, lost by invasion, and replayed
// from the bot's own recorded input.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/sprites.h"
#include "assets/text.h"
#include "bot/bot.h"
#include "platform/internal/pages.h"
#include "playfield/formation.h"
#include "replay/replay.h"
#include "shell/program.h"
#include "state/game_state.h"
#include "support/scratch_dir.h"

namespace {

const std::vector<int32_t> kAllLevels = {1, 2, 3, 4, 5};

ScriptSettings seeded(double clock_origin) {
  ScriptSettings settings;
  settings.clock_origin = clock_origin;
  return settings;
}

// The levels a replay's trace shows, each once in order of first play, and how many of its
// flips were at level 6 with the ship still there (the ending story).
struct TraceSummary {
  std::vector<int32_t> levels;
  int64_t ending_frames = 0;
};

TraceSummary read_trace(const std::string& path) {
  TraceSummary summary;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("\"level\":");
    if (at == std::string::npos) continue;
    const int32_t level = std::atoi(line.c_str() + at + 8);
    const bool ship = line.find("\"lives\":null") == std::string::npos;
    const bool formation = line.find("\"march_dir\":null") == std::string::npos;
    if (level == 6 && ship) ++summary.ending_frames;
    if (level >= 1 && level <= 5 && ship && formation &&
        (summary.levels.empty() || summary.levels.back() != level)) {
      summary.levels.push_back(level);
    }
  }
  return summary;
}

// A script without an `end` would leave the program waiting in the title menu for ever.
ReplayResult replay_with_trace(const std::string& text, const std::string& trace_path) {
  Script script;
  std::string error;
  ReplayResult refused;
  refused.status = -1;
  if (!parse_script(text, script, error)) {
    ADD_FAILURE() << error;
    return refused;
  }
  if (script.events.empty() || script.events.back().kind != ScriptEvent::Kind::kEnd) {
    ADD_FAILURE() << "the script does not end";
    return refused;
  }
  ReplayOptions options;
  options.trace_path = trace_path;
  return replay_program(script, options, [](GameState& state) { run_program(state); });
}

// The program's only way out is Quit from the title menu, so exit status 0 from the bot's run
// means the menu came back after the game and its Quit click worked.
void expect_quit_cleanly(const BotRun& run) {
  EXPECT_TRUE(run.exited);
  EXPECT_FALSE(run.script_ended) << "still running after " << run.seconds << " s";
  EXPECT_EQ(run.status, 0);
}

}  // namespace

class WholeGameWon : public ::testing::TestWithParam<double> {};

TEST_P(WholeGameWon, PlaysAllFiveLevelsSeesTheEndingAndQuits) {
  BotOptions options;
  // One seed sits through the whole intro; the others cut it short with Escape.
  options.escape_intro = GetParam() != 3000.25;
  const BotRun run = run_bot(seeded(GetParam()), options);
  expect_quit_cleanly(run);
  ASSERT_EQ(run.games.size(), 1u);
  const GameRecord& game = run.games[0];
  EXPECT_EQ(game.levels, kAllLevels);
  EXPECT_FALSE(game.lost);
  EXPECT_GE(game.last_lives, 0);
  EXPECT_TRUE(game.lives_steps_ok);
  // The ending scrolls at 10 px/s from below the screen until its last line has left the top:
  // more than 36 s of its own, with nobody pressing Escape.
  EXPECT_GT(static_cast<double>(game.ending_frames) * ScriptSettings{}.frame_time, 36.0);
  EXPECT_TRUE(game.pools_released);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeGameWon, ::testing::Values(3000.25, 3017.375, 3034.5));

// The bot playing live, judged by outcomes alone, so that a refactor which changes no rule
// leaves it green. The scripted clock moves a quantum at every platform call, so a frame that
// makes more or fewer calls plays a slightly different game: the larger quantum stands in for
// such a change, and the bot wins that game too.
struct LiveGame {
  double clock_origin;
  double quantum;
};

void PrintTo(const LiveGame& game, std::ostream* out) {
  *out << "clock origin " << game.clock_origin << ", quantum " << game.quantum;
}

class WholeGameLive : public ::testing::TestWithParam<LiveGame> {};

TEST_P(WholeGameLive, ReachesAndClearsEveryLevelShowsTheEndingAndReturnsToTheTitle) {
  ScriptSettings settings = seeded(GetParam().clock_origin);
  settings.quantum = GetParam().quantum;
  const BotRun run = run_bot(settings, BotOptions{});
  expect_quit_cleanly(run);
  ASSERT_EQ(run.games.size(), 1u);
  const GameRecord& game = run.games[0];
  EXPECT_EQ(game.levels, kAllLevels);
  for (const LevelPlay& play : game.plays) {
    EXPECT_GT(play.cleared, play.started) << "level " << play.level << " was never cleared";
  }
  EXPECT_FALSE(game.lost);
  EXPECT_GT(game.ending_frames, 0) << "no ending";
  EXPECT_TRUE(game.menu_returned) << "no title menu after the ending";
  EXPECT_TRUE(game.lives_steps_ok);
  EXPECT_TRUE(game.pools_released);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeGameLive,
                         ::testing::Values(LiveGame{4711.5, 1e-6}, LiveGame{4711.5, 5e-6},
                                           LiveGame{5000.5, 1e-6}, LiveGame{5000.5, 5e-6}));

TEST(WholeGame, BotClearsLevelOne) {
  BotOptions options;
  // Well over a minute of play for level 1 at its slowest; the run is cut there.
  options.time_limit = 90;
  const BotRun run = run_bot(seeded(4711.5), options);
  ASSERT_EQ(run.games.size(), 1u);
  ASSERT_GE(run.games[0].levels.size(), 2u);
  EXPECT_EQ(run.games[0].levels[0], 1);
  EXPECT_EQ(run.games[0].levels[1], 2);
  EXPECT_FALSE(run.games[0].lost);
}

TEST(WholeGame, LostOnLivesShowsMinusOneAndTheGameOverScreenForFourSeconds) {
  BotOptions options;
  options.style = BotStyle::kSeek;
  const BotRun run = run_bot(seeded(3000.25), options);
  expect_quit_cleanly(run);
  ASSERT_EQ(run.games.size(), 1u);
  const GameRecord& game = run.games[0];
  ASSERT_TRUE(game.lost);
  EXPECT_EQ(game.last_lives, -1);
  EXPECT_NE(game.last_march_dir, kInvaded);
  EXPECT_TRUE(game.lives_steps_ok);
  EXPECT_EQ(game.slept_ms_after - game.slept_ms_at_loss, 4000);
  EXPECT_GE(game.time_after - game.time_at_loss, 4.0);
  EXPECT_TRUE(game.pools_released);

  // The font has no minus sign, so "Lives: -1" shows "LIVES:", a blank cell and then "1".
  // Compared where the reference has glyph pixels, since stars may shine between them.
  reset_script_platform(Script{});
  auto reference = std::make_unique<GameState>();
  reference->screen_w = 320;
  reference->screen_h = 240;
  load_sprites(*reference);
  uint32_t blank = 0;
  auto render = [&](const std::string& text) {
    reset_pages(320, 240, 2);
    blank = page_pixels(work_page())[0];
    draw_text(text, kLivesLineX, kLivesLineY, *reference);
    std::vector<uint32_t> clip;
    const uint32_t* pixels = page_pixels(work_page());
    for (int y = kLivesLineY; y < kLivesLineY + kLivesLineHeight; ++y) {
      for (int x = kLivesLineX; x < kLivesLineX + kLivesLineWidth; ++x) {
        clip.push_back(pixels[y * 320 + x]);
      }
    }
    return clip;
  };
  auto glyphs_match = [&](const std::vector<uint32_t>& expected) {
    for (size_t i = 0; i < expected.size(); ++i) {
      if (expected[i] != blank && expected[i] != game.losing_lives_line[i]) return false;
    }
    return true;
  };
  ASSERT_EQ(game.losing_lives_line.size(), static_cast<size_t>(kLivesLineWidth * kLivesLineHeight));
  EXPECT_TRUE(glyphs_match(render("Lives: -1")));
  EXPECT_TRUE(glyphs_match(render("Lives:  1")));
  EXPECT_FALSE(glyphs_match(render("Lives: 1")));
  EXPECT_FALSE(glyphs_match(render("Lives:  0")));
  free_sprites(*reference);
}

TEST(WholeGame, LostByInvasion) {
  BotOptions options;
  options.style = BotStyle::kDodge;
  const BotRun run = run_bot(seeded(3100.75), options);
  expect_quit_cleanly(run);
  ASSERT_EQ(run.games.size(), 1u);
  const GameRecord& game = run.games[0];
  ASSERT_TRUE(game.lost);
  EXPECT_EQ(game.last_march_dir, kInvaded);
  EXPECT_EQ(game.levels, std::vector<int32_t>{1});
  EXPECT_GE(game.last_lives, 0);
  EXPECT_EQ(game.slept_ms_after - game.slept_ms_at_loss, 4000);
  EXPECT_TRUE(game.pools_released);
}

// The recorder: the bot's input, written as a script and replayed without the bot, plays the
// same game. ZORBLAX_RECORD_WHOLE_GAME=FILE also saves the script, which is how
// whole_game.script beside this test was made (the README says when to make it anew).
TEST(WholeGame, RecordedInputReplaysTheSameGame) {
  const BotRun run = run_bot(ScriptSettings{}, BotOptions{});
  expect_quit_cleanly(run);
  ASSERT_EQ(run.games.size(), 1u);
  if (const char* path = std::getenv("ZORBLAX_RECORD_WHOLE_GAME")) {
    std::ofstream(path) << run.script;
  }
  const ScratchDir scratch("whole-game");
  const std::string trace = scratch.file("bot_round_trip.trace");
  const ReplayResult replay = replay_with_trace(run.script, trace);
  EXPECT_EQ(replay.status, 0);
  EXPECT_FALSE(replay.script_ended);
  EXPECT_TRUE(replay.problems.empty());
  const TraceSummary summary = read_trace(trace);
  EXPECT_EQ(summary.levels, run.games[0].levels);
  EXPECT_EQ(summary.ending_frames, run.games[0].ending_frames);
}

TEST(WholeGame, CommittedScriptReachesTheEnding) {
  std::ifstream in(std::string(ZORBLAX_SOURCE_DIR) + "/tests/scenario/whole_game.script");
  ASSERT_TRUE(in) << "whole_game.script is missing";
  std::stringstream text;
  text << in.rdbuf();
  const ScratchDir scratch("whole-game");
  const std::string trace = scratch.file("whole_game_script.trace");
  const ReplayResult replay = replay_with_trace(text.str(), trace);
  EXPECT_EQ(replay.status, 0);
  EXPECT_FALSE(replay.script_ended);
  const TraceSummary summary = read_trace(trace);
  EXPECT_EQ(summary.levels, kAllLevels);
  EXPECT_GT(summary.ending_frames, 0);
}
