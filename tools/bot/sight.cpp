// The bot's eyes: it reads the GameState as a player reads the screen, and keeps the record of
// the game that the tests and the playtests ask about.
#include "bot/sight.h"

#include <algorithm>
#include <cstddef>

#include "assets/sprites.h"
#include "assets/weapons.h"
#include "platform/internal/pages.h"
#include "platform/script/script_platform.h"
#include "play/level.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/ship.h"
#include "state/game_state.h"

// Reads the field for the bot's decisions and keeps the outside record of a game. Field positions
// are in tenths of a pixel, so sprite sizes are multiplied by ten before they are compared. The
// threat, shot and march functions only read the state; they need its ship or formation to exist,
// while missing bullet or object pools simply count as empty. GameWatch works by comparing each
// flip with the one before, so it relies on being called at successive flips, and its finish call
// hands the record over and clears that memory for the next game.
int32_t width_tenths(const GameState& state, int32_t set) {
  return sprite_width(state, set) * 10;
}

int32_t height_tenths(const GameState& state, int32_t set) {
  return sprite_height(state, set) * 10;
}

std::vector<Mover> find_threats(const GameState& state) {
  const Ship& ship = *state.ship;
  const int32_t ship_bottom = ship.y + height_tenths(state, ship.sprite);
  std::vector<Mover> list;
  // Looks at height only; sideways distance is left to the caller. With the ship's top at 2200 the
  // line is 2170: a box whose bottom is at 1600 counts at speed 300 (1600 + 600 = 2200) but not at
  // 250 (2100).
  auto reaches_ship = [&](const Mover& m) {
    return m.y < ship_bottom + kMarginY && m.y + m.h + m.vy * kHorizon > ship.y - kMarginY;
  };
  if (state.bullets) {
    for (int32_t i = 1; i <= state.bullets->count(); ++i) {
      const Bullet& b = state.bullets->slots[static_cast<size_t>(i)];
      if (b.damage <= 0 || b.owner != kAlienOwner) continue;
      Mover m{
          b.x,          b.y,         width_tenths(state, b.sprite), height_tenths(state, b.sprite),
          double(b.vx), double(b.vy)};
      if (!reaches_ship(m)) continue;
      bool stopped = false;
      if (state.objects) {
        for (int32_t j = 1; j <= state.objects->count(); ++j) {
          const FieldObject& o = state.objects->slots[static_cast<size_t>(j)];
          if (o.kind != ObjectKind::kBarrier) continue;
          // A bullet that would only clip the barrier's edge stays a threat. For a barrier at 1000
          // that is 300 wide, a bullet 20 wide must start beyond 1010 and end before 1290 to count
          // as stopped.
          const int32_t ow = width_tenths(state, o.sprite);
          // Well inside the barrier's columns and still above its lower edge.
          if (m.x > o.x + 10 && m.x + m.w < o.x + ow - 10 &&
              m.y < o.y + height_tenths(state, o.sprite) - 10)
            stopped = true;
        }
      }
      if (!stopped) list.push_back(m);
    }
  }
  if (state.objects) {
    for (int32_t i = 1; i <= state.objects->count(); ++i) {
      const FieldObject& o = state.objects->slots[static_cast<size_t>(i)];
      // Only a pickup of lower value than the present weapon is to be avoided: with weapon 3,
      // values 1 and 2 are threats and 3 is not.
      if (o.kind != ObjectKind::kWeaponPickup || o.value >= ship.weapon) continue;
      Mover m{
          o.x,          o.y,         width_tenths(state, o.sprite), height_tenths(state, o.sprite),
          double(o.vx), double(o.vy)};
      if (reaches_ship(m)) list.push_back(m);
    }
  }
  return list;
}

bool shot_blocked(const GameState& state, int32_t ship_x) {
  const Ship& ship = *state.ship;
  const Weapon* weapon = find_weapon(state, ship.weapon);
  if (weapon == nullptr || !state.objects) return false;
  // The muzzle position is scaled by ten to compare with the barriers' tenths.
  const int32_t bx = muzzle_x(ship_x, sprite_width(state, ship.sprite)) * 10;
  const int32_t bw = width_tenths(state, weapon->bullet_sprite);
  for (int32_t i = 1; i <= state.objects->count(); ++i) {
    const FieldObject& o = state.objects->slots[static_cast<size_t>(i)];
    if (o.kind != ObjectKind::kBarrier) continue;
    const int32_t ow = width_tenths(state, o.sprite);
    // Compares columns only, widened by 10 tenths on either side. A barrier at 1000 that is 300
    // wide blocks a bullet 20 wide from 972 to 1308.
    if (bx < o.x + ow - 1 + kMarginX / 3 && bx + bw - 1 > o.x - kMarginX / 3) return true;
  }
  return false;
}

