// Playtests: whole games of the content in the working directory, each played from start-up by
// a model of a player, and summed up level by level into the table that tells whether the levels
// feel as meant: how long each takes, what it costs and where games end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bot/bot.h"

enum class PlayerModel {
  kNaive,    // holds fire, sweeps at random, never dodges
  kSteady,   // holds fire under the nearest column, never dodges
  kSkilled,  // the bot that plays to win
};

// The models by the names the tool takes, in the order it plays them.
struct PlayerModelName {
  PlayerModel model;
  std::string_view name;
};
inline constexpr PlayerModelName kPlayerModels[] = {
    {PlayerModel::kNaive, "naive"},
    {PlayerModel::kSteady, "steady"},
    {PlayerModel::kSkilled, "skilled"},
};

enum class GameEnd {
  kLives,     // the last life was lost
  kInvasion,  // the formation reached the ship
  kFinished,  // all five levels cleared
  kStopped,   // still going when the playtest's time ran out
};

struct PlaytestGame {
  std::vector<LevelPlay> plays;  // every level played, in order
  GameEnd end = GameEnd::kStopped;
};

// Game `seed` (1, 2, ...) starts the clock at 3000.25 + 17.125 (seed - 1), which seeds the game's
// random numbers: seed 1 is the recorded whole game's start.
double playtest_clock_origin(int seed);

// One whole game; a model and a seed always give the same game.
PlaytestGame play_test_game(PlayerModel model, int seed);

// A game as one line of text and back, for games played in other processes.
std::string encode_playtest_game(const PlaytestGame& game);
bool decode_playtest_game(const std::string& text, PlaytestGame& game);

// The table for one model: per level the share of games that reach it and clear it, the median
// time to clear it, the lives lost in it on average, the median weapon the ship brings to it,
// and how many games ended there; then how all the games ended.
std::string format_playtest_report(std::string_view model_name,
                                   const std::vector<PlaytestGame>& games);
