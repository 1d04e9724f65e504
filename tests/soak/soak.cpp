// Seeded random games through the real program on the scripted platform, with the game's
// invariants checked at every page flip and every menu frame. Random hands find what a careful
// player never tries: Escape in odd places, pauses in banners, keys held across levels.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <random>
#include <string>

#include "assets/sprites.h"
#include "platform/script/script_platform.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "shell/game_state.h"
#include "shell/program.h"

namespace {

constexpr int kEscape = 1;
constexpr int kTab = 15;
constexpr int kPause = 25;
constexpr int kSpace = 57;
constexpr int kLeft = 75;
constexpr int kRight = 77;

// A wait that polls keys without flipping (a banner, the pause, a key-release wait) gets a
// random hand after this many polls: everything let go, then one random key pressed.
constexpr int64_t kStallPolls = 300;
constexpr int64_t kStallCycle = 400;
// A run quits from the title menu after at most this many games.
constexpr int kGamesPerRun = 3;

// Thrown by a failed check; main prints it with the seed.
struct SoakFailure {
  std::string what;
};

class Soak {
 public:
  Soak(GameState& state, uint32_t seed, double frame_time)
      : state_(state), rng_(seed), frame_time_(frame_time) {}

  void on_flip();
  void on_poll(ScriptPoll poll);
  int games_seen() const { return games_seen_; }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  void set_key(int code, bool down) {
    held_[code] = down;
    script_key(code, down);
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
  void act_in_menu();
  void act_in_play(double frame_time);

  GameState& state_;
  std::mt19937 rng_;
  double frame_time_;
  bool held_[128] = {};
  bool button_down_ = false;
  int64_t polls_since_flip_ = 0;
  int games_seen_ = 0;
  bool in_game_ = false;
  bool menu_since_game_ = true;
  int32_t prev_level_ = 0;
  bool have_lives_ = false;
  int32_t prev_lives_ = 0;
  int32_t pickup_lives_ = 0;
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
      if (o.kind == kLifePickup) pickup_lives_ += std::max(0, o.value);
      // A saucer shot and its pickup caught in one frame.
      if (o.kind == kSaucer) pickup_lives_ += 1;
    }
  }
}

// Levels go 1, 2, ... 6 by one within a game, and every game starts at 1.
void Soak::check_level() {
  const int32_t level = state_.level;
  check(level >= 0 && level <= 6, "level out of range");
  if (!state_.ship) return;  // the intro still shows the last game's level
  if (!in_game_) {
    in_game_ = true;
    check(menu_since_game_, "a game started without the title menu");
    check(level == 1, "a game did not start at level 1");
    menu_since_game_ = false;
  } else if (level != prev_level_) {
    check(level == prev_level_ + 1, "level skipped or went back");
  }
  prev_level_ = level;
}

// ---- Random hands -------------------------------------------------------------------------

void Soak::on_poll(ScriptPoll poll) {
  if (poll == ScriptPoll::kMouse) {
    check_menu();
    if (in_game_) {
      in_game_ = false;
      ++games_seen_;
    }
    menu_since_game_ = true;
    act_in_menu();
    return;
  }
  ++polls_since_flip_;
  if (polls_since_flip_ < kStallPolls) return;
  const int64_t phase = (polls_since_flip_ - kStallPolls) % kStallCycle;
  if (phase == 0) release_all();
  if (phase == kStallCycle / 2) {
    const int roll = pick(0, 9);
    set_key(roll < 3 ? kPause : roll == 3 ? kEscape : roll < 6 ? kSpace : pick(1, 127), true);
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
      set_key(kEscape, true);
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
  int code = kSpace;
  if (roll < 300)
    code = kLeft;
  else if (roll < 600)
    code = kRight;
  else if (roll < 900)
    code = kSpace;
  else if (roll < 930)
    code = kTab;
  else if (roll < 945)
    code = kPause;
  else if (roll < 946)
    code = kEscape;
  else
    code = pick(1, 127);
  // Escape ends a game, so it is pressed only now and then and let go at once.
  set_key(code, code == kEscape ? true : !held_[code]);
}

void Soak::on_flip() {
  polls_since_flip_ = 0;
  check_frame();
  if (held_[kEscape] && !state_.ship) set_key(kEscape, false);
  if (state_.ship) act_in_play(frame_time_);
  // The intro is cut short now and then, so some runs see it all and most do not.
  if (!state_.ship && chance(0.002)) set_key(kEscape, true);
}

struct GameResult {
  bool ok = true;
  std::string why;
  int games = 0;
};

GameResult play_one(uint32_t seed) {
  std::mt19937 setup(seed);
  constexpr double kFrameTimes[] = {0.001, 0.002, 0.002, 0.003, 0.005, 0.01, 0.02, 0.045};
  ScriptSettings settings;
  settings.frame_time = kFrameTimes[std::uniform_int_distribution<int>(0, 7)(setup)];
  settings.clock_origin = 1000 + std::uniform_real_distribution<double>(0, 100000)(setup);
  Script script;
  script.settings = settings;
  // Enough virtual time for a game lost by invasion at the slowest march.
  ScriptEvent end;
  end.time = 200;
  end.kind = ScriptEvent::Kind::kEnd;
  script.events.push_back(end);

  GameResult result;
  auto state = std::make_unique<GameState>();
  Soak soak(*state, seed, settings.frame_time);
  reset_script_platform(script);
  set_flip_hook([&] { soak.on_flip(); });
  set_poll_hook([&](ScriptPoll poll, int) { soak.on_poll(poll); });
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
  return result;
}

int usage() {
  std::fprintf(stderr, "usage: zorblax-soak [--games N] [--seed S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long games = 20;
  unsigned long seed = 1;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc) {
      games = std::strtol(argv[++i], &end, 10);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoul(argv[++i], &end, 10);
    } else {
      return usage();
    }
    if (end == nullptr || *end != '\0' || games < 0) return usage();
  }
  int finished = 0;
  for (long g = 0; g < games; ++g) {
    const auto game_seed = static_cast<uint32_t>(seed + static_cast<unsigned long>(g));
    const GameResult result = play_one(game_seed);
    if (!result.ok) {
      std::printf("zorblax-soak: seed %u failed: %s\n", game_seed, result.why.c_str());
      std::printf("rerun it alone with: zorblax-soak --games 1 --seed %u\n", game_seed);
      return 1;
    }
    finished += result.games;
  }
  std::printf("zorblax-soak: %ld runs from seed %lu passed, %d games played to their end\n", games,
              seed, finished);
  return 0;
}
