// The scenario bot as a pair of hands the soak can call from its own flip and poll hooks, so
// that the bot plays whole games while the soak checks every frame and jostles the bot's arm.
// run_bot owns the platform's hooks for the whole run, which leaves no room for a second user.
#pragma once

#include <memory>

#include "platform/script/script_platform.h"
#include "scenario/bot.h"

struct GameState;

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
