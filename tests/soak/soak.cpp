// Seeded random games through the real program on the scripted platform, with the game's
// invariants checked at every page flip and every menu frame. Random hands find what a careful
// player never tries: Escape in odd places, pauses in banners, keys held across levels. Random
// hands rarely get past the first level, so half the runs are played by the scenario bot with
// random hands jostling it, which carries the checks through every level, the cleared delay
// and the ending.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/sprites.h"
#include "bot/bot.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "play/level.h"
#include "play/play_game.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "shell/program.h"
#include "state/game_state.h"

namespace {

// The level after the last is the ending.
constexpr int32_t kEndingLevel = kLastLevel + 1;
// cleared_at is a float of a clock near 10^5 s: it is good to about 1/128 s.
constexpr double kClockSlack = 0.02;

// A wait that polls keys without flipping (a banner, the pause, a key-release wait) gets a
// random hand after this many polls: everything let go, then one random key pressed.
constexpr int64_t kStallPolls = 300;
constexpr int64_t kStallCycle = 400;
// The jostled bot's own hands let go sooner, so that they never hold up its banner press.
constexpr int64_t kHandsStallPolls = 30;
constexpr int64_t kHandsStallCycle = 1000;
// Stray keys a second of game time around the bot: more and it seldom clears a level.
constexpr double kStrayKeysPerSecond = 1;
// A random run quits from the title menu after at most this many games.
constexpr int kGamesPerRun = 3;

// Thrown by a failed check; main prints it with the seed.
struct SoakFailure {
  std::string what;
};

// How far one game got: the highest level played and whether the ending was shown.
struct GameReach {
  int32_t highest = 0;
  bool ending = false;
};

class Soak {
 public:
  Soak(GameState& state, uint32_t seed, double frame_time, std::unique_ptr<BotHands> bot)
      : state_(state), rng_(seed), frame_time_(frame_time), bot_(std::move(bot)) {}

  void on_flip();
  void on_poll(ScriptPoll poll, int code);
  int games_seen() const { return games_seen_; }
  const std::vector<GameReach>& reach() const { return reach_; }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  double pick_real(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng_);
  }
  void set_key(int code, bool down) {
    held_[code] = down;
    release_at_[code] = std::numeric_limits<double>::infinity();
    script_key(code, down);
  }
  // A key of the soak's own that goes up by itself after `seconds` of game time.
  void tap_key(int code, double seconds) {
    set_key(code, true);
    release_at_[code] = script_time() + seconds;
  }
  void release_all() {
    for (int code = 0; code < 128; ++code) {
      if (held_[code]) set_key(code, false);
    }
  }
  [[noreturn]] void fail(const std::string& what) const {
    char when[48];
    std::snprintf(when, sizeof when, " (t %.6f s, level %d)", script_time(), state_.level);
    throw SoakFailure{what + when};
  }
  void check(bool ok, const char* what) const {
    if (!ok) fail(what);
  }

  void check_menu();
  void check_frame();
  void check_lives();
  void check_level();
  void check_cleared();
  void start_game();
  void act_in_menu();
  void act_in_play(double frame_time);
  void jostle_in_menu();
  void jostle_in_play();
  void jostle_in_wait();
  void random_poll();

  GameState& state_;
  std::mt19937 rng_;
  double frame_time_;
  std::unique_ptr<BotHands> bot_;  // null in a run of random hands
  bool held_[128] = {};
  double release_at_[128] = {};
  bool button_down_ = false;
  int64_t polls_since_flip_ = 0;
  int64_t wait_press_at_ = 0;
  int games_seen_ = 0;
  bool in_game_ = false;
  bool menu_since_game_ = true;
  int32_t prev_level_ = 0;
  bool have_lives_ = false;
  int32_t prev_lives_ = 0;
  int32_t pickup_lives_ = 0;
  std::vector<GameReach> reach_;
  // The cleared level, when its first cleared frame was flipped and how many sleeps there had
  // been by then: a pause or a stutter since then stretches the delay.
  int32_t cleared_level_ = 0;
  double cleared_time_ = 0;
  int64_t sleeps_at_clearing_ = 0;
  double last_flip_ = 0;
  double longest_frame_ = 0;
  // The jostled bot's plans for the current game and menu visit.
  double escape_at_ = std::numeric_limits<double>::infinity();
  int menu_jostles_ = 0;
  bool unfocused_ = false;
};

