// The programmatic player. It acts only through the scripted platform's input calls, at page
// flips (play, menus, stories) and at input polls (the waits that never flip: the banner's key
// wait and the key releases around it), and it writes every input down as a replay script line.
#include "bot/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>

#include "assets/sprites.h"
#include "assets/weapons.h"
#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "playfield/boxes.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/ship.h"
#include "shell/program.h"
#include "state/game_state.h"

namespace {

// Pointer positions well inside the menu's hit boxes.
constexpr int kStartX = 160;
constexpr int kStartY = 84;
constexpr int kQuitX = 156;
constexpr int kQuitY = 116;

// A wait that polls keys without flipping is the banner's or a key-release wait. Each pass over
// the keys takes 127 or 128 polls, so after two passes the bot lets go of everything and, if the
// wait is still going, presses Space: that is what dismisses a banner.
constexpr int64_t kStallRelease = 256;
constexpr int64_t kStallCycle = 1024;
constexpr int64_t kStallPress = 512;

// The ship steps only every 0.05 s, so deciding every 10 ms of game time loses nothing.
constexpr double kDecisionInterval = 0.01;
// How far ahead a plan is checked against falling bullets, and in what steps.
constexpr double kHorizon = 2.0;
constexpr double kSimStep = 0.025;
// How far ahead the bot looks for a moment to shoot an alien, and in what steps.
constexpr double kInterceptHorizon = 3.0;
constexpr double kInterceptStep = 0.02;
// What makes one alien more urgent than another, in seconds of waiting: the lower it is, the
// sooner it invades (per pixel); the further in from the outer live columns, the less it
// helps, since shooting the outer columns away widens the march and slows the descent.
constexpr double kLowerWorth = 0.05;
constexpr double kInwardCost = 0.3;
// Safety margins in tenths of a pixel: the ship and bullets move in steps of up to about
// 50 and 25 tenths, so the real positions lag the smooth ones the plan assumes.
constexpr int32_t kMarginX = 30;
constexpr int32_t kMarginY = 30;
// Close enough to a target: a movement step is about 50 tenths.
constexpr int32_t kArrived = 26;
constexpr double kShipSpeed = 1000;  // tenths of a pixel per second
// The seeking player keeps right of the lives line, so debris never falls on it.
constexpr int32_t kSeekLeftmost = 1200;
// The naive player sweeps one way for a while, then picks a way afresh: a quarter of a second
// to a second and a quarter.
constexpr double kSweepShortest = 0.25;
constexpr double kSweepRange = 1.0;

// Where the ship's shot leaves it, in whole pixels from its left edge, as the game fires it.
int32_t muzzle_offset(int32_t ship_width) {
  return ship_width / 2 - 2;
}

int32_t march_speed(int32_t aliens_alive) {
  int32_t base = 960;
  if (aliens_alive >= 40)
    base = 0;
  else if (aliens_alive >= 20)
    base = 160;
  else if (aliens_alive >= 10)
    base = 320;
  else if (aliens_alive >= 5)
    base = 640;
  else if (aliens_alive == 3)
    base = 1200;
  else if (aliens_alive == 2)
    base = 1400;
  else if (aliens_alive == 1)
    base = 2400;
  return base + 80;
}

// A box in tenths of a pixel moving at a constant speed.
struct Mover {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  double vx = 0;
  double vy = 0;
};

class Bot {
 public:
  Bot(GameState& state, const BotOptions& options, BotRun& run)
      : state_(state), options_(options), run_(run), dice_(options.hands_seed) {}

  void on_flip();
  void on_poll(ScriptPoll poll, int code);
  // A run stopped in the middle of a game still reports that game.
  void finish_run() {
    if (in_game_) run_.games.push_back(game_);
  }

 private:
  void set_key(int code, bool down);
  void release_all();
  void move_mouse(int x, int y);
  void set_button(bool down);
  void record(const char* event, int a, int b, int args);

  void act_in_menu();
  void finish_game();
  void watch_frame();
  void play();

