// The bot's aim: every choice of where to stand and when to fire, from the field as the bot
// sees it and the game's own rules for the march, the ship's speed and the muzzle.
#include "bot/aim.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "assets/sprites.h"
#include "assets/weapons.h"
#include "playfield/boxes.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/ship.h"
#include "state/game_state.h"

namespace {

// How far ahead the bot looks for a moment to shoot an alien, and in what steps.
constexpr double kInterceptHorizon = 3.0;
constexpr double kInterceptStep = 0.02;
// How finely a plan is checked against falling bullets over the horizon.
constexpr double kSimStep = 0.025;
// What makes one alien more urgent than another, in seconds of waiting: the lower it is, the
// sooner it invades (per pixel); the further in from the outer live columns, the less it
// helps, since shooting the outer columns away widens the march and slows the descent.
constexpr double kLowerWorth = 0.05;
constexpr double kInwardCost = 0.3;
// The seeking player keeps right of the lives line, so debris never falls on it.
constexpr int32_t kSeekLeftmost = 1200;
// The ship's own speed, in the double precision the plans are made in.
constexpr double kShipTenthsPerSecond = kShipSpeed;

// Seconds until the first threat touches the ship if it heads for `target` and stays there;
// infinity when none does within the horizon.
double first_hit(const GameState& state, int32_t x0, int32_t target,
                 const std::vector<Mover>& list) {
  const Ship& ship = *state.ship;
  const int32_t w = width_tenths(state, ship.sprite);
  const int32_t h = height_tenths(state, ship.sprite);
  for (double t = 0; t <= kHorizon; t += kSimStep) {
    const double reach = kShipTenthsPerSecond * t;
    const double x = x0 + std::clamp(static_cast<double>(target - x0), -reach, reach);
    const auto sx = static_cast<int32_t>(x) - kMarginX;
    for (const Mover& m : list) {
      const auto mx = static_cast<int32_t>(m.x + m.vx * t);
      const auto my = static_cast<int32_t>(m.y + m.vy * t);
      if (boxes_overlap(sx, ship.y - kMarginY, w + 2 * kMarginX, h + 2 * kMarginY, mx, my, m.w,
                        m.h)) {
        return t;
      }
    }
  }
  return std::numeric_limits<double>::infinity();
}

}  // namespace

// The ship x from which a shot would meet the centre of the best alien to shoot: the lowest
// live one of each column, nearest first, lower ones preferred, never from under a barrier.
int32_t aim_at_aliens(const GameState& state, int32_t ship_x, bool& found) {
  const Ship& ship = *state.ship;
  const Formation& f = *state.formation;
  const Weapon* weapon = find_weapon(state, ship.weapon);
  found = false;
  if (weapon == nullptr) return ship_x;
  const int32_t ship_w = sprite_width(state, ship.sprite);
  const int32_t bw = width_tenths(state, weapon->bullet_sprite);
  const double speed = std::abs(static_cast<double>(weapon->bullet_speed)) * 10;
  const int32_t max_x = state.screen_w * 10 - ship_w * 10;
  double best_cost = std::numeric_limits<double>::max();
  int32_t best = ship_x;
  // The lowest live alien of each column offset.
  std::vector<int32_t> lowest;
  for (int32_t k = 1; k <= f.count(); ++k) {
    const Alien& a = f.cells[static_cast<size_t>(k)];
    if (a.hp <= 0) continue;
    bool replaced = false;
    for (int32_t& other : lowest) {
      const Alien& b = f.cells[static_cast<size_t>(other)];
      if (b.x == a.x) {
        if (a.y > b.y) other = k;
        replaced = true;
      }
    }
    if (!replaced) lowest.push_back(k);
  }
  // For each, the earliest moment the ship can be where a shot then would meet it: fast
  // aliens are met where they will be, not chased.
  for (int32_t k : lowest) {
    const Alien& a = f.cells[static_cast<size_t>(k)];
    const int32_t aw = width_tenths(state, a.sprite);
    const int32_t ah = height_tenths(state, a.sprite);
    const double bottom = f.origin_y + a.y + ah;
    const double flight = std::max(0.0, (ship.y - bottom) / speed);
    for (double when = 0; when <= kInterceptHorizon; when += kInterceptStep) {
      const double ax = predicted_origin(state, when + flight) + a.x;
      const double want = ax + aw / 2.0 - bw / 2.0 - muzzle_offset(ship_w) * 10.0;
      const int32_t target = std::clamp(static_cast<int32_t>(std::lround(want)), 0, max_x);
      if (std::abs(target - want) > aw / 2.0 - 10) continue;  // out of reach at the edge
      if (std::abs(target - ship_x) / kShipTenthsPerSecond > when + kInterceptStep) continue;
      if (shot_blocked(state, target)) continue;
      const int32_t column = a.x / kColumnPitch + 1;
      const int32_t inward = std::min(column - f.left_col, f.right_col - column);
      const double cost = when - kLowerWorth * (bottom / 10.0) + kInwardCost * inward;
      if (cost < best_cost) {
        best_cost = cost;
        best = target;
        found = true;
      }
      break;
    }
  }
  return best;
}

