// A whole game played with a gamepad alone on the real window's platform (SDL's offscreen
// driver): the pad turns full screen on, starts a game, cuts the intro, dismisses the banners,
// moves and fires until the last life is lost, and quits from the title menu. The program ends
// itself, so the run happens in a child process whose exit status and report are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "assets/sprites.h"
#include "platform/internal/pages.h"
#include "platform/sdl/sdl_platform.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/ship.h"
#include "sdl/virtual_pad.h"
#include "shell/program.h"
#include "state/game_state.h"

namespace {

// Menu choices, in picture pixels, well inside their hit boxes.
struct Point {
  int x;
  int y;
};
constexpr Point kFullscreenChoice{160, 164};
constexpr Point kStartChoice{160, 84};
constexpr Point kQuitChoice{156, 116};

constexpr double kDecisionSeconds = 0.01;
constexpr double kShipSpeed = 1000;  // tenths of a pixel a second
// Firing shoots the aliens that would end the game, so after a few bursts it stops.
constexpr double kFiringSeconds = 6;
constexpr double kGiveUpSeconds = 180;

[[noreturn]] void give_up(const char* why) {
  std::fprintf(stderr, "pad player gave up: %s\n", why);
  std::fflush(stderr);
  std::_Exit(3);
}

class PadPlayer {
 public:
  explicit PadPlayer(GameState& state) : state_(state) {}

  void on_intake() {
    const double now = SDL_GetTicks() / 1000.0;
    if (start_ < 0) start_ = now;
    if (now - start_ > kGiveUpSeconds) {
      if (state_.ship)
        std::fprintf(stderr, "pad: level %d, lives %d, shield %d, ship at %d\n", state_.level,
                     state_.ship->lives, state_.ship->shield, state_.ship->x);
      give_up("the game did not end in time");
    }
    keep_focus();
    if (!pad_) pad_ = new VirtualPad(false);  // outlives SDL: the program exits with it open
    if (!pad_->plugged()) give_up(SDL_GetError());
    // The platform opens the pad at an intake after it is plugged in; what the pad does
    // before that nobody hears.
    if (open_pad_count() == 0) return;
    if (now < next_decision_) return;
    next_decision_ = now + kDecisionSeconds;
    decide(now);
  }

 private:
  enum class Phase { kFullscreen, kStart, kIntro, kGame, kQuit };

  // The offscreen driver gives no window the focus of its own; a player's window has it.
  void keep_focus() {
    const uint32_t id = screen_view().window_id;
    if (id == 0 || id == focused_window_) return;
    focused_window_ = id;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = id;
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
  }

  void decide(double now) {
    switch (phase_) {
      case Phase::kFullscreen:
        // The menu sees a click at its next frame; one it missed is made again.
        if (!a_down_ && state_.fullscreen == 1) {
          std::fprintf(stderr, "pad: full screen chosen\n");
          phase_ = Phase::kStart;
        } else if ((a_down_ || now >= retry_at_) &&
                   click(kFullscreenChoice, SDL_CONTROLLER_AXIS_RIGHTX, now)) {
          retry_at_ = now + 0.5;
        }
        break;
      case Phase::kStart:
        // Start opens the screen anew, now in full screen, for the intro.
        if (!a_down_ && screen_view().fullscreen) {
          std::fprintf(stderr, "pad: game started\n");
          phase_ = Phase::kIntro;
          back_up_at_ = now + 0.1;
          pad_->button(SDL_CONTROLLER_BUTTON_BACK, true);
        } else if ((a_down_ || now >= retry_at_) &&
                   click(kStartChoice, SDL_CONTROLLER_AXIS_LEFTX, now)) {
          retry_at_ = now + 0.5;
        }
        break;
      case Phase::kIntro:
        // A tap of Back cuts the intro.
        if (now >= back_up_at_) {
          pad_->button(SDL_CONTROLLER_BUTTON_BACK, false);
          phase_ = Phase::kGame;
        }
        break;
      case Phase::kGame:
        play(now);
        break;
      case Phase::kQuit:
        // The menu quits at the press itself.
        if (!state_.ship && !a_down_) {
          click(kQuitChoice, SDL_CONTROLLER_AXIS_LEFTX, now);
          if (a_down_) std::fprintf(stderr, "pad: Quit clicked after a whole game\n");
        }
        break;
    }
  }

