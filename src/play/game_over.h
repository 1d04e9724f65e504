// The ends of a game: the game-over screen and the release of the six play pools.
#pragma once

struct GameState;

void show_game_over(GameState& state);
void free_play_pools(GameState& state);