// ---- Checks -------------------------------------------------------------------------------

void Soak::check_menu() {
  check(!state_.particles && !state_.bullets && !state_.ship && !state_.formation &&
            !state_.objects && !state_.stars,
        "a play pool is still there in the title menu");
}

void Soak::check_frame() {
  if (state_.particles) {
    const ParticlePool& pool = *state_.particles;
    check(pool.count() >= 0 && pool.count() <= kMaxParticles, "particle pool beyond its cap");
    for (int32_t i = 1; i <= pool.count(); ++i) {
      const float life = pool.slots[static_cast<size_t>(i)].life;
      // A burst gives at most 1.5 s; a dead particle lingers only until the next step.
      check(std::isfinite(life) && life < 1.5f, "particle life out of range");
    }
  }
  if (state_.bullets) {
    check(state_.bullets->count() >= 0 && state_.bullets->count() <= kMaxBullets,
          "bullet pool beyond its cap");
  }
  if (state_.objects) {
    check(state_.objects->count() >= 0 && state_.objects->count() <= kMaxObjects,
          "object pool beyond its cap");
  }
  if (state_.formation) {
    const int32_t dir = state_.formation->march_dir;
    check(dir == -1 || dir == 1 || dir == kCleared || dir == kInvaded, "march_dir out of range");
  }
  if (state_.ship) {
    const int32_t right = (state_.screen_w - sprite_width(state_, state_.ship->sprite)) * 10;
    check(state_.ship->x >= 0 && state_.ship->x <= right, "ship outside the screen");
  } else {
    // Before the ship is made and after it is released, no other play pool exists either.
    check(!state_.particles && !state_.bullets && !state_.formation && !state_.objects &&
              !state_.stars,
          "a play pool without a ship");
  }
  check_lives();
  check_level();
  check_cleared();
}

// Lives fall by one per lost life and rise only by the life pickups on the field.
void Soak::check_lives() {
  if (!state_.ship) {
    have_lives_ = false;
    return;
  }
  const int32_t lives = state_.ship->lives;
  if (have_lives_) {
    const int32_t step = lives - prev_lives_;
    if (step < -1 || step > pickup_lives_) {
      fail("lives went from " + std::to_string(prev_lives_) + " to " + std::to_string(lives));
    }
  }
  have_lives_ = true;
  prev_lives_ = lives;
  pickup_lives_ = 0;
  if (state_.objects) {
    for (int32_t i = 1; i <= state_.objects->count(); ++i) {
      const FieldObject& o = state_.objects->slots[static_cast<size_t>(i)];
      if (o.kind == ObjectKind::kLifePickup) pickup_lives_ += std::max(0, o.value);
      // A saucer shot and its pickup caught in one frame.
      if (o.kind == ObjectKind::kSaucer) pickup_lives_ += 1;
    }
  }
}

