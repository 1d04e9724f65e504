// The grid of aliens of a level, read from its level file: it marches, turns and steps down at
// the edges, fires at random, and reports the live count, cleared and invaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DataFile;
struct GameState;

struct Alien {
  int32_t x = 0;   // offset from origin_x, tenths of a pixel
  int32_t y = 0;   // offset from origin_y
  int32_t hp = 0;  // live while above 0
  int32_t sprite = 0;
  int32_t damage = 0;
  int32_t pickup_sprite = 0;
  float fire_delay = 0;
  float fire_time = 0;
  int32_t drop_weapon = 0;
};

// march_dir values besides +1 and -1.
inline constexpr int32_t kCleared = 0;
inline constexpr int32_t kInvaded = 8;
// Levels with more cells than this are loaded as empty.
inline constexpr int64_t kMaxFormationCells = 10000;
// The fixed cell pitch in tenths of a pixel, whatever the sprite sizes: an alien's x offset is
// (column - 1) times kColumnPitch.
inline constexpr int32_t kColumnPitch = 240;
inline constexpr int32_t kRowPitch = 160;

struct Formation {
  int32_t origin_x = 0;  // tenths of a pixel
  int32_t origin_y = 0;
  int32_t left_col = 0;
  int32_t right_col = 0;
  int32_t march_dir = 0;
  float step_time = 0;
  // Slot 0 is the header slot and holds no alien; cells are slots 1 to count(), row-major.
  std::vector<Alien> cells = std::vector<Alien>(1);

  int32_t count() const { return static_cast<int32_t>(cells.size()) - 1; }
};

// A point on the screen in tenths of a pixel, held in 64 bits so that no sum can overflow.
struct ScreenPoint {
  int64_t x = 0;
  int64_t y = 0;
};

// An alien's top-left corner on the screen: the formation's origin plus the alien's offset.
inline ScreenPoint alien_position(const Formation& f, const Alien& alien) {
  return {static_cast<int64_t>(f.origin_x) + alien.x, static_cast<int64_t>(f.origin_y) + alien.y};
}

// How fast the formation marches sideways with that many aliens alive, in tenths of a pixel a
// second: fewer aliens march faster.
int32_t march_speed(int32_t aliens_alive);

// The origin_x at which the formation turns: past the right one (with right_col its rightmost
// live column) it turns left, short of the left one it turns right, each time a step lower.
int64_t right_turn_origin(int32_t screen_w, int32_t right_col);
int64_t left_turn_origin(int32_t left_col);

// A level file is its column and row counts, then per cell its sprite set and weapon number,
// row by row. The sizes keep the tokens they were read from, for a reader that reports on them.
struct LevelSize {
  int32_t cols = 0;
  int32_t rows = 0;
  std::string cols_token;
  std::string rows_token;
};
struct LevelCell {
  int32_t sprite = 0;
  int32_t weapon = 0;
};
LevelSize read_level_size(DataFile& file);
LevelCell read_level_cell(DataFile& file);
// Whether a formation of those sizes loads its cells: a negative or zero size, or more cells
// than kMaxFormationCells, loads as a formation with none.
bool formation_size_loads(int32_t cols, int32_t rows);

void load_formation(GameState& state, const std::string& level_file);
void update_formation(GameState& state);
void survey_formation(GameState& state);
void draw_formation(GameState& state);
void flip_formation_clocks(GameState& state);
void free_formation(GameState& state);