  // The banner is the one screen shown on the page it is drawn on (a screen just opened is
  // too, but it is black).
  static bool banner_up() {
    if (work_page() != 0 || visible_page() != 0) return false;
    const uint32_t* pixels = page_pixels(0);
    const size_t count = static_cast<size_t>(page_width()) * static_cast<size_t>(page_height());
    return pixels &&
           std::any_of(pixels, pixels + count, [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
  }

  void play(double now) {
    // The losing frame may be shown on the page it is drawn on, as the banner is, so the loss
    // is looked at first.
    const bool invaded = state_.formation && state_.formation->march_dir == kInvaded;
    if (state_.ship && (state_.ship->lives < 0 || invaded) && !lost_) {
      std::fprintf(stderr, "pad: game lost at level %d, %s\n", state_.level,
                   invaded ? "invaded" : "on lives");
      lost_ = true;
      release_all();
    }
    if (lost_) {
      if (!state_.ship) phase_ = Phase::kQuit;
      return;
    }
    if (banner_up()) {
      // A fresh press of any key dismisses it: A (Space) is tapped until it goes.
      release_all();
      pad_->button(SDL_CONTROLLER_BUTTON_A, static_cast<int>(now * 10) % 2 == 0);
      return;
    }
    if (!state_.ship) return;
    if (state_.level >= 1 && state_.level <= 5 && state_.level != last_level_) {
      std::fprintf(stderr, "pad: playing level %d\n", state_.level);
      last_level_ = state_.level;
    }
    steer(seek_bullet());
    // Fires in bursts, each with another of the pad's fire controls.
    if (play_start_ < 0) play_start_ = now;
    const int beat = now - play_start_ < kFiringSeconds ? static_cast<int>(now * 2) % 8 : 7;
    pad_->button(SDL_CONTROLLER_BUTTON_A, beat == 0);
    pad_->button(SDL_CONTROLLER_BUTTON_X, beat == 2);
    pad_->button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, beat == 4);
    pad_->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, beat == 6 ? 32767 : 0);
  }

  // Where to stand to be hit soonest: under the alien bullet that comes down first among those
  // the ship can still reach and no barrier stops.
  int32_t seek_bullet() const {
    const Ship& ship = *state_.ship;
    const int32_t w = sprite_width(state_, ship.sprite) * 10;
    int32_t target = out_from_under_barriers(ship.x, w);
    double soonest = 1e9;
    if (!state_.bullets) return target;
    for (const Bullet& b : state_.bullets->items()) {
      if (b.damage <= 0 || b.owner != kAlienOwner || b.vy <= 0 || b.y > ship.y) continue;
      if (behind_barrier(b)) continue;
      const int32_t under = b.x + sprite_width(state_, b.sprite) * 5 - w / 2;
      const double arrival = static_cast<double>(ship.y - b.y) / b.vy;
      if (std::abs(under - ship.x) / kShipSpeed > arrival + 0.1 || arrival >= soonest) continue;
      soonest = arrival;
      target = under;
    }
    return target;
  }

  // A ship under a barrier is sheltered: with no bullet to meet, it steps out from under.
  int32_t out_from_under_barriers(int32_t x, int32_t w) const {
    if (!state_.objects) return x;
    for (const FieldObject& o : state_.objects->items()) {
      if (o.kind != ObjectKind::kBarrier) continue;
      const int32_t right = o.x + sprite_width(state_, o.sprite) * 10;
      if (x + w <= o.x || x >= right) continue;
      return x + w / 2 < (o.x + right) / 2 ? o.x - w - 40 : right + 40;
    }
    return x;
  }

  bool behind_barrier(const Bullet& b) const {
    if (!state_.objects) return false;
    for (const FieldObject& o : state_.objects->items()) {
      if (o.kind != ObjectKind::kBarrier) continue;
      const int32_t right = o.x + sprite_width(state_, o.sprite) * 10;
      const int32_t bottom = o.y + sprite_height(state_, o.sprite) * 10;
      if (b.x + 20 > o.x && b.x < right && b.y < bottom) return true;
    }
    return false;
  }