// Whether a shot fired now from ship_x would meet a live alien or the saucer on its way up.
bool shot_would_hit(const GameState& state, int32_t ship_x) {
  const Ship& ship = *state.ship;
  const Formation& f = *state.formation;
  const Weapon* weapon = find_weapon(state, ship.weapon);
  if (weapon == nullptr || shot_blocked(state, ship_x)) return false;
  const int32_t bx = muzzle_x(ship_x, sprite_width(state, ship.sprite)) * 10;
  const int32_t bw = width_tenths(state, weapon->bullet_sprite);
  const double speed = std::abs(static_cast<double>(weapon->bullet_speed)) * 10;
  constexpr int32_t kSure = 10;
  for (int32_t k = 1; k <= f.count(); ++k) {
    const Alien& a = f.cells[static_cast<size_t>(k)];
    if (a.hp <= 0) continue;
    const int32_t aw = width_tenths(state, a.sprite);
    const double bottom = f.origin_y + a.y + height_tenths(state, a.sprite);
    const double t = std::max(0.0, (ship.y - bottom) / speed);
    const double ax = predicted_origin(state, t) + a.x;
    if (bx + kSure < ax + aw - 1 && bx + bw - 1 - kSure > ax) return true;
  }
  if (state.objects) {
    for (int32_t i = 1; i <= state.objects->count(); ++i) {
      const FieldObject& o = state.objects->slots[static_cast<size_t>(i)];
      if (o.kind != ObjectKind::kSaucer) continue;
      const double t = std::max(0.0, (ship.y - (o.y + height_tenths(state, o.sprite))) / speed);
      const double ox = o.x + o.vx * t;
      if (bx + kSure < ox + width_tenths(state, o.sprite) - 1 && bx + bw - 1 - kSure > ox)
        return true;
    }
  }
  return false;
}

// A falling life, or a better weapon, that is reachable and due soon enough to go for now.
bool aim_at_pickup(const GameState& state, int32_t ship_x, int32_t& aim) {
  const Ship& ship = *state.ship;
  if (!state.objects) return false;
  const int32_t ship_w = width_tenths(state, ship.sprite);
  const int32_t max_x = state.screen_w * 10 - ship_w;
  double most_urgent = std::numeric_limits<double>::max();
  bool found = false;
  for (int32_t i = 1; i <= state.objects->count(); ++i) {
    const FieldObject& o = state.objects->slots[static_cast<size_t>(i)];
    const bool good = o.kind == ObjectKind::kLifePickup ||
                      (o.kind == ObjectKind::kWeaponPickup && o.value > ship.weapon);
    if (!good || o.vy <= 0 || o.y > ship.y + height_tenths(state, ship.sprite)) continue;
    const double arrival = std::max(
        0.0, (ship.y - (o.y + height_tenths(state, o.sprite))) / static_cast<double>(o.vy));
    const int32_t target =
        std::clamp(o.x + width_tenths(state, o.sprite) / 2 - ship_w / 2, 0, max_x);
    const double travel = std::abs(target - ship_x) / kShipTenthsPerSecond;
    if (travel > arrival + 0.15) continue;  // out of reach
    const double slack = arrival - travel;
    if (slack < 0.8 && slack < most_urgent) {
      most_urgent = slack;
      aim = target;
      found = true;
    }
  }
  return found;
}

