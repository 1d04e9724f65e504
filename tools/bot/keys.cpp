// The bot's hands: each key, pointer and button change goes to the scripted platform and into
// the replay script at the virtual time it is given, so a replay without the bot plays the same.
#include "bot/keys.h"

#include <cstdio>

#include "platform/platform.h"
#include "platform/script/script_platform.h"

namespace {

// Each pass of a key-release wait over the keys takes 127 or 128 polls, so after two passes the
// hands let go of everything and, half a cycle later, press Space.
constexpr int64_t kStallRelease = 256;
constexpr int64_t kStallCycle = 1024;
constexpr int64_t kStallPress = 512;

// Close enough to a target: a movement step is about 50 tenths.
constexpr int32_t kArrived = 26;

// The naive player sweeps one way for a while, then picks a way afresh: a quarter of a second
// to a second and a quarter.
constexpr double kSweepShortest = 0.25;
constexpr double kSweepRange = 1.0;

}  // namespace

void BotKeys::record(const char* event, int a, int b, int args) {
  char line[96];
  if (args == 0) {
    std::snprintf(line, sizeof line, "%.9f %s\n", script_time(), event);
  } else if (args == 1) {
    std::snprintf(line, sizeof line, "%.9f %s %d\n", script_time(), event, a);
  } else {
    std::snprintf(line, sizeof line, "%.9f %s %d %d\n", script_time(), event, a, b);
  }
  script_ += line;
}

void BotKeys::set_key(int code, bool down) {
  if (held_[code] == down) return;
  held_[code] = down;
  script_key(code, down);
  record(down ? "down" : "up", code, 0, 1);
}

void BotKeys::release_all() {
  for (int code = 0; code < kScanCodes; ++code) set_key(code, false);
}

void BotKeys::move_mouse(int x, int y) {
  script_mouse_move(x, y);
  record("mouse", x, y, 2);
}

void BotKeys::set_button(bool down) {
  if (button_down_ == down) return;
  button_down_ = down;
  script_button(0, down);
  char line[64];
  std::snprintf(line, sizeof line, "%.9f %s left\n", script_time(), down ? "press" : "release");
  script_ += line;
}

void BotKeys::on_key_poll() {
  ++polls_since_flip_;
  if (polls_since_flip_ < kStallRelease) return;
  const int64_t phase = (polls_since_flip_ - kStallRelease) % kStallCycle;
  if (phase == 0) release_all();
  if (phase == kStallPress) set_key(kKeySpace, true);
}

void BotKeys::steer(int32_t ship_x, int32_t target) {
  const int32_t dx = target - ship_x;
  set_key(kKeyLeft, dx < -kArrived);
  set_key(kKeyRight, dx > kArrived);
}

// splitmix64, so a hands seed gives the same sweeps everywhere.
double BotKeys::roll_dice() {
  dice_ += 0x9E3779B97F4A7C15ULL;
  uint64_t z = dice_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void BotKeys::sweep() {
  if (script_time() >= sweep_until_) {
    sweep_dir_ = roll_dice() < 0.5 ? -1 : 1;
    sweep_until_ = script_time() + kSweepShortest + kSweepRange * roll_dice();
  }
  set_key(kKeyLeft, sweep_dir_ < 0);
  set_key(kKeyRight, sweep_dir_ > 0);
}
