// Builds the scenario bot into the soak and hands out its flip and poll reactions. The bot's
// player class lives inside its own file, so that file is compiled here as part of this one;
// the soak's build therefore lists this file instead of the bot's.
#include "soak/bot_hands.h"

#include "scenario/bot.cpp"  // NOLINT(bugprone-suspicious-include)

struct BotHands::Hands {
  Hands(GameState& state, const BotOptions& bot_options)
      : options(bot_options), bot(state, options, run) {}
  BotOptions options;
  BotRun run;  // the bot's own record of the run, unused by the soak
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
