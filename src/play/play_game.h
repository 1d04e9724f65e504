// One game: level 1 to the end, one frame after another with no frame limiter.
#pragma once

struct GameState;

void play_game(GameState& state);