// The march as the formation walks it: at the speed of the live count, turning at the edges
// its outermost live columns set.
double predicted_origin(const GameState& state, double t) {
  const Formation& f = *state.formation;
  const auto right = static_cast<double>(right_turn_origin(state.screen_w, f.right_col));
  const auto left = static_cast<double>(left_turn_origin(f.left_col));
  double x = f.origin_x;
  double dir = f.march_dir;
  double remaining = march_speed(state.aliens_alive) * t;
  // Any other value means the formation is not walking, so it is expected to stay put.
  if (dir != 1 && dir != -1) return x;
  for (int bounce = 0; bounce < 4 && remaining > 0; ++bounce) {
    const double edge = dir > 0 ? right : left;
    // An origin already past its edge gets no room, so it is put on the edge and turned round.
    // From 100 going right with edges 10 and 130, a walk of 50 uses 30 to reach 130 and the other
    // 20 to come back to 110.
    const double room = std::max(0.0, (edge - x) * dir);
    // Edges that leave no space between them would turn the march without moving it, so it runs
    // straight on instead.
    if (remaining <= room || right <= left) {
      x += dir * remaining;
      break;
    }
    x = edge;
    remaining -= room;
    dir = -dir;
  }
  return x;
}

// Levels in order, lives steps and the losing frame.
void GameWatch::watch(const GameState& state) {
  const Ship& ship = *state.ship;
  if (have_prev_lives_) {
    const int32_t step = ship.lives - prev_lives_;
    // The upper limit is what the previous flip had on offer: a life pickup worth 1 and a saucer
    // allow a rise of 2, and 3 is marked as wrong.
    if (step < -1 || step > prev_pickup_lives_) game_.lives_steps_ok = false;
    // Runs before a new level is added below, so a life missing at a level's first flip is charged
    // to the level before.
    if (step < 0 && !game_.plays.empty()) game_.plays.back().lives_lost -= step;
  }
  prev_lives_ = ship.lives;
  have_prev_lives_ = true;
  // Gathered afresh for the next flip, after the test above has used the old sum.
  prev_pickup_lives_ = 0;
  if (state.objects) {
    for (int32_t i = 1; i <= state.objects->count(); ++i) {
      const FieldObject& o = state.objects->slots[static_cast<size_t>(i)];
      // A saucer shot and its pickup caught in one frame counts as well.
      if (o.kind == ObjectKind::kLifePickup) prev_pickup_lives_ += std::max(0, o.value);
      if (o.kind == ObjectKind::kSaucer) prev_pickup_lives_ += 1;
    }
  }
  game_.last_lives = ship.lives;
  if (state.formation) game_.last_march_dir = state.formation->march_dir;
  if (state.formation && state.level >= 1 && state.level <= kLastLevel &&
      state.level != last_level_) {
    game_.levels.push_back(state.level);
    LevelPlay play;
    play.level = state.level;
    play.started = script_time();
    play.weapon = ship.weapon;
    game_.plays.push_back(play);
    last_level_ = state.level;
  }
  // The test for a negative time keeps the first sighting when the cleared state lasts over
  // several flips.
  if (state.formation && state.formation->march_dir == kCleared && !game_.plays.empty() &&
      game_.plays.back().cleared < 0) {
    game_.plays.back().cleared = script_time();
  }
  // Zero lives is still playing; only a negative count loses. The lost flag then lets the times
  // and pixels be taken once.
  const bool losing = state.formation && (state.formation->march_dir == kInvaded || ship.lives < 0);
  if (losing && !game_.lost) {
    game_.lost = true;
    game_.slept_ms_at_loss = script_slept_ms();
    game_.time_at_loss = script_time();
    const uint32_t* pixels = page_pixels(visible_page());
    if (pixels != nullptr) {
      for (int y = kLivesLineY; y < kLivesLineY + kLivesLineHeight; ++y) {
        for (int x = kLivesLineX; x < kLivesLineX + kLivesLineWidth; ++x) {
          game_.losing_lives_line.push_back(pixels[static_cast<size_t>(y * page_width() + x)]);
        }
      }
    }
  }
}

GameRecord GameWatch::finish(const GameState& state) {
  game_.pools_released = !state.particles && !state.bullets && !state.ship && !state.formation &&
                         !state.objects && !state.stars;
  game_.slept_ms_after = script_slept_ms();
  game_.time_after = script_time();
  game_.menu_returned = true;
  // The reset after this move also forgets the last level and lives, so a second game records
  // level 1 again and its first lives count is not compared with the old game's.
  GameRecord done = std::move(game_);
  *this = GameWatch{};
  return done;
}
