// A programmatic player for whole games on the scripted platform: it reads the GameState at
// every page flip and presses keys and clicks the way a person would, and writes down every
// input it gives so that the same game can be replayed from a script. The tests play with it,
// and the developer tool's playtest measures the levels with its gentler styles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/script_platform.h"
#include "play/play_game.h"
#include "state/game_state.h"

struct GameState;

enum class BotStyle {
  kWin,    // aims, fires, dodges, collects upgrades: plays to clear every level
  kDodge,  // never fires and only steps out of the way of alien bullets: lost by invasion
  kSeek,   // never fires and walks into alien bullets: lost on lives
  // Players who never dodge, for measuring how the levels feel:
  kNaive,   // holds fire and sweeps left and right at random, as a newcomer does
  kSteady,  // holds fire under the nearest column of aliens, as it stands
};

struct BotOptions {
  BotStyle style = BotStyle::kWin;
  int games = 1;               // games to start from the title menu before choosing Quit
  bool escape_intro = true;    // cut the intro short with Escape instead of sitting through it
  double time_limit = 4000;    // virtual seconds after which the run is ended by the script
  bool escape_ending = false;  // cut the ending story short with Escape
  uint64_t hands_seed = 1;     // the naive player's own dice, apart from the game's
};

// One level as it was played.
struct LevelPlay {
  int32_t level = 0;
  double started = 0;   // virtual seconds at its first play frame
  double cleared = -1;  // virtual seconds when its formation was first seen cleared; -1: never
  int32_t lives_lost = 0;
  int32_t weapon = 0;  // the ship's weapon at its first play frame
};

// What one game looked like from the outside.
struct GameRecord {
  std::vector<int32_t> levels;   // every level in the order its first play frame was seen
  std::vector<LevelPlay> plays;  // the same levels, with their times and lives
  int32_t last_lives = 0;        // the ship's lives at the last flip that had a ship
  int32_t last_march_dir = 0;    // the formation's state at the last flip that had one
  int64_t ending_frames = 0;     // frames flipped at level 6 (the ending story)
  bool lost = false;             // the losing frame was shown with the game-over screen
  // The lives line (x 0 to 95, y 231 to 238) of the losing frame, row by row.
  std::vector<uint32_t> losing_lives_line;
  int64_t slept_ms_at_loss = 0;  // script_slept_ms() when the losing frame was shown
  int64_t slept_ms_after = 0;    // script_slept_ms() when the menu came back
  double time_at_loss = 0;       // virtual seconds when the losing frame was shown
  double time_after = 0;         // virtual seconds when the menu came back
  bool menu_returned = false;    // the title menu came back after the game
  bool pools_released = false;   // all six play pools were gone when the menu came back
  bool lives_steps_ok = true;    // lives only ever fell by one or rose by a pickup's value
};

struct BotRun {
  bool exited = false;        // the program called exit_program
  int status = -1;            // its status
  bool script_ended = false;  // the time limit ended the run
  std::vector<GameRecord> games;
  double seconds = 0;  // virtual seconds the run took
  std::string script;  // the bot's input as a replay script
};

// Runs the real program from start-up with the bot at the controls until it quits from the
// title menu (after options.games games) or the time limit ends it.
BotRun run_bot(const ScriptSettings& settings, const BotOptions& options);

// The clip of the page that the lives line is read from, for tests that compare it.
inline constexpr int kLivesLineX = 0;
inline constexpr int kLivesLineY = kScreenHeight - kLivesLineRise;
inline constexpr int kLivesLineWidth = 96;
inline constexpr int kLivesLineHeight = 8;

// The bot as a pair of hands for a caller that owns the platform's hooks itself (the soak,
// which checks every frame and jostles the bot's arm): it plays when called from them.
class BotHands {
 public:
  BotHands(GameState& state, const BotOptions& options);
  ~BotHands();
  BotHands(const BotHands&) = delete;
  BotHands& operator=(const BotHands&) = delete;

  // What the bot does at a page flip and at an input poll; the caller installs the hooks.
  void on_flip();
  void on_poll(ScriptPoll poll, int code);

 private:
  struct Hands;
  std::unique_ptr<Hands> hands_;
};