  // Left and right on the stick one second, on the D-pad the next.
  void steer(int32_t target) {
    const int32_t dx = target - state_.ship->x;
    const bool left = dx < -30;
    const bool right = dx > 30;
    const bool stick = (SDL_GetTicks() / 1000) % 2 == 0;
    pad_->axis(SDL_CONTROLLER_AXIS_LEFTX, stick ? (left ? -32768 : right ? 32767 : 0) : 0);
    pad_->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, !stick && left);
    pad_->button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, !stick && right);
  }

  void release_all() {
    for (const auto button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_X,
                              SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                              SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_BACK})
      pad_->button(button, false);
    for (const auto axis :
         {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
      pad_->axis(axis, 0);
  }

  // Steers the pointer onto a choice with one stick pair (the x axis given, its y beside it),
  // then clicks it with A. True once the click has been made and let go.
  bool click(Point choice, SDL_GameControllerAxis x_axis, double now) {
    const auto y_axis = static_cast<SDL_GameControllerAxis>(x_axis + 1);
    if (a_down_) {
      if (now < a_up_at_) return false;
      pad_->button(SDL_CONTROLLER_BUTTON_A, false);
      a_down_ = false;
      return true;
    }
    const ScreenView view = screen_view();
    const int scale = std::max(1, view.box.scale);
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    const int dx = view.box.x + choice.x * scale + scale / 2 - x;
    const int dy = view.box.y + choice.y * scale + scale / 2 - y;
    if (std::abs(dx) <= scale && std::abs(dy) <= scale && pointer_seen_) {
      pad_->axis(x_axis, 0);
      pad_->axis(y_axis, 0);
      pad_->button(SDL_CONTROLLER_BUTTON_A, true);
      a_down_ = true;
      a_up_at_ = now + 0.05;
      return false;
    }
    // Past the dead zone, harder the further there is to go.
    auto push = [](int d) {
      if (d == 0) return 0;
      const int strength = std::min(32767, 11000 + std::abs(d) * 300);
      return d < 0 ? -strength : strength;
    };
    pad_->axis(x_axis, push(dx));
    pad_->axis(y_axis, push(dy));
    pointer_seen_ = true;
    return false;
  }

  GameState& state_;
  VirtualPad* pad_ = nullptr;
  Phase phase_ = Phase::kFullscreen;
  double start_ = -1;
  double next_decision_ = 0;
  double back_up_at_ = 0;
  double retry_at_ = 0;
  double play_start_ = -1;
  bool a_down_ = false;
  double a_up_at_ = 0;
  bool pointer_seen_ = false;
  bool lost_ = false;
  int last_level_ = -1;
  uint32_t focused_window_ = 0;
};

void play_a_whole_game_with_the_pad() {
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto state = std::make_unique<GameState>();
  PadPlayer player(*state);
  set_intake_hook([&player] { player.on_intake(); });
  run_program(*state);
  give_up("the program returned");
}

// What the child printed holds these steps in this order, whatever lines lie between them: a
// matcher rather than a regular expression, since GoogleTest's own on Windows has no way to
// match across the line ends.
class InOrder : public ::testing::MatcherInterface<const std::string&> {
 public:
  explicit InOrder(std::vector<std::string> steps) : steps_(std::move(steps)) {}
  bool MatchAndExplain(const std::string& text,
                       ::testing::MatchResultListener* listener) const override {
    size_t at = 0;
    for (const std::string& step : steps_) {
      at = text.find(step, at);
      if (at == std::string::npos) {
        *listener << "missing \"" << step << "\" where it was due";
        return false;
      }
      at += step.size();
    }
    return true;
  }
  void DescribeTo(std::ostream* os) const override {
    *os << "holds, in order:";
    for (const std::string& step : steps_) *os << " \"" << step << "\"";
  }

 private:
  std::vector<std::string> steps_;
};

TEST(PadGame, APadAlonePlaysAWholeGameAndQuits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(play_a_whole_game_with_the_pad(), ::testing::ExitedWithCode(0),
              ::testing::Matcher<const std::string&>(
                  new InOrder({"full screen chosen", "game started", "playing level 1",
                               "game lost at level", "Quit clicked after a whole game"})));
}

}  // namespace