// Levels go 1, 2, ... 6 by one within a game, every game starts at 1, a level is left only
// once its formation was seen cleared and the cleared delay has passed, and the ending (6)
// therefore comes only after the fifth level was cleared.
void Soak::check_level() {
  const int32_t level = state_.level;
  check(level >= 0 && level <= kEndingLevel, "level out of range");
  if (!state_.ship) return;  // the intro still shows the last game's level
  if (!in_game_) {
    check(menu_since_game_, "a game started without the title menu");
    check(level == 1, "a game did not start at level 1");
    start_game();
  } else if (level != prev_level_) {
    check(level == prev_level_ + 1, "level skipped or went back");
    check(cleared_level_ == prev_level_, "a level was left before it was cleared");
    const double waited = script_time() - cleared_time_;
    if (waited < kClearedDelay - frame_time_ - kClockSlack) {
      fail("the next level came only " + std::to_string(waited) + " s after the clearing");
    }
    // A pause (it sleeps) or a stutter counts towards the delay but is not a frame.
    const bool stretched = script_sleep_calls() != sleeps_at_clearing_;
    if (!stretched && waited > kClearedDelay + 2 * longest_frame_ + kClockSlack) {
      fail("the next level came as late as " + std::to_string(waited) + " s after the clearing");
    }
  }
  prev_level_ = level;
  GameReach& reach = reach_.back();
  reach.highest = std::max(reach.highest, std::min(level, kLastLevel));
  if (level == kEndingLevel) reach.ending = true;
}

// A cleared formation stays cleared until the next level replaces it.
void Soak::check_cleared() {
  const double now = script_time();
  if (in_game_ && cleared_level_ == state_.level && state_.level <= kLastLevel) {
    longest_frame_ = std::max(longest_frame_, now - last_flip_);
  }
  last_flip_ = now;
  if (!state_.formation || state_.level < 1 || state_.level > kLastLevel) return;
  const bool cleared = state_.formation->march_dir == kCleared;
  if (cleared_level_ == state_.level) {
    check(cleared, "a cleared formation came back to life");
  } else if (cleared) {
    check(state_.aliens_alive == 0, "the level cleared with aliens alive");
    cleared_level_ = state_.level;
    cleared_time_ = now;
    sleeps_at_clearing_ = script_sleep_calls();
    longest_frame_ = 0;
  }
}

void Soak::start_game() {
  in_game_ = true;
  menu_since_game_ = false;
  cleared_level_ = 0;
  reach_.push_back(GameReach{});
  // About one jostled game in ten is ended early by Escape.
  escape_at_ =
      chance(0.12) ? script_time() + pick_real(5, 500) : std::numeric_limits<double>::infinity();
}

// ---- Random hands -------------------------------------------------------------------------

void Soak::on_poll(ScriptPoll poll, int code) {
  if (poll == ScriptPoll::kMouse) {
    check_menu();
    if (in_game_) {
      in_game_ = false;
      ++games_seen_;
      menu_jostles_ = pick(0, 3);
    }
    menu_since_game_ = true;
    if (bot_) {
      jostle_in_menu();
    } else {
      act_in_menu();
    }
    return;
  }
  ++polls_since_flip_;
  if (bot_) {
    jostle_in_wait();
    bot_->on_poll(poll, code);
  } else {
    random_poll();
  }
}

void Soak::random_poll() {
  if (polls_since_flip_ < kStallPolls) return;
  const int64_t phase = (polls_since_flip_ - kStallPolls) % kStallCycle;
  if (phase == 0) release_all();
  if (phase == kStallCycle / 2) {
    const int roll = pick(0, 9);
    set_key(roll < 3 ? kKeyP : roll == 3 ? kKeyEscape : roll < 6 ? kKeySpace : pick(1, 127), true);
  }
}

// Mostly Start, sometimes the full-screen switch, a click anywhere, the pointer leaving, and
// after a game Quit, Escape or a close request.
void Soak::act_in_menu() {
  if (button_down_) {
    // Left held now and then when the menu comes back: that clicks at once.
    if (chance(0.7)) {
      for (int bit = 0; bit < 3; ++bit) script_button(bit, false);
      button_down_ = false;
    }
    return;
  }
  if (games_seen_ >= kGamesPerRun || (games_seen_ > 0 && chance(0.02))) {
    const int way = pick(0, 2);
    if (way == 0) {
      script_mouse_move(pick(123, 189), pick(115, 117));
      script_button(0, true);
    } else if (way == 1) {
      set_key(kKeyEscape, true);
    } else {
      script_close();
    }
    return;
  }
  const int roll = pick(0, 99);
  if (roll < 40) {
    script_mouse_move(pick(123, 197), pick(83, 85));
  } else if (roll < 50) {
    script_mouse_move(pick(103, 217), pick(163, 165));
  } else if (roll < 60) {
    script_mouse_move(pick(-5, 325), pick(-5, 245));
  } else if (roll < 63) {
    script_leave();
  } else if (roll < 66) {
    script_focus(chance(0.7));
  }
  if (chance(0.3)) {
    script_button(pick(0, 2), true);
    button_down_ = true;
  }
}

