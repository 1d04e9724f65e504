// Playtests with the bot's styles: one game per seed from start-up to Quit, the ending cut short
// since nothing in it is measured, and the table that sums the games up.
#include "bot/playtest.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "play/level.h"
#include "playfield/formation.h"

namespace {

// Plays one bot game for a model and a seed, boils its record down to a PlaytestGame and turns a
// batch of those into a table. The seed sets both the clock's start and the dice of the bot's
// hands, so two seeds differ in both. The encoder and decoder carry a game through one line of
// text and must agree on the order of the fields. The report takes its percentages from all games
// of the batch, but its averages and medians only from the games that got to the level.
constexpr double kFirstOrigin = 3000.25;
constexpr double kOriginStep = 17.125;
// Far beyond any real game: a formation left alone reaches the ship in a few minutes.
constexpr double kTimeLimit = 4000;

BotStyle style_of(PlayerModel model) {
  switch (model) {
    case PlayerModel::kNaive:
      return BotStyle::kNaive;
    case PlayerModel::kSteady:
      return BotStyle::kSteady;
    case PlayerModel::kSkilled:
      break;
  }
  return BotStyle::kWin;
}

// A lost game is an invasion whenever the formation's last state says so, even if the lives ran
// out as well; other losses are put down to lives. A game neither lost nor seen in the ending
// counts as stopped.
GameEnd end_of(const GameRecord& game) {
  if (game.lost) return game.last_march_dir == kInvaded ? GameEnd::kInvasion : GameEnd::kLives;
  if (game.ending_frames > 0) return GameEnd::kFinished;
  return GameEnd::kStopped;
}

// Takes its own copy, so the sort leaves the caller's list alone. An even count averages the
// middle pair: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

std::string percent(size_t part, size_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f%%",
                whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

}  // namespace

double playtest_clock_origin(int seed) {
  return kFirstOrigin + kOriginStep * (seed - 1);
}

PlaytestGame play_test_game(PlayerModel model, int seed) {
  ScriptSettings settings;
  settings.clock_origin = playtest_clock_origin(seed);
  BotOptions options;
  options.style = style_of(model);
  options.time_limit = kTimeLimit;
  options.escape_ending = true;
  options.hands_seed = static_cast<uint64_t>(seed);
  const BotRun run = run_bot(settings, options);
  PlaytestGame game;
  // With no game recorded the result keeps its defaults: no plays and kStopped.
  if (run.games.empty()) return game;
  game.plays = run.games[0].plays;
  game.end = end_of(run.games[0]);
  return game;
}

std::string encode_playtest_game(const PlaytestGame& game) {
  std::ostringstream out;
  // Seventeen significant digits bring a double back exactly. A game lost on lives in level 1
  // could read "0 1 1 12.5 -1 4 1": end, count, then the five fields of its play.
  out.precision(17);
  out << static_cast<int>(game.end) << ' ' << game.plays.size();
  for (const LevelPlay& play : game.plays) {
    out << ' ' << play.level << ' ' << play.started << ' ' << play.cleared << ' ' << play.lives_lost
        << ' ' << play.weapon;
  }
  return out.str();
}

bool decode_playtest_game(const std::string& text, PlaytestGame& game) {
  std::istringstream in(text);
  int end = 0;
  size_t count = 0;
  // The count is bounded before the loop uses it, so a garbled line cannot ask for a huge number
  // of plays.
  if (!(in >> end >> count) || end < 0 || end > static_cast<int>(GameEnd::kStopped) ||
      count > static_cast<size_t>(kLastLevel)) {
    return false;
  }
  PlaytestGame decoded;
  decoded.end = static_cast<GameEnd>(end);
  for (size_t i = 0; i < count; ++i) {
    LevelPlay play;
    if (!(in >> play.level >> play.started >> play.cleared >> play.lives_lost >> play.weapon)) {
      return false;
    }
    decoded.plays.push_back(play);
  }
  std::string rest;
  // Any further word refuses the line, while trailing blanks pass. The caller's game is assigned
  // only after this, so a failed decode leaves it as it was.
  if (in >> rest) return false;
  game = decoded;
  return true;
}

std::string format_playtest_report(std::string_view model_name,
                                   const std::vector<PlaytestGame>& games) {
  std::string report;
  char line[160];
  std::snprintf(line, sizeof line, "Playtest: %.*s player, %zu games\n",
                static_cast<int>(model_name.size()), model_name.data(), games.size());
  report += line;
  report += "level  reached  cleared  median clear  lives lost  weapon  lost on lives  invaded\n";
  for (int32_t level = 1; level <= kLastLevel; ++level) {
    size_t reached = 0;
    size_t lost_on_lives = 0;
    size_t invaded = 0;
    int64_t lives_lost = 0;
    std::vector<double> clear_times;
    std::vector<double> weapons;
    for (const PlaytestGame& game : games) {
      const auto play = std::find_if(game.plays.begin(), game.plays.end(),
                                     [&](const LevelPlay& p) { return p.level == level; });
      if (play == game.plays.end()) continue;
      ++reached;
      lives_lost += play->lives_lost;
      weapons.push_back(play->weapon);
      // An uncleared level is where the game ended only if it is also the last one played. A
      // stopped game counts as having reached the level but goes into neither loss column.
      if (play->cleared >= 0) {
        clear_times.push_back(play->cleared - play->started);
      } else if (&*play == &game.plays.back()) {
        if (game.end == GameEnd::kLives) ++lost_on_lives;
        if (game.end == GameEnd::kInvasion) ++invaded;
      }
    }
    char clear[16] = "-";
    if (!clear_times.empty()) std::snprintf(clear, sizeof clear, "%.1f s", median(clear_times));
    char lives[16] = "-";
    if (reached > 0) {
      std::snprintf(lives, sizeof lives, "%.2f",
                    static_cast<double>(lives_lost) / static_cast<double>(reached));
    }
    char weapon[16] = "-";
    if (reached > 0) std::snprintf(weapon, sizeof weapon, "%.1f", median(weapons));
    // The widths match the heading's columns, so change both together. Of 10 games, 5 reaching a
    // level and 4 clearing it show as 50% and 40%, not 80%.
    std::snprintf(line, sizeof line, "%5d  %7s  %7s  %12s  %10s  %6s  %13zu  %7zu\n", level,
                  percent(reached, games.size()).c_str(),
                  percent(clear_times.size(), games.size()).c_str(), clear, lives, weapon,
                  lost_on_lives, invaded);
    report += line;
  }
  // Indexed by the values of GameEnd, so a new enumerator needs a larger array.
  size_t ends[4] = {};
  for (const PlaytestGame& game : games) ++ends[static_cast<int>(game.end)];
  std::snprintf(line, sizeof line,
                "games: %zu finished (%s), %zu lost on lives, %zu invaded, %zu unfinished\n",
                ends[static_cast<int>(GameEnd::kFinished)],
                percent(ends[static_cast<int>(GameEnd::kFinished)], games.size()).c_str(),
                ends[static_cast<int>(GameEnd::kLives)], ends[static_cast<int>(GameEnd::kInvasion)],
                ends[static_cast<int>(GameEnd::kStopped)]);
  report += line;
  return report;
}
