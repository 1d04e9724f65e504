// What the bot sees: the record of a game it keeps from the outside (levels in order, lives,
// the losing frame) and its reading of the field: the bullets and pickups that threaten the
// ship, the barriers in the way of a shot, and where the formation's march will take it.
#pragma once

#include <cstdint>
#include <vector>

#include "bot/bot.h"

struct GameState;

// How far ahead a plan is checked against falling bullets, in seconds.
inline constexpr double kHorizon = 2.0;
// Safety margins in tenths of a pixel: the ship and bullets move in steps of up to about 50 and
// 25 tenths, so the real positions lag the smooth ones the plan assumes.
inline constexpr int32_t kMarginX = 30;
inline constexpr int32_t kMarginY = 30;

// A set's frame size in tenths of a pixel, the unit of every position on the field.
int32_t width_tenths(const GameState& state, int32_t set);
int32_t height_tenths(const GameState& state, int32_t set);

// A box in tenths of a pixel moving at a constant speed.
struct Mover {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  double vx = 0;
  double vy = 0;
};

// Everything that must not touch the ship: alien bullets that no barrier will stop, and weapon
// pickups that would swap the gun for a worse one.
std::vector<Mover> find_threats(const GameState& state);

// Whether a shot fired from a ship at ship_x would go up into a barrier.
bool shot_blocked(const GameState& state, int32_t ship_x);

// Where the formation's origin will be t seconds from now, bouncing off the edges.
double predicted_origin(const GameState& state, double t);

// The bookkeeping of one game as the tests read it, seen at every flip that has a ship.
class GameWatch {
 public:
  void watch(const GameState& state);
  void count_ending_frame() { ++game_.ending_frames; }
  const GameRecord& game() const { return game_; }
  // The game as it stood when the title menu came back; the watch starts afresh.
  GameRecord finish(const GameState& state);

 private:
  GameRecord game_;
  int32_t last_level_ = -1;
  int32_t prev_lives_ = 0;
  int32_t prev_pickup_lives_ = 0;
  bool have_prev_lives_ = false;
};
