// How the bot plays keys: its hands on the scripted platform's keys, pointer and button, which
// write every change down as a line of a replay script, and the ways it moves the ship with the
// arrows.
#pragma once

#include <cstdint>
#include <string>

class BotKeys {
 public:
  // Every input goes into `script` as it is given; `hands_seed` seeds the naive player's dice.
  BotKeys(std::string& script, uint64_t hands_seed) : script_(script), dice_(hands_seed) {}

  void set_key(int code, bool down);
  bool held(int code) const { return code >= 0 && code < kScanCodes && held_[code]; }
  void release_all();
  void move_mouse(int x, int y);
  void set_button(bool down);
  bool button_down() const { return button_down_; }

  // A page flip ends any stall; a key poll without one is a wait that never flips (a banner's
  // key wait or a key-release wait), which the hands get out of by letting go of everything
  // and, if the wait goes on, pressing Space: that is what dismisses a banner.
  void on_flip() { polls_since_flip_ = 0; }
  void on_key_poll();

  // Holds the arrow towards `target` until the ship at `ship_x` is close enough.
  void steer(int32_t ship_x, int32_t target);
  // The naive player's sweep: one way for a while, then a way picked afresh.
  void sweep();

 private:
  static constexpr int kScanCodes = 128;

  void record(const char* event, int a, int b, int args);
  double roll_dice();

  std::string& script_;
  bool held_[kScanCodes] = {};
  bool button_down_ = false;
  int64_t polls_since_flip_ = 0;
  uint64_t dice_ = 0;
  double sweep_until_ = 0;
  int sweep_dir_ = 0;
};