// The safe place nearest the aim, or, when nowhere is safe, the place hit last.
int32_t choose_target(const GameState& state, int32_t aim, const std::vector<Mover>& list) {
  const Ship& ship = *state.ship;
  if (list.empty() || std::isinf(first_hit(state, ship.x, aim, list))) return aim;
  const int32_t max_x = state.screen_w * 10 - width_tenths(state, ship.sprite);
  int32_t best = ship.x;
  double best_cost = std::numeric_limits<double>::max();
  double latest_hit = -1;
  int32_t latest = ship.x;
  bool safe_found = false;
  for (int32_t x = 0; x <= max_x + 59; x += 60) {
    const int32_t target = std::min(x, max_x);
    const double hit = first_hit(state, ship.x, target, list);
    if (std::isinf(hit)) {
      const double cost = std::abs(target - aim);
      if (cost < best_cost) {
        best_cost = cost;
        best = target;
        safe_found = true;
      }
    } else if (hit > latest_hit) {
      latest_hit = hit;
      latest = target;
    }
  }
  return safe_found ? best : latest;
}

// The seeking player stands under the alien bullet that will come down first.
int32_t seek_target(const GameState& state) {
  const Ship& ship = *state.ship;
  const int32_t w = width_tenths(state, ship.sprite);
  const int32_t max_x = state.screen_w * 10 - w;
  int32_t target = std::max(ship.x, kSeekLeftmost);
  double soonest = std::numeric_limits<double>::max();
  for (const Mover& m : find_threats(state)) {
    if (m.vy <= 0) continue;
    const double arrival = (ship.y - (m.y + m.h)) / m.vy;
    const int32_t under = std::clamp(m.x + m.w / 2 - w / 2, kSeekLeftmost, max_x);
    if (std::abs(under - ship.x) / kShipTenthsPerSecond > arrival + 0.1) continue;
    if (arrival < soonest) {
      soonest = arrival;
      target = under;
    }
  }
  return target;
}

// Where the ship's shot would go up through the middle of the lowest live alien of the column
// nearest to it, where the march takes it while the shot flies: no thought of bullets, only of
// not shooting into a barrier.
int32_t nearest_column_target(const GameState& state) {
  const Ship& ship = *state.ship;
  const Formation& f = *state.formation;
  const Weapon* weapon = find_weapon(state, ship.weapon);
  if (weapon == nullptr) return ship.x;
  const double speed = std::max(1.0, std::abs(static_cast<double>(weapon->bullet_speed)) * 10);
  const int32_t ship_w = sprite_width(state, ship.sprite);
  const int32_t max_x = state.screen_w * 10 - ship_w * 10;
  const double muzzle =
      muzzle_offset(ship_w) * 10.0 + width_tenths(state, weapon->bullet_sprite) / 2.0;
  int32_t best = ship.x;
  int32_t best_distance = std::numeric_limits<int32_t>::max();
  for (int32_t k = 1; k <= f.count(); ++k) {
    const Alien& a = f.cells[static_cast<size_t>(k)];
    if (a.hp <= 0) continue;
    bool lowest = true;
    for (int32_t j = k + 1; j <= f.count(); ++j) {
      const Alien& b = f.cells[static_cast<size_t>(j)];
      if (b.hp > 0 && b.x == a.x && b.y > a.y) lowest = false;
    }
    if (!lowest) continue;
    const double bottom = f.origin_y + a.y + height_tenths(state, a.sprite);
    const double flight = std::max(0.0, (ship.y - bottom) / speed);
    const double centre =
        predicted_origin(state, flight) + a.x + width_tenths(state, a.sprite) / 2.0;
    const int32_t target = std::clamp(static_cast<int32_t>(std::lround(centre - muzzle)), 0, max_x);
    if (shot_blocked(state, target)) continue;
    const int32_t distance = std::abs(target - ship.x);
    if (distance < best_distance) {
      best_distance = distance;
      best = target;
    }
  }
  return best;
}