// About 25 changes of hand a second of game time, whatever the frame time.
void Soak::act_in_play(double frame_time) {
  if (!chance(frame_time * 25)) return;
  const int roll = pick(0, 999);
  int code = kKeySpace;
  if (roll < 300)
    code = kKeyLeft;
  else if (roll < 600)
    code = kKeyRight;
  else if (roll < 900)
    code = kKeySpace;
  else if (roll < 930)
    code = kKeyTab;
  else if (roll < 945)
    code = kKeyP;
  else if (roll < 946)
    code = kKeyEscape;
  else
    code = pick(1, 127);
  // Escape ends a game, so it is pressed only now and then and let go at once.
  set_key(code, code == kKeyEscape ? true : !held_[code]);
}

// ---- The jostled bot ----------------------------------------------------------------------

// Before the bot clicks, now and then the pointer wanders, a button is pressed anywhere but
// on Quit, the pointer leaves or the window loses focus for a moment.
void Soak::jostle_in_menu() {
  if (unfocused_) {
    script_focus(true);
    unfocused_ = false;
    return;
  }
  if (button_down_) {
    for (int bit = 0; bit < 3; ++bit) script_button(bit, false);
    button_down_ = false;
    return;
  }
  if (menu_jostles_ > 0 && chance(0.2)) {
    --menu_jostles_;
    int x = 0;
    int y = 0;
    do {
      x = pick(-5, 325);
      y = pick(-5, 245);
    } while (x > 115 && x < 197 && y > 107 && y < 125);
    const int roll = pick(0, 9);
    if (roll < 6) {
      script_mouse_move(x, y);
      if (chance(0.6)) {
        script_button(pick(0, 2), true);
        button_down_ = true;
      }
    } else if (roll < 8) {
      script_mouse_move(pick(103, 217), pick(163, 165));  // the full-screen switch
      script_button(0, true);
      button_down_ = true;
    } else if (roll < 9) {
      script_leave();
    } else {
      script_focus(false);
      unfocused_ = true;
    }
    return;
  }
  bot_->on_poll(ScriptPoll::kMouse, 0);
}

// Stray keys while the bot plays: about one press a second, mostly the arrows and fire, now and
// then Tab, P or any other key, each let go by itself; frame stutters; Escape once in a while.
void Soak::jostle_in_play() {
  const double now = script_time();
  for (int code = 0; code < 128; ++code) {
    if (held_[code] && release_at_[code] <= now) set_key(code, false);
  }
  if (!state_.ship) {
    if (held_[kKeyEscape]) set_key(kKeyEscape, false);
    return;
  }
  if (now >= escape_at_) {
    escape_at_ = std::numeric_limits<double>::infinity();
    set_key(kKeyEscape, true);
    return;
  }
  if (chance(0.002)) {
    // A frame that takes far longer than the others, as when the machine is busy.
    sleep_ms(pick(1, 150));
  }
  if (!chance(frame_time_ * kStrayKeysPerSecond)) return;
  const int roll = pick(0, 99);
  if (roll < 30) {
    tap_key(kKeyLeft, pick_real(0.02, 0.4));
  } else if (roll < 60) {
    tap_key(kKeyRight, pick_real(0.02, 0.4));
  } else if (roll < 78) {
    tap_key(kKeySpace, pick_real(0.02, 0.6));
  } else if (roll < 88) {
    tap_key(kKeyTab, pick_real(0.05, 2));
  } else if (roll < 93) {
    tap_key(kKeyP, 0.01);
  } else {
    tap_key(pick(2, 127), pick_real(0.02, 0.5));
  }
}

