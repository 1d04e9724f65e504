// The alien formation: loaded from a level file, it marches sideways faster as it thins out,
// turns and steps down at the screen edges, fires at random, and is surveyed once a frame.
#include "playfield/formation.h"

#include <algorithm>
#include <cmath>

#include "assets/data_file.h"
#include "assets/rounding.h"
#include "assets/sounds.h"
#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "assets/weapons.h"
#include "platform/platform.h"
#include "playfield/bullets.h"
#include "playfield/ship.h"
#include "playfield/units.h"
#include "state/game_state.h"

namespace {

constexpr int32_t kTopEdge = 120;
// How far the formation steps down at each turn.
constexpr int32_t kTurnDrop = 60;
// Added to every base speed: the slowest march is 8 pixels per second.
constexpr int32_t kMarchRate = 80;
// Alien bullets fall at 50 pixels per second, whatever the weapon.
constexpr int32_t kAlienBulletSpeed = 50;

// Fewer aliens march faster; the speed comes from the count the previous survey left.
int32_t base_speed(int32_t aliens_alive) {
  if (aliens_alive >= 40) return 0;
  if (aliens_alive >= 20) return 160;
  if (aliens_alive >= 10) return 320;
  if (aliens_alive >= 5) return 640;
  switch (aliens_alive) {
    case 4:
      return 960;
    case 3:
      return 1200;
    case 2:
      return 1400;
    case 1:
      return 2400;
    default:
      return 960;
  }
}

// Damages outside the usual three fall back to the smallest bullet.
int32_t alien_bullet_sprite(int32_t damage) {
  switch (damage) {
    case 2:
      return kAlienBulletSet2;
    case 3:
      return kAlienBulletSet3;
    default:
      return kAlienBulletSet1;
  }
}

// A cell takes its fighting values from its weapon row; a number outside the table, 0
// included, leaves an empty cell that nothing ever looks at again.
void arm_alien(const GameState& state, Alien& alien, int32_t w) {
  const Weapon* weapon = find_weapon(state, w);
  if (weapon == nullptr) {
    alien.hp = 0;
    alien.fire_delay = 3;
    return;
  }
  alien.hp = w;
  alien.damage = weapon->damage;
  alien.pickup_sprite = weapon->pickup_sprite;
  alien.fire_delay = static_cast<float>(3 + 3 * static_cast<double>(weapon->fire_interval));
  alien.drop_weapon = w;
}

void march(GameState& state, Formation& f) {
  const float elapsed = seconds_since(f.step_time);
  if (!step_overdue(elapsed)) return;
  const int32_t speed = march_speed(state.aliens_alive);
  f.origin_x = round_half_even(f.origin_x + static_cast<double>(speed) * elapsed * f.march_dir);
  // The column bounds come from the previous survey, so shot-away columns no longer count.
  const int64_t right = right_turn_origin(state.screen_w, f.right_col);
  const int64_t left = left_turn_origin(f.left_col);
  if (f.origin_x > right) {
    f.origin_x = static_cast<int32_t>(right);
    f.origin_y += kTurnDrop;
    f.march_dir = -1;
  } else if (f.origin_x < left) {
    f.origin_x = static_cast<int32_t>(left);
    f.origin_y += kTurnDrop;
    f.march_dir = 1;
  }
  f.step_time = stored_clock();
}

void fire_aliens(GameState& state) {
  Formation& f = *state.formation;
  const int32_t count = f.count();
  for (int32_t k = 1; k <= count; ++k) {
    Alien& alien = f.cells[k];
    if (alien.hp <= 0) continue;
    if (!(read_clock() - alien.fire_time > alien.fire_delay)) continue;
    if (std::floor(random_unit() * 10) == 4) {
      const ScreenPoint at = alien_position(f, alien);
      fire_bullet(state, to_pixel(at.x), to_pixel(at.y), 0, kAlienBulletSpeed, alien.damage,
                  alien_bullet_sprite(alien.damage), kAlienOwner);
      play_sound(kSoundAlienShot);
    }
    const double now = read_clock();
    alien.fire_time = static_cast<float>(now - random_unit());
  }
}

}  // namespace

int32_t march_speed(int32_t aliens_alive) {
  return base_speed(aliens_alive) + kMarchRate;
}

// The formation's rightmost live column ends 9 pixels short of its pitch.
int64_t right_turn_origin(int32_t screen_w, int32_t right_col) {
  return static_cast<int64_t>(screen_w) * 10 - static_cast<int64_t>(right_col) * kColumnPitch + 90;
}