  int32_t sprite_w(int32_t set) const { return sprite_width(state_, set) * 10; }
  int32_t sprite_h(int32_t set) const { return sprite_height(state_, set) * 10; }
  bool shot_blocked(int32_t ship_x) const;
  double predicted_origin(double t) const;
  int32_t aim_at_aliens(int32_t ship_x, bool& found) const;
  bool shot_would_hit(int32_t ship_x) const;
  bool aim_at_pickup(int32_t ship_x, int32_t& aim) const;
  std::vector<Mover> threats() const;
  double first_hit(int32_t x0, int32_t target, const std::vector<Mover>& threats) const;
  int32_t choose_target(int32_t aim, const std::vector<Mover>& threats) const;
  int32_t seek_target() const;
  int32_t nearest_column_target() const;
  void sweep();
  double roll_dice();
  void steer(int32_t target);

  GameState& state_;
  const BotOptions& options_;
  BotRun& run_;

  bool held_[128] = {};
  bool button_down_ = false;
  int64_t polls_since_flip_ = 0;
  bool intro_next_ = false;
  int games_started_ = 0;
  bool in_game_ = false;
  GameRecord game_;
  int32_t last_level_ = -1;
  int32_t prev_lives_ = 0;
  int32_t prev_pickup_lives_ = 0;
  bool have_prev_lives_ = false;
  double next_decision_ = 0;
  uint64_t dice_ = 0;
  double sweep_until_ = 0;
  int sweep_dir_ = 0;
};

void Bot::record(const char* event, int a, int b, int args) {
  char line[96];
  if (args == 0) {
    std::snprintf(line, sizeof line, "%.9f %s\n", script_time(), event);
  } else if (args == 1) {
    std::snprintf(line, sizeof line, "%.9f %s %d\n", script_time(), event, a);
  } else {
    std::snprintf(line, sizeof line, "%.9f %s %d %d\n", script_time(), event, a, b);
  }
  run_.script += line;
}

void Bot::set_key(int code, bool down) {
  if (held_[code] == down) return;
  held_[code] = down;
  script_key(code, down);
  record(down ? "down" : "up", code, 0, 1);
}

void Bot::release_all() {
  for (int code = 0; code < 128; ++code) set_key(code, false);
}

void Bot::move_mouse(int x, int y) {
  script_mouse_move(x, y);
  record("mouse", x, y, 2);
}

void Bot::set_button(bool down) {
  if (button_down_ == down) return;
  button_down_ = down;
  script_button(0, down);
  char line[64];
  std::snprintf(line, sizeof line, "%.9f %s left\n", script_time(), down ? "press" : "release");
  run_.script += line;
}

void Bot::on_poll(ScriptPoll poll, int /*code*/) {
  if (poll == ScriptPoll::kMouse) {
    act_in_menu();
    return;
  }
  ++polls_since_flip_;
  if (polls_since_flip_ < kStallRelease) return;
  const int64_t phase = (polls_since_flip_ - kStallRelease) % kStallCycle;
  if (phase == 0) release_all();
  if (phase == kStallPress) set_key(kKeySpace, true);
}

// Only the title menu reads the mouse, so a mouse poll means the menu is up.
void Bot::act_in_menu() {
  if (in_game_) finish_game();
  if (button_down_) {
    set_button(false);
    return;
  }
  if (games_started_ < options_.games) {
    move_mouse(kStartX, kStartY);
    set_button(true);
    ++games_started_;
    intro_next_ = true;
  } else {
    move_mouse(kQuitX, kQuitY);
    set_button(true);
  }
}

void Bot::finish_game() {
  in_game_ = false;
  game_.pools_released = !state_.particles && !state_.bullets && !state_.ship &&
                         !state_.formation && !state_.objects && !state_.stars;
  game_.slept_ms_after = script_slept_ms();
  game_.time_after = script_time();
  run_.games.push_back(game_);
  game_ = GameRecord{};
  last_level_ = -1;
  have_prev_lives_ = false;
}

void Bot::on_flip() {
  polls_since_flip_ = 0;
  // A click is one press; it is let go at the next flip, whatever screen that is.
  if (button_down_) set_button(false);
  if (intro_next_) {
    intro_next_ = false;
    if (options_.escape_intro) set_key(kKeyEscape, true);
    return;
  }
  if (!state_.ship) return;  // the intro or the first banner
  in_game_ = true;
  watch_frame();
  if (state_.level >= 6) {
    // The ending runs to its end on its own, unless it is to be cut short.
    ++game_.ending_frames;
    release_all();
    if (options_.escape_ending) set_key(kKeyEscape, true);
    return;
  }
  if (!state_.formation) return;  // a banner between levels
  if (game_.lost) {
    release_all();
    return;
  }
  play();
}

// Bookkeeping the tests read: levels in order, lives steps and the losing frame.
void Bot::watch_frame() {
  const Ship& ship = *state_.ship;
  if (have_prev_lives_) {
    const int32_t step = ship.lives - prev_lives_;
    if (step < -1 || step > prev_pickup_lives_) game_.lives_steps_ok = false;
    if (step < 0 && !game_.plays.empty()) game_.plays.back().lives_lost -= step;
  }
  prev_lives_ = ship.lives;
  have_prev_lives_ = true;
  prev_pickup_lives_ = 0;
  if (state_.objects) {
    for (int32_t i = 1; i <= state_.objects->count(); ++i) {
      const FieldObject& o = state_.objects->slots[static_cast<size_t>(i)];
      // A saucer shot and its pickup caught in one frame counts as well.
      if (o.kind == ObjectKind::kLifePickup) prev_pickup_lives_ += std::max(0, o.value);
      if (o.kind == ObjectKind::kSaucer) prev_pickup_lives_ += 1;
    }
  }
  game_.last_lives = ship.lives;
  if (state_.formation) game_.last_march_dir = state_.formation->march_dir;
  if (state_.formation && state_.level >= 1 && state_.level <= 5 && state_.level != last_level_) {
    game_.levels.push_back(state_.level);
    LevelPlay play;
    play.level = state_.level;
    play.started = script_time();
    play.weapon = ship.weapon;
    game_.plays.push_back(play);
    last_level_ = state_.level;
  }
  if (state_.formation && state_.formation->march_dir == kCleared && !game_.plays.empty() &&
      game_.plays.back().cleared < 0) {
    game_.plays.back().cleared = script_time();
  }
  const bool losing =
      state_.formation && (state_.formation->march_dir == kInvaded || ship.lives < 0);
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

// ---- Playing ----------------------------------------------------------------------------

bool Bot::shot_blocked(int32_t ship_x) const {
  const Ship& ship = *state_.ship;
  const Weapon* weapon = find_weapon(state_, ship.weapon);
  if (weapon == nullptr || !state_.objects) return false;
  const int32_t bx = (ship_x / 10 + sprite_width(state_, ship.sprite) / 2 - 2) * 10;
  const int32_t bw = sprite_w(weapon->bullet_sprite);
  for (int32_t i = 1; i <= state_.objects->count(); ++i) {
    const FieldObject& o = state_.objects->slots[static_cast<size_t>(i)];
    if (o.kind != ObjectKind::kBarrier) continue;
    const int32_t ow = sprite_w(o.sprite);
    if (bx < o.x + ow - 1 + kMarginX / 3 && bx + bw - 1 > o.x - kMarginX / 3) return true;
  }
  return false;
}

// Where the formation origin will be t seconds from now, bouncing off the edges.
double Bot::predicted_origin(double t) const {
  const Formation& f = *state_.formation;
  const double right = state_.screen_w * 10.0 - f.right_col * 240.0 + 90.0;
  const double left = 240.0 - f.left_col * 240.0;
  double x = f.origin_x;
  double dir = f.march_dir;
  double remaining = march_speed(state_.aliens_alive) * t;
  if (dir != 1 && dir != -1) return x;
  for (int bounce = 0; bounce < 4 && remaining > 0; ++bounce) {
    const double edge = dir > 0 ? right : left;
    const double room = std::max(0.0, (edge - x) * dir);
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

// The ship x from which a shot would meet the centre of the best alien to shoot: the lowest
// live one of each column, nearest first, lower ones preferred, never from under a barrier.
int32_t Bot::aim_at_aliens(int32_t ship_x, bool& found) const {
  const Ship& ship = *state_.ship;
  const Formation& f = *state_.formation;
  const Weapon* weapon = find_weapon(state_, ship.weapon);
  found = false;
  if (weapon == nullptr) return ship_x;
  const int32_t ship_w = sprite_width(state_, ship.sprite);
  const int32_t bw = sprite_w(weapon->bullet_sprite);
  const double speed = std::abs(static_cast<double>(weapon->bullet_speed)) * 10;
  const int32_t max_x = state_.screen_w * 10 - ship_w * 10;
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
    const int32_t aw = sprite_w(a.sprite);
    const int32_t ah = sprite_h(a.sprite);
    const double bottom = f.origin_y + a.y + ah;
    const double flight = std::max(0.0, (ship.y - bottom) / speed);
    for (double when = 0; when <= kInterceptHorizon; when += kInterceptStep) {
      const double ax = predicted_origin(when + flight) + a.x;
      const double want = ax + aw / 2.0 - bw / 2.0 - muzzle_offset(ship_w) * 10.0;
      const int32_t target = std::clamp(static_cast<int32_t>(std::lround(want)), 0, max_x);
      if (std::abs(target - want) > aw / 2.0 - 10) continue;  // out of reach at the edge
      if (std::abs(target - ship_x) / kShipSpeed > when + kInterceptStep) continue;
      if (shot_blocked(target)) continue;
      const int32_t column = a.x / 240 + 1;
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
bool Bot::shot_would_hit(int32_t ship_x) const {
  const Ship& ship = *state_.ship;
  const Formation& f = *state_.formation;
  const Weapon* weapon = find_weapon(state_, ship.weapon);
  if (weapon == nullptr || shot_blocked(ship_x)) return false;
  const int32_t bx = (ship_x / 10 + sprite_width(state_, ship.sprite) / 2 - 2) * 10;
  const int32_t bw = sprite_w(weapon->bullet_sprite);
  const double speed = std::abs(static_cast<double>(weapon->bullet_speed)) * 10;
  constexpr int32_t kSure = 10;
  for (int32_t k = 1; k <= f.count(); ++k) {
    const Alien& a = f.cells[static_cast<size_t>(k)];
    if (a.hp <= 0) continue;
    const int32_t aw = sprite_w(a.sprite);
    const double bottom = f.origin_y + a.y + sprite_h(a.sprite);
    const double t = std::max(0.0, (ship.y - bottom) / speed);
    const double ax = predicted_origin(t) + a.x;
    if (bx + kSure < ax + aw - 1 && bx + bw - 1 - kSure > ax) return true;
  }
  if (state_.objects) {
    for (int32_t i = 1; i <= state_.objects->count(); ++i) {
      const FieldObject& o = state_.objects->slots[static_cast<size_t>(i)];
      if (o.kind != ObjectKind::kSaucer) continue;
      const double t = std::max(0.0, (ship.y - (o.y + sprite_h(o.sprite))) / speed);
      const double ox = o.x + o.vx * t;
      if (bx + kSure < ox + sprite_w(o.sprite) - 1 && bx + bw - 1 - kSure > ox) return true;
    }
  }
  return false;
}

// A falling life, or a better weapon, that is reachable and due soon enough to go for now.
bool Bot::aim_at_pickup(int32_t ship_x, int32_t& aim) const {
  const Ship& ship = *state_.ship;
  if (!state_.objects) return false;
  const int32_t ship_w = sprite_w(ship.sprite);
  const int32_t max_x = state_.screen_w * 10 - ship_w;
  double most_urgent = std::numeric_limits<double>::max();
  bool found = false;
  for (int32_t i = 1; i <= state_.objects->count(); ++i) {
    const FieldObject& o = state_.objects->slots[static_cast<size_t>(i)];
    const bool good = o.kind == ObjectKind::kLifePickup ||
                      (o.kind == ObjectKind::kWeaponPickup && o.value > ship.weapon);
    if (!good || o.vy <= 0 || o.y > ship.y + sprite_h(ship.sprite)) continue;
    const double arrival =
        std::max(0.0, (ship.y - (o.y + sprite_h(o.sprite))) / static_cast<double>(o.vy));
    const int32_t target = std::clamp(o.x + sprite_w(o.sprite) / 2 - ship_w / 2, 0, max_x);
    const double travel = std::abs(target - ship_x) / kShipSpeed;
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

// Everything that must not touch the ship: alien bullets that no barrier will stop, and
// weapon pickups that would swap the gun for a worse one.
std::vector<Mover> Bot::threats() const {
  const Ship& ship = *state_.ship;
  const int32_t ship_bottom = ship.y + sprite_h(ship.sprite);
  std::vector<Mover> list;
  auto reaches_ship = [&](const Mover& m) {
    return m.y < ship_bottom + kMarginY && m.y + m.h + m.vy * kHorizon > ship.y - kMarginY;
  };
  if (state_.bullets) {
    for (int32_t i = 1; i <= state_.bullets->count(); ++i) {
      const Bullet& b = state_.bullets->slots[static_cast<size_t>(i)];
      if (b.damage <= 0 || b.owner != kAlienOwner) continue;
      Mover m{b.x, b.y, sprite_w(b.sprite), sprite_h(b.sprite), double(b.vx), double(b.vy)};
      if (!reaches_ship(m)) continue;
      bool stopped = false;
      if (state_.objects) {
        for (int32_t j = 1; j <= state_.objects->count(); ++j) {
          const FieldObject& o = state_.objects->slots[static_cast<size_t>(j)];
          if (o.kind != ObjectKind::kBarrier) continue;
          const int32_t ow = sprite_w(o.sprite);
          // Well inside the barrier's columns and still above its lower edge.
          if (m.x > o.x + 10 && m.x + m.w < o.x + ow - 10 && m.y < o.y + sprite_h(o.sprite) - 10)
            stopped = true;
        }
      }
      if (!stopped) list.push_back(m);
    }
  }
  if (state_.objects) {
    for (int32_t i = 1; i <= state_.objects->count(); ++i) {
      const FieldObject& o = state_.objects->slots[static_cast<size_t>(i)];
      if (o.kind != ObjectKind::kWeaponPickup || o.value >= ship.weapon) continue;
      Mover m{o.x, o.y, sprite_w(o.sprite), sprite_h(o.sprite), double(o.vx), double(o.vy)};
      if (reaches_ship(m)) list.push_back(m);
    }
  }
  return list;
}

// Seconds until the first threat touches the ship if it heads for `target` and stays there;
// infinity when none does within the horizon.
double Bot::first_hit(int32_t x0, int32_t target, const std::vector<Mover>& list) const {
  const Ship& ship = *state_.ship;
  const int32_t w = sprite_w(ship.sprite);
  const int32_t h = sprite_h(ship.sprite);
  for (double t = 0; t <= kHorizon; t += kSimStep) {
    const double reach = kShipSpeed * t;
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

// The safe place nearest the aim, or, when nowhere is safe, the place hit last.
int32_t Bot::choose_target(int32_t aim, const std::vector<Mover>& list) const {
  const Ship& ship = *state_.ship;
  if (list.empty() || std::isinf(first_hit(ship.x, aim, list))) return aim;
  const int32_t max_x = state_.screen_w * 10 - sprite_w(ship.sprite);
  int32_t best = ship.x;
  double best_cost = std::numeric_limits<double>::max();
  double latest_hit = -1;
  int32_t latest = ship.x;
  bool safe_found = false;
  for (int32_t x = 0; x <= max_x + 59; x += 60) {
    const int32_t target = std::min(x, max_x);
    const double hit = first_hit(ship.x, target, list);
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
int32_t Bot::seek_target() const {
  const Ship& ship = *state_.ship;
  const int32_t w = sprite_w(ship.sprite);
  const int32_t max_x = state_.screen_w * 10 - w;
  int32_t target = std::max(ship.x, kSeekLeftmost);
  double soonest = std::numeric_limits<double>::max();
  for (const Mover& m : threats()) {
    if (m.vy <= 0) continue;
    const double arrival = (ship.y - (m.y + m.h)) / m.vy;
    const int32_t under = std::clamp(m.x + m.w / 2 - w / 2, kSeekLeftmost, max_x);
    if (std::abs(under - ship.x) / kShipSpeed > arrival + 0.1) continue;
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
int32_t Bot::nearest_column_target() const {
  const Ship& ship = *state_.ship;
  const Formation& f = *state_.formation;
  const Weapon* weapon = find_weapon(state_, ship.weapon);
  if (weapon == nullptr) return ship.x;
  const double speed = std::max(1.0, std::abs(static_cast<double>(weapon->bullet_speed)) * 10);
  const int32_t ship_w = sprite_width(state_, ship.sprite);
  const int32_t max_x = state_.screen_w * 10 - ship_w * 10;
  const double muzzle = muzzle_offset(ship_w) * 10.0 + sprite_w(weapon->bullet_sprite) / 2.0;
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
    const double bottom = f.origin_y + a.y + sprite_h(a.sprite);
    const double flight = std::max(0.0, (ship.y - bottom) / speed);
    const double centre = predicted_origin(flight) + a.x + sprite_w(a.sprite) / 2.0;
    const int32_t target = std::clamp(static_cast<int32_t>(std::lround(centre - muzzle)), 0, max_x);
    if (shot_blocked(target)) continue;
    const int32_t distance = std::abs(target - ship.x);
    if (distance < best_distance) {
      best_distance = distance;
      best = target;
    }
  }
  return best;
}

// The naive player's dice: splitmix64, so a hands seed gives the same sweeps everywhere.
double Bot::roll_dice() {
  dice_ += 0x9E3779B97F4A7C15ULL;
  uint64_t z = dice_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void Bot::sweep() {
  if (script_time() >= sweep_until_) {
    sweep_dir_ = roll_dice() < 0.5 ? -1 : 1;
    sweep_until_ = script_time() + kSweepShortest + kSweepRange * roll_dice();
  }
  set_key(kKeyLeft, sweep_dir_ < 0);
  set_key(kKeyRight, sweep_dir_ > 0);
}

void Bot::steer(int32_t target) {
  const int32_t dx = target - state_.ship->x;
  set_key(kKeyLeft, dx < -kArrived);
  set_key(kKeyRight, dx > kArrived);
}

void Bot::play() {
  // Whatever was pressed for a banner goes up as play resumes.
  if (held_[kKeyEscape]) set_key(kKeyEscape, false);
  if (script_time() < next_decision_) return;
  next_decision_ = script_time() + kDecisionInterval;
  const Ship& ship = *state_.ship;
  switch (options_.style) {
    case BotStyle::kSeek:
      set_key(kKeySpace, false);
      steer(seek_target());
      return;
    case BotStyle::kDodge:
      set_key(kKeySpace, false);
      steer(choose_target(ship.x, threats()));
      return;
    case BotStyle::kNaive:
      set_key(kKeySpace, true);
      sweep();
      return;
    case BotStyle::kSteady:
      set_key(kKeySpace, true);
      steer(nearest_column_target());
      return;
    case BotStyle::kWin:
      break;
  }
  int32_t aim = ship.x;
  if (!aim_at_pickup(ship.x, aim)) {
    bool found = false;
    aim = aim_at_aliens(ship.x, found);
  }
  steer(choose_target(aim, threats()));
  set_key(kKeySpace, shot_would_hit(ship.x));
}

}  // namespace

BotRun run_bot(const ScriptSettings& settings, const BotOptions& options) {
  BotRun run;
  Script script;
  script.settings = settings;
  ScriptEvent end;
  end.time = options.time_limit;
  end.kind = ScriptEvent::Kind::kEnd;
  script.events.push_back(end);

  // A real run's GameState lives in static storage and starts all zero; a fresh one on the
  // heap gives every run the same start.
  auto state = std::make_unique<GameState>();
  Bot bot(*state, options, run);
  reset_script_platform(script);
  set_flip_hook([&] { bot.on_flip(); });
  set_poll_hook([&](ScriptPoll poll, int code) { bot.on_poll(poll, code); });
  try {
    run_program(*state);
  } catch (const ProgramExit& exit) {
    run.exited = true;
    run.status = exit.status;
  } catch (const ScriptEnd&) {
    run.script_ended = true;
  }
  set_flip_hook(nullptr);
  set_poll_hook(nullptr);
  bot.finish_run();
  run.seconds = script_time();

  // A script cannot set the clock origin, which seeds the game, so the recording says which
  // one it needs: the replay's default, 3000.25, for the committed whole game.
  char header[256];
  std::snprintf(header, sizeof header,
                "# Recorded by the scenario bot: a whole game from start-up to Quit.\n"
                "# Replays as recorded with the clock origin %.6f.\n"
                "frame-time %.9f\nquantum %.9f\n",
                settings.clock_origin, settings.frame_time, settings.quantum);
  run.script = header + run.script;
  char tail[64];
  // A replay that goes astray stops here instead of waiting at a banner for ever.
  std::snprintf(tail, sizeof tail, "%.9f end\n", run.seconds + 10);
  run.script += tail;
  return run;
}

struct BotHands::Hands {
  Hands(GameState& state, const BotOptions& bot_options)
      : options(bot_options), bot(state, options, run) {}
  BotOptions options;
  BotRun run;  // the bot's own record of the run, unused by the hooks' owner
  Bot bot;
};

BotHands::BotHands(GameState& state, const BotOptions& options)
    : hands_(std::make_unique<Hands>(state, options)) {}

BotHands::~BotHands() = default;

void BotHands::on_flip() {
  hands_->bot.on_flip();
}

void BotHands::on_poll(ScriptPoll poll, int code) {
  hands_->bot.on_poll(poll, code);
}
