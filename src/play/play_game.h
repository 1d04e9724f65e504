// One game: level 1 to the end, one frame after another with no frame limiter.
#pragma once

struct GameState;

void play_game(GameState& state);

// The two halves of a frame of play, short of the clear, the HUD and the flip: every playfield
// update with the collisions, then the drawing of the playfield.
void update_playfield(GameState& state);
void draw_playfield(GameState& state);
