// The playtest: its table read off known games, its games the same for a seed wherever they
// are played, and the tool's command printing the very table of the games played in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/playtest.h"
#include "support/run_command.h"

namespace {

// Tests the playtest in layers: the report is formatted from games built by hand, games are
// encoded to text and decoded again, and real games are played in this process. The command's
// output is then compared with a report made from the same seeds here, which works only because a
// seed and a player model settle the whole game.
const std::string kTool = std::string(ZORBLAX_BINARY_DIR) + "/zorblax-tool";

// Times are in seconds, and the tests pass -1 as the cleared time of a level that was never
// cleared.
LevelPlay level_play(int32_t level, double started, double cleared, int32_t lives_lost,
                     int32_t weapon = 1) {
  LevelPlay play;
  play.level = level;
  play.started = started;
  play.cleared = cleared;
  play.lives_lost = lives_lost;
  play.weapon = weapon;
  return play;
}

// Times are compared exactly, with no tolerance, so a replay or a trip through text must give back
// the very same doubles.
bool same_game(const PlaytestGame& a, const PlaytestGame& b) {
  if (a.end != b.end || a.plays.size() != b.plays.size()) return false;
  for (size_t i = 0; i < a.plays.size(); ++i) {
    const LevelPlay& p = a.plays[i];
    const LevelPlay& q = b.plays[i];
    if (p.level != q.level || p.started != q.started || p.cleared != q.cleared ||
        p.lives_lost != q.lives_lost || p.weapon != q.weapon) {
      return false;
    }
  }
  return true;
}

}  // namespace

TEST(PlaytestReport, SumsUpEachLevelAndHowTheGamesEnded) {
  PlaytestGame finished;
  finished.end = GameEnd::kFinished;
  for (int32_t level = 1; level <= 5; ++level) {
    finished.plays.push_back(
        level_play(level, 100.0 * level, 100.0 * level + 10 * level, 0, level + 1));
  }
  // Lost on its last life at level 2, after clearing level 1 in 60 s with one life lost there.
  PlaytestGame lost;
  lost.end = GameEnd::kLives;
  lost.plays = {level_play(1, 5, 65, 1), level_play(2, 70, -1, 5)};
  PlaytestGame invaded;
  invaded.end = GameEnd::kInvasion;
  invaded.plays = {level_play(1, 2, -1, 2)};
  PlaytestGame stopped;
  // The end is left at its default, which the report counts as unfinished.
  stopped.plays = {level_play(1, 2, 22, 0), level_play(2, 30, -1, 0, 2)};

  // Level 2 was reached by three of the four games and cleared by one, hence 75% and 25%. Lives
  // lost are a mean over the games that reached the level, (0 + 5 + 0) / 3 = 1.67, but the weapon
  // is a median: level 1 saw weapons 2, 1, 1 and 1, giving 1.0 where a mean would be 1.25. A lost
  // or invaded game is counted at the last level it reached.
  const std::string expected =
      "Playtest: steady player, 4 games\n"
      "level  reached  cleared  median clear  lives lost  weapon  lost on lives  invaded\n"
      "    1     100%      75%        20.0 s        0.75     1.0              0        1\n"
      "    2      75%      25%        20.0 s        1.67     2.0              1        0\n"
      "    3      25%      25%        30.0 s        0.00     4.0              0        0\n"
      "    4      25%      25%        40.0 s        0.00     5.0              0        0\n"
      "    5      25%      25%        50.0 s        0.00     6.0              0        0\n"
      "games: 1 finished (25%), 1 lost on lives, 1 invaded, 1 unfinished\n";
  EXPECT_EQ(format_playtest_report("steady", {finished, lost, invaded, stopped}), expected);

  // Level 1 took 10, 60 and 20 s above, whose median is the middle one; of two it is their mean.
  const std::string two = format_playtest_report("naive", {lost, stopped});
  EXPECT_NE(two.find("    1     100%     100%        40.0 s"), std::string::npos) << two;
  // No games at all must give 0% and dashes, not a division by zero.
  const std::string none = format_playtest_report("naive", {});
  EXPECT_NE(none.find("    1       0%       0%             -           -       -"),
            std::string::npos)
      << none;
}

TEST(PlaytestReport, GamesSurviveTheTripThroughText) {
  PlaytestGame game;
  game.end = GameEnd::kInvasion;
  // The long fraction would be cut short by a stream's default six digits, and same_game would
  // notice.
  game.plays = {level_play(1, 3000.2512345678901, 3055.1, 2, 1), level_play(2, 3060.7, -1, 0, 3)};
  PlaytestGame back;
  ASSERT_TRUE(decode_playtest_game(encode_playtest_game(game), back));
  EXPECT_TRUE(same_game(game, back));

  // Refused text must leave the caller's game as it was. A decoder that filled it in while reading
  // would fail on the texts that go wrong only near their end.
  for (const char* bad :
       {"", "9 0", "-1 0", "1 6", "1 2 1 2.5 3 0 1", "1 1 1 2 3 0", "1 1 1 2 3 0 1 extra", "x"}) {
    SCOPED_TRACE(bad);
    PlaytestGame untouched = game;
    EXPECT_FALSE(decode_playtest_game(bad, untouched));
    EXPECT_TRUE(same_game(untouched, game));
  }
}

// The tests run in the built content directory, so these are the shipped levels.
TEST(PlaytestGames, ASeedAlwaysPlaysTheSameGame) {
  const PlaytestGame first = play_test_game(PlayerModel::kNaive, 2);
  ASSERT_FALSE(first.plays.empty());
  EXPECT_EQ(first.plays[0].level, 1);
  EXPECT_NE(first.end, GameEnd::kStopped);
  EXPECT_TRUE(same_game(play_test_game(PlayerModel::kNaive, 2), first));
  // Another seed or another player must change the game, or the equality above would hold for a
  // game that ignores both.
  EXPECT_FALSE(same_game(play_test_game(PlayerModel::kNaive, 3), first));
  EXPECT_FALSE(same_game(play_test_game(PlayerModel::kSteady, 2), first));
}

TEST(PlaytestCommand, PrintsTheTableOfTheSeedsGamesWhateverRunsAtOnce) {
  // "--seeds 2" plays seeds 1 and 2, and the number of jobs may not change a byte of the output.
  const std::string expected = format_playtest_report(
      "steady", {play_test_game(PlayerModel::kSteady, 1), play_test_game(PlayerModel::kSteady, 2)});
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    const RunResult result =
        run_command({kTool, "playtest", "--seeds", "2", "--style", "steady", "--jobs", jobs});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, expected);
  }
}

TEST(PlaytestCommand, RefusesWhatItCannotPlay) {
  const std::vector<std::vector<std::string>> refused = {
      {"--seeds", "0"}, {"--seeds"}, {"--seeds", "2x"}, {"--style", "fancy"},
      {"--jobs", "-1"}, {"--style"}, {"--fast"},        {"--one-game", "1"}};
  for (const std::vector<std::string>& args : refused) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> command = {kTool, "playtest"};
    command.insert(command.end(), args.begin(), args.end());
    const RunResult result = run_command(command);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find("usage: zorblax-tool playtest"), std::string::npos);
  }
  // The arguments are valid here; what is refused is the directory, since the levels are looked
  // for in the working directory.
  const RunResult elsewhere = run_command({kTool, "playtest", "--seeds", "1"}, in_directory("/"));
  EXPECT_EQ(elsewhere.status, 2);
  EXPECT_NE(elsewhere.output.find("content directory"), std::string::npos);
}
