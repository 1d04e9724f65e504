// P freezes the game and P again resumes it, with every stored time shifted by the pause.
#pragma once

struct GameState;

void pause_game(GameState& state);
