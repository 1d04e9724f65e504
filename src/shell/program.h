// The whole program after the platform is set up: start-up, then the main cycle of title menu
// and games for ever. It ends only through exit_program.
#pragma once

struct GameState;

// Start-up: the random seed, the screen on page 0 and the sprite catalogue.
void init_game(GameState& state);

[[noreturn]] void run_program(GameState& state);

// The main cycle alone: title menu, a key wait, a game, a key wait, again.
[[noreturn]] void run_main_cycle(GameState& state);
