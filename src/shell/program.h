// The whole program after the platform is set up: start-up, then the main cycle of title menu
// and games for ever. It ends only through exit_program.
#pragma once

struct GameState;

[[noreturn]] void run_program(GameState& state);

// The main cycle alone: title menu, a key wait, a game, a key wait, again.
[[noreturn]] void run_main_cycle(GameState& state);
