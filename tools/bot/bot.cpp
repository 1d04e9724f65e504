// The programmatic player. It acts only through the scripted platform's input calls, at page
// flips (play, menus, stories) and at input polls (the waits that never flip: the banner's key
// wait and the key releases around it), and it writes every input down as a replay script line.
// What it sees is in sight.h, how it aims in aim.h and how it plays keys in keys.h; this file
// decides, screen by screen, which of them to use.
#include "bot/bot.h"

#include <cstdio>
#include <memory>

#include "bot/aim.h"
#include "bot/keys.h"
#include "bot/sight.h"
#include "platform/platform.h"
#include "play/level.h"
#include "playfield/ship.h"
#include "shell/program.h"
#include "shell/title_menu.h"
#include "state/game_state.h"

namespace {

// The ship steps only every 0.05 s, so deciding every 10 ms of game time loses nothing.
constexpr double kDecisionInterval = 0.01;
// The level number of the ending story, which follows the last level.
constexpr int32_t kEndingLevel = kLastLevel + 1;

class Bot {
 public:
  Bot(GameState& state, const BotOptions& options, BotRun& run)
      : state_(state), options_(options), run_(run), keys_(run.script, options.hands_seed) {}

  void on_flip();
  void on_poll(ScriptPoll poll, int code);
  // A run stopped in the middle of a game still reports that game.
  void finish_run() {
    if (in_game_) run_.games.push_back(watch_.game());
  }

 private:
  void act_in_menu();
  void click(const ClickBox& box);
  void play();

  GameState& state_;
  const BotOptions& options_;
  BotRun& run_;
  BotKeys keys_;
  GameWatch watch_;

  bool intro_next_ = false;
  int games_started_ = 0;
  bool in_game_ = false;
  double next_decision_ = 0;
};

void Bot::on_poll(ScriptPoll poll, int /*code*/) {
  if (poll == ScriptPoll::kMouse) {
    act_in_menu();
    return;
  }
  keys_.on_key_poll();
}

// Only the title menu reads the mouse, so a mouse poll means the menu is up.
void Bot::act_in_menu() {
  if (in_game_) {
    in_game_ = false;
    run_.games.push_back(watch_.finish(state_));
  }
  if (keys_.button_down()) {
    keys_.set_button(false);
    return;
  }
  if (games_started_ < options_.games) {
    click(kStartBox);
    ++games_started_;
    intro_next_ = true;
  } else {
    click(kQuitBox);
  }
}

// The middle of the menu's own click area, so a change to the menu moves the bot's hand too.
void Bot::click(const ClickBox& box) {
  const ClickPoint at = click_box_middle(box, state_.screen_w);
  keys_.move_mouse(at.x, at.y);
  keys_.set_button(true);
}

void Bot::on_flip() {
  keys_.on_flip();
  // A click is one press; it is let go at the next flip, whatever screen that is.
  if (keys_.button_down()) keys_.set_button(false);
  if (intro_next_) {
    intro_next_ = false;
    if (options_.escape_intro) keys_.set_key(kKeyEscape, true);
    return;
  }
  if (!state_.ship) return;  // the intro or the first banner
  in_game_ = true;
  watch_.watch(state_);
  if (state_.level >= kEndingLevel) {
    // The ending runs to its end on its own, unless it is to be cut short.
    watch_.count_ending_frame();
    keys_.release_all();
    if (options_.escape_ending) keys_.set_key(kKeyEscape, true);
    return;
  }
  if (!state_.formation) return;  // a banner between levels
  if (watch_.game().lost) {
    keys_.release_all();
    return;
  }
  play();
}

void Bot::play() {
  // Whatever was pressed for a banner goes up as play resumes.
  if (keys_.held(kKeyEscape)) keys_.set_key(kKeyEscape, false);
  if (script_time() < next_decision_) return;
  next_decision_ = script_time() + kDecisionInterval;
  const Ship& ship = *state_.ship;
  switch (options_.style) {
    case BotStyle::kSeek:
      keys_.set_key(kKeySpace, false);
      keys_.steer(ship.x, seek_target(state_));
      return;
    case BotStyle::kDodge:
      keys_.set_key(kKeySpace, false);
      keys_.steer(ship.x, choose_target(state_, ship.x, find_threats(state_)));
      return;
    case BotStyle::kNaive:
      keys_.set_key(kKeySpace, true);
      keys_.sweep();
      return;
    case BotStyle::kSteady:
      keys_.set_key(kKeySpace, true);
      keys_.steer(ship.x, nearest_column_target(state_));
      return;
    case BotStyle::kWin:
      break;
  }
  int32_t aim = ship.x;
  if (!aim_at_pickup(state_, ship.x, aim)) {
    bool found = false;
    aim = aim_at_aliens(state_, ship.x, found);
  }
  keys_.steer(ship.x, choose_target(state_, aim, find_threats(state_)));
  keys_.set_key(kKeySpace, shot_would_hit(state_, ship.x));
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