// In a wait that never flips, the soak's keys go up soon, and now and then one key is pressed
// before the bot's own: P ends a pause, any key ends a banner, Escape ends the game.
void Soak::jostle_in_wait() {
  if (polls_since_flip_ < kHandsStallPolls) return;
  const int64_t phase = (polls_since_flip_ - kHandsStallPolls) % kHandsStallCycle;
  if (phase == 0) {
    release_all();
    wait_press_at_ = pick(20, static_cast<int>(kHandsStallCycle) - 20);
  }
  if (phase == wait_press_at_) {
    const int roll = pick(0, 99);
    set_key(roll < 60   ? kKeyP
            : roll < 62 ? kKeyEscape
            : roll < 80 ? kKeySpace
                        : pick(2, 127),
            true);
  }
}

void Soak::on_flip() {
  polls_since_flip_ = 0;
  check_frame();
  if (bot_) {
    bot_->on_flip();
    jostle_in_play();
    return;
  }
  if (held_[kKeyEscape] && !state_.ship) set_key(kKeyEscape, false);
  if (state_.ship) act_in_play(frame_time_);
  // The intro is cut short now and then, so some runs see it all and most do not.
  if (!state_.ship && chance(0.002)) set_key(kKeyEscape, true);
}

struct RunResult {
  bool ok = true;
  std::string why;
  bool bot = false;
  const char* hands = "random";
  double frame_time = 0;
  int games = 0;
  std::vector<GameReach> reach;
  double seconds = 0;
};

RunResult play_one(uint32_t seed) {
  std::mt19937 setup(seed);
  auto pick_setup = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(setup);
  };
  ScriptSettings settings;
  RunResult result;
  // A real run's GameState lives in static storage and starts all zero; a fresh one on the
  // heap gives every run the same start.
  auto state = std::make_unique<GameState>();
  std::unique_ptr<BotHands> bot;
  double time_limit = 200;  // enough for a game lost by invasion at the slowest march
  // Odd seeds are random hands, even seeds the jostled bot.
  result.bot = seed % 2 == 0;
  if (result.bot) {
    // The bot decides every 10 ms of game time, so its frames are at most 20 ms apart.
    constexpr double kFrameTimes[] = {0.002, 0.002, 0.003, 0.005, 0.01, 0.02};
    settings.frame_time = kFrameTimes[pick_setup(0, 5)];
    BotOptions options;
    // Mostly the winning player; the others lose, by invasion and on lives.
    const int style = pick_setup(0, 19);
    options.style = style == 0 ? BotStyle::kDodge : style == 1 ? BotStyle::kSeek : BotStyle::kWin;
    result.hands = style == 0 ? "dodge" : style == 1 ? "seek" : "win";
    options.games = pick_setup(1, 2);
    options.escape_intro = pick_setup(0, 3) != 0;
    // A won game takes some 300 s of game time, a watched intro and ending a minute more.
    time_limit = 900.0 * options.games + 300;
    bot = std::make_unique<BotHands>(*state, options);
  } else {
    constexpr double kFrameTimes[] = {0.001, 0.002, 0.002, 0.003, 0.005, 0.01, 0.02, 0.045};
    settings.frame_time = kFrameTimes[pick_setup(0, 7)];
  }
  settings.clock_origin = 1000 + std::uniform_real_distribution<double>(0, 100000)(setup);
  result.frame_time = settings.frame_time;
  Script script;
  script.settings = settings;
  ScriptEvent end;
  end.time = time_limit;
  end.kind = ScriptEvent::Kind::kEnd;
  script.events.push_back(end);

  Soak soak(*state, seed, settings.frame_time, std::move(bot));
  reset_script_platform(script);
  set_flip_hook([&] { soak.on_flip(); });
  set_poll_hook([&](ScriptPoll poll, int code) { soak.on_poll(poll, code); });
  try {
    run_program(*state);
  } catch (const ProgramExit& exit) {
    if (exit.status != 0) {
      result.ok = false;
      result.why = "exit status " + std::to_string(exit.status);
    }
  } catch (const ScriptEnd&) {
  } catch (const SoakFailure& failure) {
    result.ok = false;
    result.why = failure.what;
  } catch (const std::exception& error) {
    result.ok = false;
    result.why = std::string("the program failed: ") + error.what();
  }
  set_flip_hook(nullptr);
  set_poll_hook(nullptr);
  result.games = soak.games_seen();
  result.reach = soak.reach();
  result.seconds = script_time();
  return result;
}