int64_t left_turn_origin(int32_t left_col) {
  return kColumnPitch - static_cast<int64_t>(left_col) * kColumnPitch;
}

LevelSize read_level_size(DataFile& file) {
  LevelSize size;
  size.cols_token = next_data_token(file);
  size.cols = round_half_even(parse_number(size.cols_token));
  size.rows_token = next_data_token(file);
  size.rows = round_half_even(parse_number(size.rows_token));
  return size;
}

LevelCell read_level_cell(DataFile& file) {
  LevelCell cell;
  cell.sprite = next_data_integer(file);
  cell.weapon = next_data_integer(file);
  return cell;
}

// The level file is trusted for its sizes, but a bad one must not reach outside the array:
// negative or huge sizes load as a formation with no cells. So does a size of 0 beside a huge
// other one, which would otherwise walk empty rows or columns for ever.
bool formation_size_loads(int32_t cols, int32_t rows) {
  const int64_t cells = static_cast<int64_t>(rows) * cols;
  return cols >= 0 && rows >= 0 && cells <= kMaxFormationCells && cells != 0;
}

void load_formation(GameState& state, const std::string& level_file) {
  DataFile file(level_file);
  const LevelSize size = read_level_size(file);
  int32_t cols = size.cols;
  int32_t rows = size.rows;
  if (!formation_size_loads(cols, rows)) {
    cols = 0;
    rows = 0;
  }
  auto formation = std::make_unique<Formation>();
  Formation& f = *formation;
  f.cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols) + 1);
  f.march_dir = 1;
  f.step_time = stored_clock();
  // Centres the 24-pixel columns on the screen.
  f.origin_x = round_half_even((state.screen_w / 2.0 - 12.0 * cols) * 10);
  f.origin_y = kTopEdge;
  f.left_col = 1;
  f.right_col = cols;
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t c = 1; c <= cols; ++c) {
      Alien& alien = f.cells[static_cast<size_t>(r - 1) * cols + c];
      const LevelCell cell = read_level_cell(file);
      alien.x = (c - 1) * kColumnPitch;
      alien.y = (r - 1) * kRowPitch;
      alien.sprite = cell.sprite;
      arm_alien(state, alien, cell.weapon);
      const double now = read_clock();
      alien.fire_time = static_cast<float>(now - random_unit() * 6);
    }
  }
  state.formation = std::move(formation);
}

void update_formation(GameState& state) {
  if (!state.formation) return;
  march(state, *state.formation);
  fire_aliens(state);
}

void survey_formation(GameState& state) {
  if (!state.formation) return;
  Formation& f = *state.formation;
  int32_t alive = 0;
  int32_t min_x = 10000000;
  int32_t max_x = -100;
  int64_t max_y = 0;
  const int32_t count = f.count();
  for (int32_t k = 1; k <= count; ++k) {
    const Alien& alien = f.cells[k];
    if (alien.hp <= 0) continue;
    min_x = std::min(min_x, alien.x);
    max_x = std::max(max_x, alien.x);
    max_y = std::max(max_y, alien_position(f, alien).y);
    ++alive;
  }
  state.aliens_alive = alive;
  if (alive == 0) {
    f.march_dir = kCleared;
    return;
  }
  f.left_col = round_half_even(min_x / static_cast<double>(kColumnPitch) + 1);
  f.right_col = round_half_even(max_x / static_cast<double>(kColumnPitch) + 1);
  // Only live aliens decide whether the formation has reached the ship.
  if (state.ship && max_y + kRowPitch > state.ship->y) f.march_dir = kInvaded;
}

void draw_formation(GameState& state) {
  if (!state.formation) return;
  const Formation& f = *state.formation;
  const int32_t count = f.count();
  for (int32_t k = 1; k <= count; ++k) {
    const Alien& alien = f.cells[k];
    if (alien.hp <= 0) continue;
    const ScreenPoint at = alien_position(f, alien);
    draw_sprite(state, alien.sprite, to_pixel(at.x), to_pixel(at.y));
  }
}

void flip_formation_clocks(GameState& state) {
  if (!state.formation) return;
  Formation& f = *state.formation;
  flip_clock(f.step_time);
  const int32_t count = f.count();
  for (int32_t k = 1; k <= count; ++k) {
    flip_clock(f.cells[k].fire_time);
  }
}

void free_formation(GameState& state) {
  state.formation.reset();
}
