// Every collision rule of the game, applied once a frame after all the playfield updates.
#pragma once

struct GameState;

void resolve_collisions(GameState& state);