// "1-5 end" for a game that reached the ending, "1-3" for one lost or left on the third level.
std::string describe(const GameReach& reach) {
  std::string text = reach.highest <= 1 ? "1" : "1-" + std::to_string(reach.highest);
  if (reach.ending) text += " end";
  return text;
}

int usage() {
  std::fprintf(stderr, "usage: zorblax-soak [--games N] [--seed S] [--quiet]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A long soak is watched through a pipe or a log: every run's line as it finishes.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  long runs = 20;
  unsigned long seed = 1;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc) {
      runs = std::strtol(argv[++i], &end, 10);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoul(argv[++i], &end, 10);
    } else if (std::strcmp(argv[i], "--quiet") == 0) {
      quiet = true;
      continue;
    } else {
      return usage();
    }
    if (end == nullptr || *end != '\0' || runs < 0) return usage();
  }
  // Without the shipped levels every formation is empty and clears at once: such a soak would
  // pass while playing nothing.
  if (std::FILE* level_file = std::fopen("data/m0.txt", "rb")) {
    std::fclose(level_file);
  } else {
    std::fprintf(stderr, "zorblax-soak: no data/m0.txt here; run it in the content directory\n");
    return 2;
  }
  int finished = 0;
  long bot_runs = 0;
  // Games by the highest level they reached (index 1 to 5), and how many showed the ending.
  long highest[kLastLevel + 1] = {};
  long games = 0;
  long endings = 0;
  for (long r = 0; r < runs; ++r) {
    const auto run_seed = static_cast<uint32_t>(seed + static_cast<unsigned long>(r));
    const RunResult result = play_one(run_seed);
    if (!quiet) {
      std::string levels;
      for (const GameReach& reach : result.reach) {
        levels += (levels.empty() ? "" : ", ") + describe(reach);
      }
      std::printf("seed %u %-6s frame %.3f s, %4.0f s played, %zu game(s): %s\n", run_seed,
                  result.hands, result.frame_time, result.seconds, result.reach.size(),
                  levels.empty() ? "none" : levels.c_str());
    }
    if (!result.ok) {
      std::printf("zorblax-soak: seed %u failed: %s\n", run_seed, result.why.c_str());
      std::printf("rerun it alone with: zorblax-soak --games 1 --seed %u\n", run_seed);
      return 1;
    }
    finished += result.games;
    if (result.bot) ++bot_runs;
    for (const GameReach& reach : result.reach) {
      ++games;
      ++highest[std::clamp(reach.highest, 0, kLastLevel)];
      if (reach.ending) ++endings;
    }
  }
  std::printf("zorblax-soak: %ld runs from seed %lu passed (%ld jostled bot, %ld random hands)\n",
              runs, seed, bot_runs, runs - bot_runs);
  std::printf("zorblax-soak: %ld games started, %d played to the title menu, %ld endings\n", games,
              finished, endings);
  std::printf("zorblax-soak: games by highest level:");
  for (int32_t level = 1; level <= kLastLevel; ++level) {
    std::printf(" %d: %ld%s", level, highest[level], level < kLastLevel ? "," : "\n");
  }
  return 0;
}
